#pragma once

#include "core/buffer.h"
#include "core/ref_counter.h"

// Root of every filter. Processing filters turn one point buffer into another;
// the other families (matching, merging, displaying) live with the filters.
// These two are in core because the segment load and save filters here, which
// logsplit uses without the filters library, derive from them.
class Filter : public RefCounter {
  public:
    ~Filter() override = default;
};

template <class T>
class ProcessingFilter : public Filter {
  public:
    // Returns the output for `input`; an empty input gives an empty output,
    // except for filters that produce points of their own (loading a file).
    virtual RefCounterHolder<Buffer<T>> process(RefCounterHolder<Buffer<T>> input) = 0;
};

using ProcessingFilterGPS = ProcessingFilter<GPSPoint>;
