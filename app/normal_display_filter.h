#pragma once

#include "app/window_display_interface.h"
#include "filters/displaying_filter.h"

// Draws a track as one segment per pair of consecutive points, and a
// correspondence as a segment from each of its primary points to each of its
// secondary points. Points get no marker.
class NormalDisplayFilter : public DisplayingFilter<GPSPoint> {
  public:
    void drawCorrespondences(RefCounterHolder<Buffer<CrossInfo<GPSPoint>>> crossInfos,
                             RefCounterHolder<DisplayInterface<GPSPoint>> target) override;
    void drawPoints(RefCounterHolder<Buffer<GPSPoint>> points,
                    RefCounterHolder<DisplayInterface<GPSPoint>> target) override;
};
