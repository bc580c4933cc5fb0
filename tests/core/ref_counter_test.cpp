/*
 * Checks the counting, deletion and holder bookkeeping of RefCounter. Strong holders raise
 * refCount and delete the object when the last one leaves; weak holders don't count but are
 * emptied when the object dies. Both kinds hang in a list that starts at the object's holders, so
 * tests read the links as well as the counts.
 */
#include "core/ref_counter.h"

#include <gtest/gtest.h>

#include <list>

namespace {

// Adds one to the caller's counter when destroyed; a null pointer turns that off.
struct Counted : RefCounter {
    explicit Counted(int* deaths = nullptr) : deaths(deaths) {}
    ~Counted() override {
        if (deaths != nullptr)
            ++*deaths;
    }
    int* deaths;
};

TEST(RefCounter, LastStrongHolderDeletesAndClearsWeakHolders) {
    int deaths = 0;
    auto* obj = new Counted(&deaths);
    WeakHolder<Counted> weak(obj);
    {
        RefCounterHolder<Counted> a(obj);
        RefCounterHolder<Counted> b(a);
        EXPECT_EQ(obj->refCount, 2);
        a.reset();
        EXPECT_EQ(obj->refCount, 1);
        EXPECT_EQ(weak.get(), obj);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(weak.get(), nullptr);
}

TEST(RefCounter, SetToSameObjectChangesNothing) {
    RefCounterHolder<Counted> a(new Counted);
    Counted* obj = a.get();
    RefCounterHolderBase* first = obj->holders.next;
    // Releasing before taking the new reference would bring the count from 1 to 0 and delete obj.
    a.set(obj);
    EXPECT_EQ(obj->refCount, 1);
    EXPECT_EQ(obj->holders.next, first);
}

TEST(RefCounter, DestroyingAnObjectWithStrongHoldersEmptiesThem) {
    int deaths = 0;
    RefCounterHolder<Counted> outer;
    {
        Counted local(&deaths);
        local.addRef();  // owner's hand reference: holders never delete it
        outer = &local;
        RefCounterHolder<Counted> inner(&local);
        // The hand reference, outer and inner make 3; inner goes before local, so only outer is
        // left to be emptied.
        EXPECT_EQ(local.refCount, 3);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(outer.empty());
}

TEST(RefCounter, HoldersInContainersAndNotificationOrder) {
    RefCounterHolder<Counted> a(new Counted);
    Counted* obj = a.get();
    {
        std::list<RefCounterHolder<Counted>> list;
        list.push_back(a);
        EXPECT_EQ(obj->refCount, 2);
        list.erase(list.begin());
        EXPECT_EQ(obj->refCount, 1);
    }
    WeakHolder<Counted> first(obj);
    WeakHolder<Counted> second(obj);
    // The later attached holder stands first in the list.
    EXPECT_EQ(obj->holders.next, &second);
    EXPECT_EQ(obj->holders.next->next, &first);
}

TEST(RefCounter, AssigningAnObjectOwnedOnlyByTheOldOneIsSafe) {
    struct Node : RefCounter {
        RefCounterHolder<Node> child;
    };
    RefCounterHolder<Node> root(new Node);
    root->child = new Node;
    Node* child = root->child.get();
    root = root->child;  // the old root dies and its child survives through the new count
    EXPECT_EQ(root.get(), child);
    EXPECT_EQ(child->refCount, 1);
}

TEST(RefCounter, ReleaseAtZeroGoesNegativeWithoutDeleting) {
    // A new object starts at 0, and this one is on the stack, so a delete would be invalid.
    Counted c;
    c.release();
    EXPECT_EQ(c.refCount, -1);
}

}  // namespace
