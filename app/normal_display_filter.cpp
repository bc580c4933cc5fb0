/*
 * Turns tracks and correspondences into plain line segments on a display, keeping nothing between
 * calls.
 */
#include "app/normal_display_filter.h"

void NormalDisplayFilter::drawCorrespondences(
    RefCounterHolder<Buffer<CrossInfo<GPSPoint>>> crossInfos,
    RefCounterHolder<DisplayInterface<GPSPoint>> target) {
    if (!crossInfos || !target)
        return;
    for (const CrossInfo<GPSPoint>& info : *crossInfos) {
        if (info.primaryPoints.empty() || info.secondaryPoints.empty())
            continue;
        // Each primary point is joined to each secondary one: 2 and 3 points give 6 lines.
        for (const GPSPoint& p : info.primaryPoints)
            for (const GPSPoint& q : info.secondaryPoints)
                target->drawLine(p, q);
    }
}

void NormalDisplayFilter::drawPoints(RefCounterHolder<Buffer<GPSPoint>> points,
                                     RefCounterHolder<DisplayInterface<GPSPoint>> target) {
    // A single point has no segment. The loop below relies on a first point existing.
    if (!points || !target || points->size() < 2)
        return;
    DisplayInterface<GPSPoint>& out = *target;
    auto it = points->begin();
    auto previous = it;
    for (++it; it != points->end(); ++it) {
        out.drawLine(*previous, *it);
        previous = it;
    }
}
