#pragma once

#include <cstdint>
#include <list>

#include "core/archive.h"
#include "core/ref_counter.h"

// The object tree that the converter reads a GPS text log into: a file holds
// track logs, a track log holds segments, a segment holds points. The tree is
// held downwards by strong holders and upwards by weak parent links.
// GPSFileObject is the base of every object in it.
class GPSFileObject : public RefCounter, public Archivable {
  public:
    ~GPSFileObject() override = default;
    virtual int objectType() const { return 0; }

    Archivable* create() override { return new GPSFileObject; }
    void destroyObject(Archivable* obj) override { delete obj; }
    void serialize(ExtendedArchive& archive, int version) override;
    const char* className() const override { return "GPSFileObjectGPS"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}

    WeakHolder<GPSFileObject> parent;

  private:
    // A parent that was read only through this object's link has no other
    // owner; the child keeps it alive. (A parent that lists the child cannot
    // be read at all: that is a reference into an object still being read.)
    RefCounterHolder<GPSFileObject> readParent_;
};

// Reads or writes a list of child objects by reference. A missing (null)
// child cannot stand in a list of segments or track logs, so it fails the read.
template <class T>
void serializeChildren(ExtendedArchive& archive, std::list<RefCounterHolder<T>>& children) {
    if (archive.isWriting() && children.size() > static_cast<size_t>(INT32_MAX))
        archive.fail("too many objects in one list");
    int32_t count = static_cast<int32_t>(children.size());
    archive.serializeInt(count);
    if (archive.isWriting()) {
        for (auto& child : children)
            archive.serializeHolder(child);
    } else if (archive.isReading()) {
        archive.requireCount(count, 4);  // a reference takes at least its class id
        children.clear();
        for (int32_t i = 0; i < count; ++i) {
            int64_t at = archive.tell();
            RefCounterHolder<T> child;
            archive.serializeHolder(child);
            if (!child)
                throw ArchiveError("missing object in a list", at);
            children.push_back(child);
        }
    }
}
