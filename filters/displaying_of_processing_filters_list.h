#pragma once

#include <cstdint>

#include "core/buffer.h"
#include "filters/displaying_filter.h"
#include "filters/invalidatable_cache.h"
#include "filters/processing_filters_list.h"

// A track's display object: a chain evaluated lazily, its final output kept
// until invalidated, and the displaying filter that draws it.
template <class T>
class DisplayingOfProcessingFiltersList : public RefCounter {
  public:
    ~DisplayingOfProcessingFiltersList() override = default;

    // The output, computed first when there is none.
    RefCounterHolder<Buffer<T>> output() {
        if (!outputBuffer)
            recompute();
        return outputBuffer;
    }

    // Runs the chain again, whatever was cached.
    void recompute() {
        invalidate();
        if (!chain)
            return;
        RefCounterHolder<Buffer<T>> current = input;
        for (auto& filter : *chain)
            if (filter)
                current = filter->process(current);
        outputBuffer = current;
        // Filters may leave distances of the points they came from; the length
        // axes need those of the final track.
        if (outputBuffer)
            outputBuffer->recompute(GPSPointBuffer::RecomputeDistances);
        evaluated = true;
    }

    void invalidate() {
        outputBuffer.reset();
        ++generation;
        evaluated = false;
    }

    RefCounterHolder<Buffer<T>> input;
    RefCounterHolder<ProcessingFiltersList<T>> chain;
    RefCounterHolder<DisplayingFilter<T>> displayingFilter;
    // The cached result; empty while not computed.
    RefCounterHolder<Buffer<T>> outputBuffer;
    // Counts invalidations, so that a result computed elsewhere from an older
    // state is not installed; `evaluated` says that the evaluation of this
    // generation ran (even when it gave nothing).
    uint32_t generation = 0;
    bool evaluated = false;
};

// Cache entry for a display object: invalidating it drops the object's output.
class DisplayingOfProcessingFiltersListGPSPoint : public InvalidatableCache {
  public:
    explicit DisplayingOfProcessingFiltersListGPSPoint(
        DisplayingOfProcessingFiltersList<GPSPoint>* display = nullptr)
        : display(display) {}

    void invalidate() override {
        if (display)
            display->invalidate();
    }

    RefCounterHolder<DisplayingOfProcessingFiltersList<GPSPoint>> display;
};

using DisplayingOfProcessingFiltersListGPS = DisplayingOfProcessingFiltersList<GPSPoint>;
