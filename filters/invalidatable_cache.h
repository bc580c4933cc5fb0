#pragma once

#include <atomic>
#include <cstdint>
#include <list>

#include "core/ref_counter.h"

// A cached result that can be dropped.
class InvalidatableCache : public RefCounter {
  public:
    ~InvalidatableCache() override = default;
    virtual void invalidate() = 0;
};

// The caches that depend on one filter, in registration order, held weakly:
// a cache that its owner drops leaves an empty entry that is skipped.
class ListOfInvalidatableCaches : public RefCounter {
  public:
    void add(InvalidatableCache* cache) { entries.emplace_back(cache); }
    // How many times caches of any list were dropped: a change of a filter.
    static std::atomic<uint64_t>& changes() {
        static std::atomic<uint64_t> count{0};
        return count;
    }
    void invalidateAll() {
        changes().fetch_add(1);
        for (auto& entry : entries)
            if (entry)
                entry->invalidate();
    }
    void clear() { entries.clear(); }
    size_t size() const { return entries.size(); }

    std::list<WeakHolder<InvalidatableCache>> entries;
};
