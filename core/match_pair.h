#pragma once

#include "core/buffer.h"
#include "core/cross_info.h"

// One secondary track ready for merging: its points and its correspondences to
// the primary track. Copies share both buffers.
template <class T>
class MatchPair : public Archivable {
  public:
    Archivable* create() override { return new MatchPair<T>; }
    void destroyObject(Archivable* obj) override { delete obj; }
    void serialize(ExtendedArchive& archive, int /*version*/) override {
        archive.serializeHolder(points);
        archive.serializeHolder(crossInfos);
    }
    const char* className() const override { return "MatchPairX"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}

    RefCounterHolder<Buffer<T>> points;
    RefCounterHolder<Buffer<CrossInfo<T>>> crossInfos;
};

using MatchPairBuffer = Buffer<MatchPair<GPSPoint>>;
