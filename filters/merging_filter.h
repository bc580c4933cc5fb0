#pragma once

#include "core/buffer.h"
#include "core/filter.h"
#include "core/match_pair.h"

// Merging builds one track from a primary track and its correspondences.
template <class T>
class MergingFilter : public Filter {
  public:
    // Empties `out`, then stores the merged track in it when `primary` has points.
    virtual void merge(RefCounterHolder<Buffer<T>> primary,
                       RefCounterHolder<Buffer<MatchPair<T>>> pairs,
                       RefCounterHolder<Buffer<T>>& out) = 0;
};

using MergingFilterGPS = MergingFilter<GPSPoint>;
