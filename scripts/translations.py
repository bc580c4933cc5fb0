#!/usr/bin/env python3
"""The translation catalogues (ui/translations/*.ts) against the sources.

  translations.py update   bring the .ts files up to date with the sources (lupdate)
  translations.py check    exit 1, listing them, when a text shown to the user has no
                           translation in the catalogue that needs one

Texts are found in three ways. lupdate reads the tr() calls of ui/ (each in its class's
context). The dialog and menu tables of ui/ are read by their shape (TABLE_TEXTS). The texts
of the other folders are marked in a way that needs no Qt: PW_TEXT("…"), text::translate("…"), text::format("…", …) and uiText("…") carry
Czech texts (context "Pathweave"), cliText("…") the command line's texts written in English
(context "CommandLine"); these are collected here and handed to lupdate as one extra source.

English needs every Czech text translated; Czech needs the texts written in English.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TS_DIR = os.path.join(ROOT, "ui", "translations")
LANGUAGES = ("cs", "en")
SOURCE_DIRS = ("core", "converter", "formats", "filters", "matching", "app", "ui")
CZECH_CONTEXT = "Pathweave"
ENGLISH_CONTEXT = "CommandLine"

LITERAL = r'"(?:[^"\\\n]|\\.)*"'
MARKED = re.compile(
    r'\b(PW_TEXT|text::translate|text::format|uiText|cliText)\s*\(\s*((?:' + LITERAL +
    r'\s*)+)')


def lupdate():
    for candidate in ("/usr/lib/qt6/bin/lupdate", shutil.which("lupdate6"), shutil.which("lupdate")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    return None


def sources():
    for folder in SOURCE_DIRS:
        base = os.path.join(ROOT, folder)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(dirpath, name)


def without_comments(code):
    """The code with its comments blanked out (string and character literals kept)."""
    out, i, n = [], 0, len(code)
    while i < n:
        c = code[i]
        if c in "\"'":
            j = i + 1
            while j < n and code[j] != c and code[j] != "\n":
                j += 2 if code[j] == "\\" else 1
            out.append(code[i:j + 1])
            i = j + 1
        elif code.startswith("//", i):
            j = code.find("\n", i)
            i = n if j < 0 else j
        elif code.startswith("/*", i):
            j = code.find("*/", i + 2)
            out.append("\n" * code.count("\n", i, n if j < 0 else j))
            i = n if j < 0 else j + 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


# The windows' dialog and menu descriptions are tables of plain data; their texts are the
# caption, the text of a label, button or check box, the label of a parameter row and the text
# of a menu item. Edit fields and lists hold data, not texts of the program.
TABLE_TEXTS = [re.compile(p) for p in (
    r'(?:ControlKind|\bK)::(?:Label|Button|DefaultButton|CheckBox)\s*,\s*((?:' + LITERAL + r'\s*)+)',
    r'\.caption\s*=\s*((?:' + LITERAL + r'\s*)+)',
    r'\brows\.add\([^;]*?,\s*\d+\s*,\s*((?:' + LITERAL + r'\s*)+)',
    r'\{\s*\d+\s*,\s*((?:' + LITERAL + r'\s*)+),\s*((?:' + LITERAL + r'\s*)+),\s*\d+\s*,\s*ParameterField::',
    r'\{\s*Command\w+\s*,\s*((?:' + LITERAL + r'\s*)+)\}',
    r'\{\s*\d+\s*,\s*((?:' + LITERAL + r'\s*)+),\s*\{\s*\d+\s*,\s*\d+\s*\}',
    r'\{\s*Conf\w+::\w+\s*,\s*((?:' + LITERAL + r'\s*)+)\}',
)]


# The command line's texts, written in English: option descriptions, the program's description
# and usage errors (ui/headless.cpp).
COMMAND_LINE_TEXTS = [re.compile(p) for p in (
    r'QCommandLineOption\s+\w+\(\s*(?:\{[^}]*\}|' + LITERAL + r')\s*,\s*((?:' + LITERAL + r'\s*)+)',
    r'\bfail\(\s*((?:' + LITERAL + r'\s*)+)\)',
)]


def marked_texts():
    """(context, literal source code) of every marked text, in source order, once each."""
    seen = set()
    for path in sources():
        with open(path, encoding="utf-8") as f:
            code = without_comments(f.read())
        for match in MARKED.finditer(code):
            kind, literals = match.group(1), match.group(2).strip()
            context = ENGLISH_CONTEXT if kind == "cliText" else CZECH_CONTEXT
            key = (context, literals)
            if key not in seen:
                seen.add(key)
                yield key
        if not path.startswith(os.path.join(ROOT, "ui") + os.sep):
            continue
        for pattern in COMMAND_LINE_TEXTS:
            for match in pattern.finditer(code):
                key = (ENGLISH_CONTEXT, match.group(1).strip())
                if key not in seen:
                    seen.add(key)
                    yield key
        for pattern in TABLE_TEXTS:
            for match in pattern.finditer(code):
                for literals in match.groups():
                    key = (CZECH_CONTEXT, literals.strip())
                    if literals.strip() != '""' and key not in seen:
                        seen.add(key)
                        yield key


def run_lupdate(ts_files, workdir):
    tool = lupdate()
    if tool is None:
        print("SKIP: lupdate not found (Debian package qt6-l10n-tools)")
        sys.exit(77)
    extra = os.path.join(workdir, "marked_texts.cpp")
    with open(extra, "w", encoding="utf-8") as f:
        for context, literals in marked_texts():
            f.write('QT_TRANSLATE_NOOP("%s", %s);\n' % (context, literals))
    ui_sources = [p for p in sources() if p.startswith(os.path.join(ROOT, "ui") + os.sep)]
    listing = os.path.join(workdir, "sources.lst")
    with open(listing, "w", encoding="utf-8") as f:
        f.write("\n".join(ui_sources + [extra]) + "\n")
    for ts in ts_files:
        language = os.path.basename(ts)[len("pathweave_"):-len(".ts")]
        subprocess.run([tool, "-silent", "-locations", "none", "-no-obsolete", "-I", ROOT,
                        "-source-language", "cs", "-target-language", language,
                        "@" + listing, "-ts", ts], check=True)


def missing(ts, language):
    """Texts that the catalogue of `language` must translate but does not."""
    result = []
    for context in ET.parse(ts).getroot().iter("context"):
        name = context.findtext("name")
        needs = (name != ENGLISH_CONTEXT) if language == "en" else (name == ENGLISH_CONTEXT)
        if not needs:
            continue
        for message in context.iter("message"):
            translation = message.find("translation")
            if translation is None or translation.get("type") in ("unfinished", "vanished",
                                                                   "obsolete") \
                    or not (translation.text or "").strip():
                result.append("%s: %s" % (name, message.findtext("source")))
    return result


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "update":
        with tempfile.TemporaryDirectory() as work:
            run_lupdate([os.path.join(TS_DIR, "pathweave_%s.ts" % l) for l in LANGUAGES], work)
        for language in LANGUAGES:
            gaps = missing(os.path.join(TS_DIR, "pathweave_%s.ts" % language), language)
            print("pathweave_%s.ts: %d texts to translate" % (language, len(gaps)))
        return 0
    if command == "check":
        failures = []
        with tempfile.TemporaryDirectory() as work:
            copies = []
            for language in LANGUAGES:
                copy = os.path.join(work, "pathweave_%s.ts" % language)
                shutil.copy(os.path.join(TS_DIR, "pathweave_%s.ts" % language), copy)
                copies.append(copy)
            run_lupdate(copies, work)
            for language, copy in zip(LANGUAGES, copies):
                failures += ["%s: %s" % (language, m) for m in missing(copy, language)]
        if failures:
            print("Texts without a translation (run scripts/translations.py update, then "
                  "translate them in ui/translations/):")
            print("\n".join("  " + f for f in failures))
            return 1
        print("every text has its translations")
        return 0
    print(__doc__)
    return 64


if __name__ == "__main__":
    sys.exit(main())
