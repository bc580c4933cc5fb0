/*
 * Widens two corner points by the end points of the segments drawn on it, so that drawing code can
 * measure its extent by running against this class. The constructor leaves the corners crossed,
 * minimum above maximum, and they stay crossed until a segment arrives.
 */
#include "app/display_calc_bounds.h"

namespace {
constexpr double kBoundsStart = 100000000.0;
}  // namespace

Display_CalcBounds::Display_CalcBounds() {
    minimum.north = minimum.east = minimum.altitude = minimum.distance = kBoundsStart;
    maximum.north = maximum.east = maximum.altitude = maximum.distance = -kBoundsStart;
}

void Display_CalcBounds::drawLine(const GPSPoint& a, const GPSPoint& b) {
    // Written as comparisons so that a coordinate that is not a number never
    // replaces a bound.
    for (const GPSPoint* p : {&a, &b}) {
        if (p->north < minimum.north)
            minimum.north = p->north;
        if (p->east < minimum.east)
            minimum.east = p->east;
        if (p->altitude < minimum.altitude)
            minimum.altitude = p->altitude;
        if (p->north > maximum.north)
            maximum.north = p->north;
        if (p->east > maximum.east)
            maximum.east = p->east;
        if (p->altitude > maximum.altitude)
            maximum.altitude = p->altitude;
    }
    // The strict comparison keeps the first of two points with equal distance, and with it that
    // point's totalDistance: the pair must come from one point, never half from each.
    for (const GPSPoint* p : {&a, &b}) {
        if (p->distance < minimum.distance) {
            minimum.distance = p->distance;
            minimum.totalDistance = p->totalDistance;
        }
    }
    for (const GPSPoint* p : {&a, &b}) {
        if (p->distance > maximum.distance) {
            maximum.distance = p->distance;
            maximum.totalDistance = p->totalDistance;
        }
    }
}
