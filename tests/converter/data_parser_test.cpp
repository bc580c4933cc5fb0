/*
 * Checks the pattern matcher that takes lines of text apart into fields. A pattern is compiled
 * either by compile() or by the first match that needs it, then has to cover the whole line, and
 * the text under each {} group is handed back as a capture. Errors in a pattern go to the debug
 * sink, which DebugCapture takes over for its lifetime so that tests can compare and count the
 * messages. The tables pair patterns with lines and expected captures, and the later tests cover
 * the reporter callback and the reuse of a parser with another pattern.
 */
#include "converter/data_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/messages.h"

namespace {

using CaptureList = std::vector<std::pair<int, std::string>>;

// Collects what the parser writes to the debug output.
class DebugCapture {
  public:
    // The sink holds a pointer to this object, so the object must stay where it is until the
    // destructor has put the previous sink back.
    DebugCapture() {
        previous_ = setDebugSink([this](const std::string& text) { lines.push_back(text); });
    }
    // Without this the program would go on writing into a destroyed list.
    ~DebugCapture() { setDebugSink(previous_); }
    std::vector<std::string> lines;

  private:
    DebugSink previous_;
};

// Copies the captured text into strings of its own, so the result stays valid after a temporary
// line is gone. `matched` is always set, and groups are numbered from 0 here.
CaptureList capturesOf(DataParser& parser, const std::string& line, bool* matched) {
    ParserCaptures captures;
    *matched = parser.matchCaptures(line.c_str(), captures);
    CaptureList out;
    for (auto& [index, text] : captures)
        out.emplace_back(index, std::string(text));
    return out;
}

struct CompileErrorCase {
    const char* pattern;
    const char* message;
};

TEST(DataParser, CompileErrorsWriteTheirMessageEveryTime) {
    // Each pattern gives a single message for one compilation, even if it breaks more than one
    // rule: "([a)]" also leaves its ( open, but the ) inside the set is what gets reported.
    const CompileErrorCase cases[] = {
        {"[]",
         "chyba masky, zadne prechody, retezec obsahoval neco jako [] nebo [^vsechno] ci [^?]"},
        {"[^?]",
         "chyba masky, zadne prechody, retezec obsahoval neco jako [] nebo [^vsechno] ci [^?]"},
        {"[a^]", "chyba syntaxe ridiciho stringu, ^ neni prvnim znakem uvnitr []"},
        {"^a", "chyba syntaxe ridiciho stringu, ^ mimo []"},
        {"[ab+]", "chyba syntaxe ridiciho stringu * nebo + uvnitr []"},
        {"[+]", "chyba syntaxe ridiciho stringu, + uvnitr []"},
        {"[*]", "chyba syntaxe ridiciho stringu, * uvnitr []"},
        {"{a", "syntax error -> neukoncena nejaka zavorka"},
        {"[a", "syntax error -> neukoncena nejaka zavorka"},
        {"(a", "syntax error -> neukoncena nejaka zavorka"},
        {"a}", "chyba syntaxe ridiciho stringu, } bez {"},
        {"{{a}}", "chyba syntaxe ridiciho stringu, vnorene {}"},
        {"a\\", "chyba syntaxe ridiciho stringu, ukoncen za ''"},
        {"[[a]]", "chyba syntaxe ridiciho stringu, vnorene []"},
        {"a]", "chyba syntaxe ridiciho stringu, ] bez ["},
        {"[{a}]", "chyba syntaxe ridiciho stringu, uvnitr [{]"},
        {"{[a}]", "chyba syntaxe ridiciho stringu,  uvnitr [}]"},
        {"((a))", "chyba syntaxe ridiciho stringu, vnorene ()"},
        {"[(]", "chyba syntaxe ridiciho stringu, uvnitr [(]"},
        {"([a)]", "chyba syntaxe ridiciho stringu,  uvnitr [)]"},
        {"a)", "chyba syntaxe ridiciho stringu, ) bez ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        DebugCapture debug;
        DataParser parser(c.pattern);
        EXPECT_FALSE(parser.match("a", nullptr, nullptr));
        // A failed compilation is not remembered as done: `compiled` stays 0, the second match
        // compiles again and the same message appears twice.
        EXPECT_FALSE(parser.match("a", nullptr, nullptr));
        EXPECT_EQ(parser.compiled, 0);
        ASSERT_EQ(debug.lines.size(), 2u);
        EXPECT_EQ(debug.lines[0], c.message);
        EXPECT_EQ(debug.lines[1], c.message);
    }
}

// Byte 0 ends the pattern text, so a negated set reaches "every byte" only
// through the any-byte element.
TEST(DataParser, NegatedSetOfEveryByteHasNoTransitions) {
    DebugCapture debug;
    // Inside a set ? stands for any byte, so the negation leaves no byte that could lead onwards.
    DataParser parser("[^a?]");
    EXPECT_FALSE(parser.compile());
    ASSERT_EQ(debug.lines.size(), 1u);
    EXPECT_EQ(
        debug.lines[0],
        "chyba masky, zadne prechody, retezec obsahoval neco jako [] nebo [^vsechno] ci [^?]");
}

TEST(DataParser, MoreThan127GroupsIsAnError) {
    std::string ok, tooMany;
    for (int i = 0; i < 127; ++i)
        ok += "{a}";
    // The 128th group is one too many.
    tooMany = ok + "{a}";
    DebugCapture debug;
    DataParser good(ok);
    EXPECT_TRUE(good.compile());
    DataParser bad(tooMany);
    EXPECT_FALSE(bad.compile());
    // The single line comes from the bad pattern; the good one compiles silently.
    EXPECT_EQ(debug.lines.size(), 1u);

    bool matched = false;
    auto captures = capturesOf(good, std::string(127, 'a'), &matched);
    EXPECT_TRUE(matched);
    ASSERT_EQ(captures.size(), 127u);
    // Groups count from 0, so the last of 127 has index 126.
    EXPECT_EQ(captures.back(), (std::pair<int, std::string>(126, "a")));
}

// The captures are listed in the order they are reported, as group index and text.
struct MatchCase {
    const char* pattern;
    const char* line;
    bool matches;
    CaptureList captures;
};

TEST(DataParser, MatchesWholeLinesAndReportsCaptures) {
    // At least one blank has to follow the M, so "MUTM" fails. The tail takes anything but the
    // four letters, which lets "X" and the line end follow the captured "UTM".
    const char* mode = "M +{[DMUT]+}[^DMUT]*";
    // The comma after the group is required, so a line that ends with the name does not match. An
    // empty name matches but gives no capture.
    const char* logStart = "N +New +Track +Log +Start +- {[^,]*},?*";
    // The closing ?* takes any rest, including none.
    const char* segStart = "N +New +Track +Segment +Start?*";
    // A few rows fix less obvious rules. A byte that could continue a repeat or begin the next
    // element goes to the next element: "a*a" takes one "a" and fails on a second, and "x
    // +{[^;]+};" captures " ab" with its blank. A group that covers nothing is not reported, and a
    // group inside a repeat is reported once for each pass, with the same index.
    const MatchCase cases[] = {
        {"", "", true, {}},
        {"", "a", false, {}},
        {mode, "M UTM\n", true, {{0, "UTM"}}},
        {mode, "M  DMM", true, {{0, "DMM"}}},
        {mode, "MUTM", false, {}},
        {mode, "M UTMX\r\n", true, {{0, "UTM"}}},
        {logStart, "N New Track Log Start - TRASA 1, 12", true, {{0, "TRASA 1"}}},
        {logStart, "N New Track Log Start - , 12", true, {}},
        {logStart, "N New Track Log Start - TRASA 1", false, {}},
        {segStart, "N New Track Segment Start", true, {}},
        {segStart, "N New Track Segment Start and more\n", true, {}},
        {"{a}{b}", "ab", true, {{0, "a"}, {1, "b"}}},
        {"{a+}x{b*}", "aaax", true, {{0, "aaa"}}},
        {"(ab)*c", "c", true, {}},
        {"(ab)*c", "abc", true, {}},
        {"(ab)*c", "ababc", true, {}},
        {"(ab)+c", "abc", true, {}},
        {"(ab)+c", "ababc", true, {}},
        {"(ab)+c", "c", false, {}},
        {"(ab)*", "", true, {}},
        {"x(ab)*", "x", true, {}},
        {"x(ab)*", "xabab", true, {}},
        {"x(ab)*", "xaba", false, {}},
        {"({a}b)+", "abab", true, {{0, "a"}, {0, "a"}}},
        {"a*a", "a", true, {}},
        {"a*a", "aa", false, {}},
        {"x +{[^;]+};", "x  ab;", true, {{0, " ab"}}},
        {"\\*\\**", "***", true, {}},
        {"\\*\\**", "", false, {}},
        {"a-c", "a-c", true, {}},
        {"a-c", "abc", false, {}},
        {"[^ab]+", "xyz", true, {}},
        {"[^ab]+", "xaz", false, {}},
        {"?*", "anything at all\n", true, {}},
        // A line that fails after a captured run keeps nothing.
        {"{a+}b", "aac", false, {}},
        {"{a+}b", "aa", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on \"" + c.line + "\"");
        DebugCapture debug;
        DataParser parser(c.pattern);
        bool matched = false;
        auto captures = capturesOf(parser, c.line, &matched);
        EXPECT_EQ(matched, c.matches);
        EXPECT_EQ(captures, c.captures);
        // A line that does not match is a normal result, not an error, so nothing is written.
        EXPECT_TRUE(debug.lines.empty());
    }
}

TEST(DataParser, PointPatternsCaptureEveryField) {
    // The pattern is split between a blank and its +, and the compiler joins both literals into "
    // +". Group 6 runs up to the semicolon and so holds date and time together with the blank
    // between them.
    DataParser dmm(
        "T +{[NS]}{[0123456789]+} +{[0123456789.]+} +{[EW]}{[0123456789]+} +{[0123456789.]+} "
        "+{[^;]+}; +{[0123456789.]+}; +{[e0123456789.]+};?*");
    bool matched = false;
    auto captures =
        capturesOf(dmm, "T N49 12.345 E016 34.567 05.05.2003 10:11:12; 345.6; 0;\n", &matched);
    EXPECT_TRUE(matched);
    CaptureList expected = {{0, "N"},
                            {1, "49"},
                            {2, "12.345"},
                            {3, "E"},
                            {4, "016"},
                            {5, "34.567"},
                            {6, "05.05.2003 10:11:12"},
                            {7, "345.6"},
                            {8, "0"}};
    EXPECT_EQ(captures, expected);
    // The altitude set has no minus sign, so a negative altitude makes the whole line fail.
    capturesOf(dmm, "T N49 12.345 E016 34.567 05.05.2003 10:11:12; -345.6; 0;\n", &matched);
    EXPECT_FALSE(matched);
}

TEST(DataParser, ReporterSeesRunsBeforeAFailure) {
    DataParser parser("{a+}{b}c");
    std::vector<std::pair<int, std::string>> runs;
    // The callback captures nothing and reaches the list through the context pointer, which must
    // be the address of a vector of this type.
    auto reporter = [](int g, std::string_view text, void* context) {
        static_cast<std::vector<std::pair<int, std::string>>*>(context)->emplace_back(
            g, std::string(text));
    };
    EXPECT_FALSE(parser.match("aabx", reporter, &runs));
    // A run is reported when it ends, before the rest of the line is known. The "aa" is therefore
    // delivered although the x fails the match, while "b" is not. Unlike matchCaptures, the
    // callback counts groups from 1.
    EXPECT_EQ(runs, (std::vector<std::pair<int, std::string>>{{1, "aa"}}));
    // The callback only appends, so the runs of the failed match have to be removed first.
    runs.clear();
    EXPECT_TRUE(parser.match("aabc", reporter, &runs));
    EXPECT_EQ(runs, (std::vector<std::pair<int, std::string>>{{1, "aa"}, {2, "b"}}));
}

TEST(DataParser, RecompilingAfterAnErrorStartsClean) {
    DebugCapture debug;
    DataParser parser("ab");
    EXPECT_TRUE(parser.match("ab", nullptr, nullptr));
    parser.pattern = "a[";
    // The parser already holds a compiled "ab", so the new pattern is compiled explicitly.
    EXPECT_FALSE(parser.compile());
    // Nothing of the earlier "ab" may survive the failed compilation.
    EXPECT_FALSE(parser.match("ab", nullptr, nullptr));
    parser.pattern = "x";
    // No explicit compile is needed here: the failure left nothing compiled, so the match compiles
    // "x" itself.
    EXPECT_TRUE(parser.match("x", nullptr, nullptr));
    EXPECT_FALSE(parser.match("ab", nullptr, nullptr));
}

}  // namespace
