#!/usr/bin/env python3
"""Fails when two classes, structs, unions or enums of one name are defined in the same named
namespace anywhere in the given folders.

Two such definitions linked into one program break the one-definition rule without a word from
the compiler: the linker keeps one copy of their inline functions (a vector's growth, a default
comparison) and runs it on the other's layout. Types inside an anonymous namespace, a class or a
function body are local and never counted.

Usage: check_type_names.py ROOT FOLDER... [--exclude FOLDER...] (folders relative to ROOT)
"""

import re
import sys
from pathlib import Path

SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
CLASS_KEYS = {"class", "struct", "union", "enum"}
# Words that may stand between a class key and the name, or after the name, without being it.
SKIPPED_WORDS = {"final", "alignas"}

TOKEN = re.compile(
    r"""
    (?P<ident>[A-Za-z_]\w*)
  | (?P<scope>::)
  | (?P<punct>[{}();:<>,=\[\]])
  | (?P<other>\S)
    """,
    re.VERBOSE,
)


def strip_code(text):
    """The text without comments, string and character literals and preprocessor lines; line
    breaks stay so that line numbers still count."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if at_line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                i += 1
            continue
        at_line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
            continue
        raw = re.match(r'(?:u8|[uUL])?R"([^(\s]*)\(', text[i:i + 24])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            closing = ")" + raw.group(1) + '"'
            end = text.find(closing, i + raw.end())
            end = n if end < 0 else end + len(closing)
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
            continue
        if c in "\"'":
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        if c == "\n":
            at_line_start = True
        out.append(c)
        i += 1
    return "".join(out)


def tokens(code):
    line = 1
    pos = 0
    for match in TOKEN.finditer(code):
        line += code.count("\n", pos, match.start())
        pos = match.start()
        yield match.group(0), line


def skip_angle_brackets(toks, i):
    """The position after the template argument list that starts at toks[i] ("<")."""
    depth = 0
    while i < len(toks):
        text = toks[i][0]
        if text == "<":
            depth += 1
        elif text == ">":
            depth -= 1
            if depth == 0:
                return i + 1
        elif text in "{};":
            return i
        i += 1
    return i


def defined_name(statement):
    """The name a namespace-scope statement that ends in "{" defines as a type, or None."""
    i = 0
    words = [t for t, _ in statement]
    # Leading template heads, attributes and `export`.
    while i < len(words):
        if words[i] == "template" and i + 1 < len(words) and words[i + 1] == "<":
            i = skip_angle_brackets(statement, i + 1)
        elif words[i] == "[" and i + 1 < len(words) and words[i + 1] == "[":
            while i < len(words) and not (words[i] == "]" and i + 1 < len(words) and words[i + 1] == "]"):
                i += 1
            i += 2
        elif words[i] in ("export", "typedef"):
            i += 1
        else:
            break
    if i >= len(words) or words[i] not in CLASS_KEYS:
        return None
    i += 1
    if i < len(words) and words[i] in ("class", "struct"):  # enum class, enum struct
        i += 1
    name = None
    while i < len(words):
        word = words[i]
        if word in ("{", ":") :
            break
        if word == "::" or word == "<":
            return None  # a nested class defined outside its class, or a specialisation
        if word == "alignas" or (word == "[" and i + 1 < len(words) and words[i + 1] == "["):
            depth = 0
            while i < len(words):
                if words[i] in ("(", "["):
                    depth += 1
                elif words[i] in (")", "]"):
                    depth -= 1
                    if depth == 0 and (words[i] == ")" or words[i - 1] == "]"):
                        break
                i += 1
        elif re.match(r"[A-Za-z_]\w*$", word) and word not in SKIPPED_WORDS:
            name = word
        elif word not in SKIPPED_WORDS and word not in (")", "]"):
            return None
        i += 1
    return name


def namespace_names(statement):
    """The names a `namespace ... {` statement opens (none for an anonymous one), or None when
    the statement opens no namespace."""
    words = [t for t, _ in statement]
    if words[:1] == ["inline"]:
        words = words[1:]
    if words[:1] != ["namespace"]:
        return None
    return [w for w in words[1:] if w not in ("::",) and re.match(r"[A-Za-z_]\w*$", w)]


def definitions(path):
    """(namespace path, name, line) of every type defined at named-namespace scope in the file."""
    code = strip_code(path.read_text(encoding="utf-8", errors="replace"))
    found = []
    # Each scope: ("ns", names) for a named namespace, ("anon",), ("extern",), ("other",).
    scopes = []
    statement = []
    for text, line in tokens(code):
        if text == "{":
            names = namespace_names(statement)
            words = [t for t, _ in statement]
            at_namespace_scope = all(s[0] in ("ns", "extern") for s in scopes)
            if names is not None:
                scopes.append(("ns", names) if names else ("anon",))
            elif words[:1] == ["extern"] and len(words) <= 2:
                scopes.append(("extern",))
            else:
                name = defined_name(statement) if at_namespace_scope else None
                if name:
                    namespace = "::".join(n for s in scopes if s[0] == "ns" for n in s[1])
                    found.append((namespace, name, statement[0][1]))
                scopes.append(("other",))
            statement = []
        elif text == "}":
            if scopes:
                scopes.pop()
            statement = []
        elif text == ";":
            statement = []
        else:
            statement.append((text, line))
    return found


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = Path(argv[1])
    folders = argv[2:]
    excluded = []
    if "--exclude" in folders:
        at = folders.index("--exclude")
        folders, excluded = folders[:at], [root / f for f in folders[at + 1:]]
    seen = {}
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SUFFIXES or not path.is_file():
                continue
            if any(path.is_relative_to(e) for e in excluded):
                continue
            for namespace, name, line in definitions(path):
                seen.setdefault((namespace, name), []).append(f"{path.relative_to(root)}:{line}")
    clashes = {key: places for key, places in seen.items() if len(places) > 1}
    for (namespace, name), places in sorted(clashes.items()):
        qualified = f"{namespace}::{name}" if namespace else name
        print(f"{qualified} is defined more than once: {', '.join(places)}")
    if clashes:
        print("Give each its own name, or move the one only its file needs into an anonymous namespace.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
