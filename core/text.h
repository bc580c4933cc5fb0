#pragma once

#include <initializer_list>
#include <string>

// User-visible texts are written in Czech where they arise, below the desktop program too.
// The desktop program installs a translator that maps such a text into the user's language;
// without one (logsplit, tests, no language chosen) every text stays as written.
//
// `PW_TEXT("…")` marks a fixed text for the translation catalogue; it is the text itself, and
// it is translated where it is shown. A text with variable parts is translated before they are
// put in: `text::format(PW_TEXT("… %1 …"), {value})`.
#define PW_TEXT(source) source

namespace text {

// Maps a Czech source text to the user's language; returns the source when it knows none.
using Translator = std::string (*)(const char* source);

// Installs a translator (null: none) and returns the previous one.
Translator setTranslator(Translator translator);

// The source in the user's language.
std::string translate(const char* source);

// The translated source with %1, %2, … replaced by `args` in order (a % followed by anything
// else stays as it is).
std::string format(const char* source, std::initializer_list<std::string> args);

}  // namespace text
