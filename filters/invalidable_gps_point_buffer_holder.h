#pragma once

#include <cstdint>

#include "core/buffer.h"
#include "filters/invalidatable_cache.h"

// InvalidableGPSPointBufferHolder: a cache entry holding a track.
// The merged track of one block.
class InvalidableGPSPointBufferHolder : public InvalidatableCache {
  public:
    void invalidate() override {
        holder.reset();
        ++generation;
        evaluated = false;
    }

    RefCounterHolder<GPSPointBuffer> holder;
    uint32_t generation = 0;  // as in DisplayingOfProcessingFiltersList
    bool evaluated = false;
};
