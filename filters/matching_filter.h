#pragma once

#include "core/buffer.h"
#include "core/cross_info.h"
#include "core/filter.h"

// Matching finds the corresponding parts of two tracks.
template <class T>
class MatchingFilter : public Filter {
  public:
    // Fills `out` with a new buffer of correspondences when both inputs hold at
    // least two points; otherwise leaves `out` exactly as it was.
    virtual void match(RefCounterHolder<Buffer<T>> primary, RefCounterHolder<Buffer<T>> secondary,
                       RefCounterHolder<Buffer<CrossInfo<T>>>& out) = 0;
};

using MatchingFilterGPS = MatchingFilter<GPSPoint>;
