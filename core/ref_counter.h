#pragma once

#include <cstdint>
#include <mutex>

// Intrusive reference counting with a list of every holder that points at an
// object. A strong holder keeps its object alive; every holder, strong or weak,
// is cleared when the object dies by whatever path, so no holder ever dangles.
//
// Holders of one object may live on several threads (the evaluation hands
// finished buffers from its workers to the window): every change of a count
// or of a holder list is made under one lock for all objects. The lock is
// held only for those few pointer updates, never while an object is deleted.
// The objects themselves are not guarded: what several threads share must
// not change while they do.

class RefCounter;

namespace refcounting {
std::recursive_mutex& lock();
using Guard = std::lock_guard<std::recursive_mutex>;
}  // namespace refcounting

// Base of every holder and the type of an object's list sentinel.
class RefCounterHolderBase {
  public:
    RefCounterHolderBase() = default;
    RefCounterHolderBase(const RefCounterHolderBase&) = delete;
    RefCounterHolderBase& operator=(const RefCounterHolderBase&) = delete;
    virtual ~RefCounterHolderBase() {
        refcounting::Guard guard(refcounting::lock());
        unlink();
    }
    // Called under the lock.
    virtual void objectDestroyed(RefCounter*) { unlink(); }

    RefCounterHolderBase* next = nullptr;
    RefCounterHolderBase* prev = nullptr;

  protected:
    // Under the lock.
    void unlink() {
        if (next != nullptr)
            next->prev = prev;
        if (prev != nullptr)
            prev->next = next;
        next = nullptr;
        prev = nullptr;
    }
};

class RefCounter {
  public:
    RefCounter() { holders.next = holders.prev = &holders; }
    // A copy is a new object: it has no references and no holders of its own.
    RefCounter(const RefCounter&) : RefCounter() {}
    RefCounter& operator=(const RefCounter&) { return *this; }
    virtual ~RefCounter();

    void addRef() {
        refcounting::Guard guard(refcounting::lock());
        ++refCount;
    }
    // Deletes the object when the last reference goes; a count that was
    // already 0 goes to -1 and nothing is deleted.
    void release() {
        bool last;
        {
            refcounting::Guard guard(refcounting::lock());
            last = --refCount == 0;
        }
        if (last)
            destroySelf();
    }
    // Under the lock.
    void attachHolder(RefCounterHolderBase* holder) {
        holder->prev = &holders;
        holder->next = holders.next;
        holders.next->prev = holder;
        holders.next = holder;
    }
    bool hasHolders() const {
        refcounting::Guard guard(refcounting::lock());
        return holders.next != &holders;
    }

    int32_t refCount = 0;
    RefCounterHolderBase holders;

  private:
    // Out of line, so that a count gone wrong on an object outside the heap
    // is not mistaken for a deletion the compiler can see.
    [[gnu::noinline]] void destroySelf() { delete this; }
};

inline RefCounter::~RefCounter() {
    refcounting::Guard guard(refcounting::lock());
    while (holders.next != &holders)
        holders.next->objectDestroyed(this);
    // The sentinel now points at itself; detach it so its own destructor is a no-op.
    holders.next = holders.prev = nullptr;
}

template <class T, bool Weak = false>
class RefCounterHolder : public RefCounterHolderBase {
  public:
    RefCounterHolder() = default;
    RefCounterHolder(T* p) : object(p) {  // NOLINT: implicit by design, like a raw pointer
        if (p != nullptr) {
            refcounting::Guard guard(refcounting::lock());
            if constexpr (!Weak)
                ++p->refCount;
            p->attachHolder(this);
        }
    }
    RefCounterHolder(const RefCounterHolder& other) : RefCounterHolder(other.object) {}
    template <class U, bool W>
    RefCounterHolder(const RefCounterHolder<U, W>& other)  // NOLINT: converting, like pointers
        : RefCounterHolder(static_cast<T*>(other.get())) {}

    RefCounterHolder& operator=(const RefCounterHolder& other) {
        set(other.object);
        return *this;
    }
    template <class U, bool W>
    RefCounterHolder& operator=(const RefCounterHolder<U, W>& other) {
        set(static_cast<T*>(other.get()));
        return *this;
    }
    RefCounterHolder& operator=(T* p) {
        set(p);
        return *this;
    }

    ~RefCounterHolder() override {
        T* old;
        {
            refcounting::Guard guard(refcounting::lock());
            old = object;
            if (old == nullptr)
                return;
            unlink();
            object = nullptr;
        }
        if constexpr (!Weak)
            old->release();
    }

    void objectDestroyed(RefCounter* dying) override {
        if (static_cast<RefCounter*>(object) != dying)
            return;
        unlink();
        object = nullptr;
    }

    void set(T* p) {
        T* old;
        {
            refcounting::Guard guard(refcounting::lock());
            if (p == object)
                return;
            unlink();
            old = object;
            object = p;
            // The new object is counted before the old one goes, so assigning an
            // object reachable only through the old one is safe.
            if constexpr (!Weak)
                if (p != nullptr)
                    ++p->refCount;
            if (object != nullptr)
                object->attachHolder(this);
        }
        if constexpr (!Weak)
            if (old != nullptr)
                old->release();
    }
    void reset() { set(nullptr); }

    T* get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }
    bool empty() const { return object == nullptr; }

    T* object = nullptr;
};

template <class T>
using WeakHolder = RefCounterHolder<T, true>;
