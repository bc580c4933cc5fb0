#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>

#include "core/archive.h"
#include "core/gps_point.h"
#include "core/ref_counter.h"

// Reference-counted, archivable double-ended queue of records: the container in
// which every sequence of points or match records travels through the system.
// A deque keeps element addresses stable when elements are added at either end.
template <class T>
class Buffer : public RefCounter, public Archivable {
  public:
    Buffer() = default;
    ~Buffer() override = default;

    virtual void recompute(int /*what*/) {}

    Archivable* create() override { return new Buffer<T>; }
    void destroyObject(Archivable* obj) override { delete obj; }
    void serialize(ExtendedArchive& archive, int version) override;
    const char* className() const override { return "BufferX"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}

    size_t size() const { return elements.size(); }
    bool empty() const { return elements.empty(); }
    T& operator[](size_t i) { return elements[i]; }
    const T& operator[](size_t i) const { return elements[i]; }
    void push_back(const T& value) { elements.push_back(value); }
    void push_front(const T& value) { elements.push_front(value); }
    void clear() { elements.clear(); }
    auto begin() { return elements.begin(); }
    auto end() { return elements.end(); }
    auto begin() const { return elements.begin(); }
    auto end() const { return elements.end(); }

    std::deque<T> elements;
};

// Smallest number of bytes one archived element of type T takes, used to bound
// counts read from a file before anything is allocated.
template <class T>
constexpr int64_t minArchivedElementSize() {
    if constexpr (std::is_same_v<T, GPSPoint>) {
        return kArchivedPointSize;
    } else {
        return 8;  // class id and back-reference position of an in-place object
    }
}

template <class T>
void Buffer<T>::serialize(ExtendedArchive& archive, int /*version*/) {
    int32_t count = static_cast<int32_t>(elements.size());
    if (archive.isWriting() && elements.size() > static_cast<size_t>(INT32_MAX))
        archive.fail("too many elements for one buffer");
    archive.serializeInt(count);
    if (archive.isReading()) {
        archive.requireCount(count, minArchivedElementSize<T>());
        elements.clear();
    }
    if constexpr (std::is_same_v<T, GPSPoint>) {
        // Points move in blocks: one read or write per few thousand points.
        constexpr int kBlock = 4096;
        std::vector<uint8_t> block(static_cast<size_t>(std::min<int32_t>(count, kBlock)) *
                                   kArchivedPointSize);
        if (archive.isWriting()) {
            size_t i = 0;
            while (i < elements.size()) {
                size_t n = std::min<size_t>(kBlock, elements.size() - i);
                for (size_t k = 0; k < n; ++k)
                    encodePoint(elements[i + k], block.data() + k * kArchivedPointSize);
                archive.writeBytes(block.data(), static_cast<int>(n * kArchivedPointSize));
                i += n;
            }
        } else if (archive.isReading()) {
            int32_t left = count;
            while (left > 0) {
                int n = std::min(left, kBlock);
                archive.serializeBytes(block.data(), n * kArchivedPointSize);
                for (int k = 0; k < n; ++k) {
                    elements.emplace_back();
                    decodePoint(block.data() + k * kArchivedPointSize, elements.back());
                }
                left -= n;
            }
        }
    } else {
        if (archive.isWriting()) {
            for (auto& e : elements)
                archive.serializeObject(e);
        } else if (archive.isReading()) {
            for (int32_t i = 0; i < count; ++i) {
                elements.emplace_back();
                archive.serializeObject(elements.back());
            }
        }
    }
}

// A buffer of points that carries the name of the track's file (without
// directory) and recomputes the points' derived fields.
class GPSPointBuffer : public Buffer<GPSPoint> {
  public:
    enum { RecomputeDistances = 1, RecomputeIndices = 2 };

    void recompute(int what) override;

    std::string name;
};

// The name a buffer carries, or empty for a plain buffer without one.
inline std::string bufferName(const Buffer<GPSPoint>* buffer) {
    auto* named = dynamic_cast<const GPSPointBuffer*>(buffer);
    return named != nullptr ? named->name : std::string();
}

using PointBufferHolder = RefCounterHolder<Buffer<GPSPoint>>;
