#pragma once

#include <cstdint>
#include <map>
#include <memory_resource>
#include <string>
#include <string_view>

#include "converter/parser_graph_item.h"
#include "core/ref_counter.h"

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
