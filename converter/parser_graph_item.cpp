/*
 * Keeps a pattern state's transition, ownership and group tables in step, so that a reference
 * taken for an owned edge is dropped once, when the edge is replaced or cleared.
 */
#include "converter/parser_graph_item.h"

#include <cstring>

ParserGraphItem::ParserGraphItem() {
    std::memset(next, 0, sizeof next);
    std::memset(owns, 0, sizeof owns);
    std::memset(group, 0, sizeof group);
}

ParserGraphItem::~ParserGraphItem() {
    clear();
}

void ParserGraphItem::clear() {
    for (int b = 0; b < 256; ++b) {
        // The entry is copied and emptied before the release, so the node no longer points at a
        // target that may be going away.
        ParserGraphItem* target = next[b];
        bool owned = owns[b];
        next[b] = nullptr;
        owns[b] = false;
        group[b] = 0;
        // Owned edges always lead to nodes made later, so this never reaches back here.
        if (owned && target != nullptr)
            target->release();
    }
    accepting = false;
}

void ParserGraphItem::setTransition(uint8_t b, ParserGraphItem* target, bool owned, int8_t g) {
    ParserGraphItem* old = next[b];
    bool oldOwned = owns[b];
    // A null target is recorded as not owned, since there is nothing to count.
    owned = owned && target != nullptr;
    if (owned)
        target->addRef();
    next[b] = target;
    owns[b] = owned;
    group[b] = g;
    if (oldOwned && old != nullptr)
        old->release();
}
