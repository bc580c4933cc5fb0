#pragma once

#include "core/buffer.h"
#include "core/filter.h"
#include "core/match_records.h"

// The families of filters besides processing (core/filter.h): matching finds
// corresponding parts of two tracks, merging builds one track from several,
// displaying draws points and correspondences.

template <class T>
class DisplayInterface;

template <class T>
class MatchingFilter : public Filter {
  public:
    // Fills `out` with a new buffer of correspondences when both inputs hold at
    // least two points; otherwise leaves `out` exactly as it was.
    virtual void match(RefCounterHolder<Buffer<T>> primary, RefCounterHolder<Buffer<T>> secondary,
                       RefCounterHolder<Buffer<CrossInfo<T>>>& out) = 0;
};

template <class T>
class MergingFilter : public Filter {
  public:
    // Empties `out`, then stores the merged track in it when `primary` has points.
    virtual void merge(RefCounterHolder<Buffer<T>> primary,
                       RefCounterHolder<Buffer<MatchPair<T>>> pairs,
                       RefCounterHolder<Buffer<T>>& out) = 0;
};

template <class T>
class DisplayingFilter : public Filter {
  public:
    virtual void drawCorrespondences(RefCounterHolder<Buffer<CrossInfo<T>>> crossInfos,
                                     RefCounterHolder<DisplayInterface<T>> target) = 0;
    virtual void drawPoints(RefCounterHolder<Buffer<T>> points,
                            RefCounterHolder<DisplayInterface<T>> target) = 0;
};

using ProcessingFilterGPS = ProcessingFilter<GPSPoint>;
using MatchingFilterGPS = MatchingFilter<GPSPoint>;
using MergingFilterGPS = MergingFilter<GPSPoint>;
using DisplayingFilterGPS = DisplayingFilter<GPSPoint>;
