// Texts in the user's language: the translator hook and the filling of %1, %2, ….
#include "core/text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Knows a single text and hands back the pointer it got for any other, which is how an unknown
// text stays in its source language.
std::string toEnglish(const char* source) {
    if (std::strcmp(source, "Soubor %1 na řádku %2 chybí.") == 0)
        return "File %1 on line %2 is missing.";
    return source;
}

// The translator is global state, so the guard puts the previous one back when a test ends, also
// when it ends early.
struct TranslatorGuard {
    text::Translator previous;
    explicit TranslatorGuard(text::Translator t) : previous(text::setTranslator(t)) {}
    ~TranslatorGuard() { text::setTranslator(previous); }
};

TEST(Text, FormatFillsNumberedPlacesAndLeavesOtherPercentSigns) {
    struct Case {
        const char* source;
        std::initializer_list<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {"bez míst", {}, "bez míst"},
        {"%1 a %2", {"A", "B"}, "A a B"},
        {"%2 před %1", {"A", "B"}, "B před A"},
        {"%1%1", {"x"}, "xx"},
        {"100 % a %x", {"A"}, "100 % a %x"},
        {"chybí %2", {"A"}, "chybí %2"},  // no second value: the place stays
        {"konec %", {"A"}, "konec %"},
        {"%1", {"obsahuje %2"}, "obsahuje %2"},  // values are not filled again
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::format(c.source, c.args), c.expected) << c.source;
}

TEST(Text, WithoutTranslatorTextsStayAsWritten) {
    // A null translator means none is set.
    TranslatorGuard guard(nullptr);
    EXPECT_EQ(text::translate("Záznamy křivek"), "Záznamy křivek");
    EXPECT_EQ(text::format("Soubor %1 na řádku %2 chybí.", {"a.seg", "3"}),
              "Soubor a.seg na řádku 3 chybí.");
}

TEST(Text, TranslatorIsAppliedBeforeTheValuesArePutIn) {
    TranslatorGuard guard(&toEnglish);
    // Translation looks up the text with %1 and %2 still in it. Filled first, it would be "Soubor
    // a.seg na řádku 3 chybí.", which toEnglish doesn't know, and Czech would come out.
    EXPECT_EQ(text::format("Soubor %1 na řádku %2 chybí.", {"a.seg", "3"}),
              "File a.seg on line 3 is missing.");
    EXPECT_EQ(text::translate("Neznámý text"), "Neznámý text");
}

}  // namespace
