/*
 * Leaves all drawing to subclasses, which receive the reference-counted data together with the
 * target to draw on at each call, so this base keeps neither a buffer nor a display.
 */
#pragma once

#include "core/buffer.h"
#include "core/cross_info.h"
#include "core/filter.h"
#include "filters/display_interface.h"

// Displaying draws a track's points and a pair's correspondences.
template <class T>
class DisplayingFilter : public Filter {
  public:
    virtual void drawCorrespondences(RefCounterHolder<Buffer<CrossInfo<T>>> crossInfos,
                                     RefCounterHolder<DisplayInterface<T>> target) = 0;
    virtual void drawPoints(RefCounterHolder<Buffer<T>> points,
                            RefCounterHolder<DisplayInterface<T>> target) = 0;
};

using DisplayingFilterGPS = DisplayingFilter<GPSPoint>;
