#pragma once

#include "core/buffer.h"
#include "filters/invalidatable_cache.h"

// InvalidableGPSPointBufferHolder: a cache entry holding a track.
// The merged track of one block.
class InvalidableGPSPointBufferHolder : public InvalidatableCache {
  public:
    void invalidate() override { holder.reset(); }

    RefCounterHolder<GPSPointBuffer> holder;
};
