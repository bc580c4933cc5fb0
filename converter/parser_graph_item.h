#pragma once

#include <cstdint>

#include "core/ref_counter.h"

// One state of a compiled pattern: a full transition table, so that matching
// costs one lookup per byte. A transition to a node made for a later element
// holds a reference on it; self-loops and back edges do not, so the graph has
// no counting cycle and releasing the root's transitions frees it all.
class ParserGraphItem : public RefCounter {
  public:
    ParserGraphItem();
    ~ParserGraphItem() override;
    ParserGraphItem(const ParserGraphItem&) = delete;
    ParserGraphItem& operator=(const ParserGraphItem&) = delete;

    // Releases every owned transition and clears the tables and the flag.
    void clear();
    // Points the transition for `b` at `target`; takes the new reference
    // before dropping the old one, so re-setting an edge to its own target is safe.
    void setTransition(uint8_t b, ParserGraphItem* target, bool owned, int8_t group);

    bool accepting = false;
    ParserGraphItem* next[256];
    bool owns[256];
    int8_t group[256];
};
