#!/usr/bin/env python3
"""Lists the longest function bodies in the given source folders.

    scripts/longest-functions.py [-n COUNT] FOLDER...

A function is a brace block at namespace or class level whose header has a
parameter list; its length counts the lines from its header's first line to
its closing brace. Lambdas and blocks inside a function count towards that
function. A rough measure for finding long functions, not a parser.
"""
import argparse
import pathlib
import re

CONTROL = re.compile(r"^\s*(if|for|while|switch|catch|do|else|return)\b")
SCOPE = re.compile(r"\b(namespace|class|struct|union|enum)\b[^()]*$")


def strip(text):
    """Blanks out comments, strings and character literals, keeping lines."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            k = text.find("(", i)
            delim = ")" + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (j + 1 - i))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def functions(path):
    text = strip(path.read_text(errors="replace"))
    # Preprocessor lines are not code for this purpose.
    text = re.sub(r"(?m)^\s*#.*$", lambda m: " " * len(m.group(0)), text)
    stack = []  # (kind, name, start line)
    header_start = 0
    found = []
    for i, c in enumerate(text):
        if c == "{":
            header = text[header_start:i]
            in_function = any(kind == "function" for kind, _, _ in stack)
            kind = "block"
            name = ""
            if not in_function:
                h = " ".join(header.split())
                if (
                    "(" in h
                    and not CONTROL.match(h)
                    and not SCOPE.search(h)
                    and not h.rstrip().endswith("=")
                ):
                    kind = "function"
                    m = re.search(r"([~\w:]+(?:operator\s*\S+)?)\s*\(", h)
                    name = m.group(1) if m else h[:40]
                elif SCOPE.search(h) or not h.strip():
                    kind = "scope"
            first = header_start + len(header) - len(header.lstrip())
            stack.append((kind, name, text.count("\n", 0, first) + 1))
            header_start = i + 1
        elif c == "}":
            if stack:
                kind, name, start = stack.pop()
                if kind == "function":
                    end = text.count("\n", 0, i) + 1
                    found.append((end - start + 1, name, start))
            header_start = i + 1
        elif c == ";":
            header_start = i + 1
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-n", type=int, default=10)
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    rows = []
    for folder in args.folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix in (".cpp", ".h"):
                for length, name, line in functions(path):
                    rows.append((length, f"{path}:{line}", name))
    rows.sort(key=lambda r: (-r[0], r[1]))
    for length, where, name in rows[: args.n]:
        print(f"{length:5d}  {where:45s} {name}")


if __name__ == "__main__":
    main()
