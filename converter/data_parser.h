#pragma once

#include <cstdint>
#include <map>
#include <memory_resource>
#include <string>
#include <string_view>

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

// Captured groups of one match: group index (0-based) to text. Entries of one
// index keep the order in which they were reported. The caller chooses the
// memory resource; the log reader gives it a per-line arena so that a capture
// costs no heap allocation.
using ParserCaptures = std::pmr::multimap<int32_t, std::pmr::string>;

// A line pattern of the converter's small pattern language, compiled on first
// use into a deterministic automaton. Lines match from their first to their
// last byte; captured runs are reported with their group number (1-127).
class DataParser : public RefCounter {
  public:
    using Reporter = void (*)(int group, std::string_view text, void* context);

    explicit DataParser(std::string pattern);
    ~DataParser() override;

    // Builds the automaton; on a syntax error writes the message to the debug
    // output and returns false.
    bool compile();
    // Matches a NUL-terminated line; `reporter` may be null.
    bool match(const char* line, Reporter reporter, void* context);
    // Matches and collects (group - 1, text) pairs; empty when the line fails.
    bool matchCaptures(const char* line, ParserCaptures& captures);

    ParserGraphItem root;
    std::string pattern;
    int32_t compiled = 0;
};
