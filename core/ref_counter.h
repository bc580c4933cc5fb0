#pragma once

#include <cstdint>

// Intrusive reference counting with a list of every holder that points at an
// object. A strong holder keeps its object alive; every holder, strong or weak,
// is cleared when the object dies by whatever path, so no holder ever dangles.

class RefCounter;

// Base of every holder and the type of an object's list sentinel.
class RefCounterHolderBase {
  public:
    RefCounterHolderBase() = default;
    RefCounterHolderBase(const RefCounterHolderBase&) = delete;
    RefCounterHolderBase& operator=(const RefCounterHolderBase&) = delete;
    virtual ~RefCounterHolderBase() { unlink(); }
    virtual void objectDestroyed(RefCounter*) { unlink(); }

    RefCounterHolderBase* next = nullptr;
    RefCounterHolderBase* prev = nullptr;

  protected:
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

    void addRef() { ++refCount; }
    // Deletes the object when the last reference goes; a count that was
    // already 0 goes to -1 and nothing is deleted.
    void release() {
        if (--refCount == 0)
            delete this;
    }
    void attachHolder(RefCounterHolderBase* holder) {
        holder->prev = &holders;
        holder->next = holders.next;
        holders.next->prev = holder;
        holders.next = holder;
    }
    bool hasHolders() const { return holders.next != &holders; }

    int32_t refCount = 0;
    RefCounterHolderBase holders;
};

inline RefCounter::~RefCounter() {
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
            if constexpr (!Weak)
                p->addRef();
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
        if (object != nullptr) {
            unlink();
            T* old = object;
            object = nullptr;
            if constexpr (!Weak)
                old->release();
        }
    }

    void objectDestroyed(RefCounter* dying) override {
        if (static_cast<RefCounter*>(object) != dying)
            return;
        unlink();
        object = nullptr;
    }

    void set(T* p) {
        if (p == object)
            return;
        unlink();
        T* old = object;
        object = p;
        if constexpr (!Weak) {
            if (p != nullptr)
                p->addRef();
            // The new object is counted before the old one goes, so assigning an
            // object reachable only through the old one is safe.
            if (old != nullptr)
                old->release();
        }
        if (object != nullptr)
            object->attachHolder(this);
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
