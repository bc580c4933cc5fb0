#pragma once

// ViewTransform: data coordinates to window coordinates, with what it works
// on: window rectangles and points, and the nine axis modes.

#include <cstdint>
#include <utility>

#include "core/colorref.h"
#include "core/gps_point.h"

// Colour a drawing interface starts with.
constexpr COLORREF kDefaultLineColour = 0x8080FF;
// Colour of the cross at the marked point.
constexpr COLORREF kMarkColour = 0xFF80FF;

// A window rectangle; right and bottom are one past the last pixel.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// A window position whose vertical coordinate runs upward from the bottom
// edge of the client area.
struct WindowPoint {
    double x = 0.0;
    double y = 0.0;
};

// What a point shows on the two axes of the view.
enum AxisMode : int {
    AxisEastNorth = 0,         // "DxS"
    AxisNorthAltitude = 1,     // "SxV"
    AxisEastAltitude = 2,      // "DxV"
    AxisDistanceNorth = 3,     // "LxS"
    AxisDistanceEast = 4,      // "LxD"
    AxisDistanceAltitude = 5,  // "LxV"
    AxisFractionNorth = 6,     // "NLxS"
    AxisFractionEast = 7,      // "NLxD"
    AxisFractionAltitude = 8,  // "NLxV"
};
constexpr int kAxisModeCount = 9;

constexpr bool isValidAxisMode(int mode) {
    return mode >= 0 && mode < kAxisModeCount;
}

// The menu text and command id of a mode ("DxS", 32771, ...); empty and 0 for
// an invalid mode.
const char* axisModeMenuText(int mode);
int axisModeCommand(int mode);
// The mode of a menu command, or -1.
int axisModeOfCommand(int command);

// The fraction of the track's length at a point. A point without a length
// (all points of the track in one place, or a point built by the inverse of a
// normalised mode) carries the fraction itself in `distance`.
inline double distanceFraction(const GPSPoint& p) {
    return p.totalDistance != 0.0 ? p.distance / p.totalDistance : p.distance;
}

// The (x, y) values of a point in a mode; (0, 0) for an invalid mode.
inline std::pair<double, double> axisValues(int mode, const GPSPoint& p) {
    switch (mode) {
        case AxisEastNorth:
            return {p.east, p.north};
        case AxisNorthAltitude:
            return {p.north, p.altitude};
        case AxisEastAltitude:
            return {p.east, p.altitude};
        case AxisDistanceNorth:
            return {p.distance, p.north};
        case AxisDistanceEast:
            return {p.distance, p.east};
        case AxisDistanceAltitude:
            return {p.distance, p.altitude};
        case AxisFractionNorth:
            return {distanceFraction(p), p.north};
        case AxisFractionEast:
            return {distanceFraction(p), p.east};
        case AxisFractionAltitude:
            return {distanceFraction(p), p.altitude};
        default:
            return {0.0, 0.0};
    }
}

// The point with values (x, y) in a mode: everything zero except the two
// named values, `index` -1 and `kind` UTM. In the normalised modes the
// fraction goes into `distance`.
GPSPoint pointFromAxisValues(int mode, double x, double y);

// Offsets and scales of one mode's view.
struct ViewTransform {
    // Set by a fit, pan or zoom; a mode that was never set is fitted when chosen.
    bool valid = false;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;

    // Window position of the data pair (x, y); `bottom` is the client area's bottom.
    std::pair<double, double> toWindow(double x, double y, int32_t bottom) const {
        return {(x + offsetX) * scaleX, bottom - (y + offsetY) * scaleY};
    }
    // Data pair under a window position measured upward from the bottom edge.
    std::pair<double, double> fromWindow(double xs, double yUp) const {
        return {xs / scaleX - offsetX, yUp / scaleY - offsetY};
    }
    // Sets the scales, keeping the data under window position (xs, yUp)
    // there. A scale that is not a positive finite number leaves its axis
    // as it was.
    void rescaleAbout(double xs, double yUp, double newScaleX, double newScaleY);
};

// The factor of one step of the mouse wheel (120 units of angle): away
// from the user zooms in by it, towards the user out.
constexpr double kWheelZoomStep = 1.25;
// The factor of a wheel turn of `angle` units (120 a step; fractions for
// fine-grained wheels and touch pads).
double wheelZoomFactor(int angle);
