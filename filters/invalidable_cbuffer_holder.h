#pragma once

#include <cstdint>

#include "core/buffer.h"
#include "core/cross_info.h"
#include "filters/invalidatable_cache.h"

// InvalidableCBufferHolder: a cache entry holding correspondences.
// The correspondences of one primary/secondary pair of a block.
class InvalidableCBufferHolder : public InvalidatableCache {
  public:
    void invalidate() override {
        holder.reset();
        ++generation;
        evaluated = false;
    }

    RefCounterHolder<Buffer<CrossInfo<GPSPoint>>> holder;
    uint32_t generation = 0;  // as in DisplayingOfProcessingFiltersList
    bool evaluated = false;
};
