#pragma once

#include <vector>

#include "core/buffer.h"

// One correspondence found by matching: a run of primary-track points and the
// run of secondary-track points that belong to them. The points are complete
// copies, so each keeps the `index` of the buffer it came from.
template <class T>
class CrossInfo : public Archivable {
  public:
    Archivable* create() override { return new CrossInfo<T>; }
    void destroyObject(Archivable* obj) override { delete obj; }
    void serialize(ExtendedArchive& archive, int version) override;
    const char* className() const override { return "CrossInfoX"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}

    std::vector<T> primaryPoints;
    std::vector<T> secondaryPoints;
};

namespace detail {
template <class T>
void serializePointList(ExtendedArchive& archive, std::vector<T>& list) {
    int32_t count = static_cast<int32_t>(list.size());
    archive.serializeInt(count);
    if (archive.isReading()) {
        archive.requireCount(count, kArchivedPointSize);
        list.clear();
        list.resize(static_cast<size_t>(count));
    }
    for (auto& p : list)
        serializePoint(archive, p);
}
}  // namespace detail

template <class T>
void CrossInfo<T>::serialize(ExtendedArchive& archive, int /*version*/) {
    detail::serializePointList(archive, primaryPoints);
    detail::serializePointList(archive, secondaryPoints);
}

using CrossInfoBuffer = Buffer<CrossInfo<GPSPoint>>;
