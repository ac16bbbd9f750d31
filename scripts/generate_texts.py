#!/usr/bin/env python3
"""Turns the reviewed text files of ui/texts into C++ so that an unknown text key fails to compile.

Reads the catalogue (key<TAB>Afrikaans<TAB>English per line) and the help topics (JSON) and writes
text_key.h, text_catalogue_rows.cpp, help_topic_id.h and help_topics_rows.cpp into the output folder.
Any fault in the files stops the build with the file, line and reason.
"""

import argparse
import json
import re
import sys
from pathlib import Path

KEY_RE = re.compile(r"^[A-Za-z][A-Za-z0-9_]*$")
PLACEHOLDER_RE = re.compile(r"\{([A-Za-z0-9_]+)\}")
# Names that cannot be enumerators: C++ keywords and Qt's keyword macros.
RESERVED = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
    "catch", "char", "class", "compl", "concept", "const", "consteval", "constexpr", "constinit",
    "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float",
    "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept",
    "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw",
    "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
    "volatile", "wchar_t", "while", "xor", "xor_eq", "signals", "slots", "emit", "foreach",
}


class InputError(Exception):
    pass


def enumerator(key):
    """The enumerator for a key: the key itself, with a trailing underscore where C++ reserves it."""
    return key + "_" if key in RESERVED else key


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in "n\\":
                raise InputError(f"{where}: only \\n and \\\\ may follow a backslash")
            out.append("\n" if text[i + 1] == "n" else "\\")
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def placeholders(text):
    return sorted(set(PLACEHOLDER_RE.findall(text)))


def check_pair(af, en, where):
    if not af.strip() or not en.strip():
        raise InputError(f"{where}: both texts must be non-empty")
    if placeholders(af) != placeholders(en):
        raise InputError(
            f"{where}: the placeholders differ (af {placeholders(af)}, en {placeholders(en)})")


def read_catalogue(path):
    entries = []
    seen = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        where = f"{path}:{number}"
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 3:
            raise InputError(f"{where}: expected key, Afrikaans and English separated by tabs")
        key, af, en = fields
        if not KEY_RE.match(key):
            raise InputError(f"{where}: '{key}' is not a valid key")
        if key in seen:
            raise InputError(f"{where}: '{key}' already stands on line {seen[key]}")
        seen[key] = number
        af, en = unescape(af, where), unescape(en, where)
        check_pair(af, en, f"{where} ({key})")
        entries.append((key, af, en))
    if not entries:
        raise InputError(f"{path}: no entries")
    return entries


def local_text(value, where):
    if not isinstance(value, dict) or set(value) != {"af", "en"}:
        raise InputError(f"{where}: expected an object with exactly 'af' and 'en'")
    if not all(isinstance(value[k], str) for k in ("af", "en")):
        raise InputError(f"{where}: 'af' and 'en' must be texts")
    check_pair(value["af"], value["en"], where)
    return value["af"], value["en"]


def read_help_topics(path):
    try:
        data = json.loads(path.read_text(encoding="utf-8"))
    except json.JSONDecodeError as error:
        raise InputError(f"{path}: not valid JSON: {error}") from error
    if not isinstance(data, list) or not data:
        raise InputError(f"{path}: expected a list of topics")
    topics = []
    ids = set()
    for index, topic in enumerate(data):
        where = f"{path}: topic {index + 1}"
        if not isinstance(topic, dict) or set(topic) != {"id", "title", "intro", "steps", "tips"}:
            raise InputError(f"{where}: expected exactly id, title, intro, steps and tips")
        topic_id = topic["id"]
        if not isinstance(topic_id, str) or not KEY_RE.match(topic_id) or topic_id in RESERVED:
            raise InputError(f"{where}: invalid id {topic_id!r}")
        if topic_id in ids:
            raise InputError(f"{where}: id '{topic_id}' appears twice")
        ids.add(topic_id)
        where = f"{path}: {topic_id}"
        lists = {}
        for name in ("steps", "tips"):
            items = topic[name]
            if not isinstance(items, list) or not items:
                raise InputError(f"{where}: {name} must be a non-empty list")
            lists[name] = [local_text(item, f"{where} {name}[{i}]") for i, item in enumerate(items)]
        topics.append((topic_id, local_text(topic["title"], f"{where} title"),
                       local_text(topic["intro"], f"{where} intro"), lists["steps"], lists["tips"]))
    return topics


def cpp_string(text):
    out = ['"']
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif ord(c) < 0x20:
            raise InputError(f"control character U+{ord(c):04X} in {text!r}")
        else:
            out.append(c)
    out.append('"')
    return "".join(out)


HEADER = "// Generated by scripts/generate_texts.py from {source}; edit that file, not this one.\n"


def write_file(path, text):
    path.write_text(text, encoding="utf-8")


def write_catalogue(out, source, entries):
    names = ",\n".join(f"  {enumerator(key)}" for key, _, _ in entries)
    header = (HEADER.format(source=source.name) + "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n\n"
              "namespace kelvora {\n\n"
              "// Every key of the text catalogue, in catalogue order.\n"
              f"enum class TextKey : std::uint16_t {{\n{names}\n}};\n\n"
              f"inline constexpr std::size_t kTextKeyCount = {len(entries)};\n\n"
              "}  // namespace kelvora\n")
    rows = ",\n".join(f"    {{{cpp_string(key)}, {cpp_string(af)}, {cpp_string(en)}}}"
                      for key, af, en in entries)
    data = (HEADER.format(source=source.name) + '#include "ui/texts/text_catalogue_data.h"\n\n'
            "namespace kelvora {\n\n"
            f"const CatalogueRow kCatalogueRows[kTextKeyCount] = {{\n{rows}}};\n\n"
            "}  // namespace kelvora\n")
    write_file(out / "text_key.h", header)
    write_file(out / "text_catalogue_rows.cpp", data)


def write_help_topics(out, source, topics):
    names = ",\n".join(f"  {topic_id}" for topic_id, *_ in topics)
    header = (HEADER.format(source=source.name) + "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n\n"
              "namespace kelvora {\n\n"
              "// The help topics, in the order the help page shows them.\n"
              f"enum class HelpTopicId : std::uint8_t {{\n{names}\n}};\n\n"
              f"inline constexpr std::size_t kHelpTopicCount = {len(topics)};\n\n"
              "}  // namespace kelvora\n")

    def pair(value):
        return f"{{{cpp_string(value[0])}, {cpp_string(value[1])}}}"

    blocks = []
    for topic_id, title, intro, steps, tips in topics:
        blocks.append(f"const RawLocalText k_{topic_id}_steps[] = {{\n    "
                      + ",\n    ".join(pair(s) for s in steps) + "};\n"
                      f"const RawLocalText k_{topic_id}_tips[] = {{\n    "
                      + ",\n    ".join(pair(s) for s in tips) + "};\n")
    rows = ",\n".join(
        f"    {{{cpp_string(topic_id)}, {pair(title)}, {pair(intro)}, k_{topic_id}_steps, "
        f"{len(steps)}, k_{topic_id}_tips, {len(tips)}}}"
        for topic_id, title, intro, steps, tips in topics)
    data = (HEADER.format(source=source.name) + '#include "ui/texts/help_topics_data.h"\n\n'
            "namespace kelvora {\n\nnamespace {\n\n" + "\n".join(blocks) + "\n}  // namespace\n\n"
            f"const RawHelpTopic kHelpTopicRows[kHelpTopicCount] = {{\n{rows}}};\n\n"
            "}  // namespace kelvora\n")
    write_file(out / "help_topic_id.h", header)
    write_file(out / "help_topics_rows.cpp", data)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--catalogue", type=Path, required=True)
    parser.add_argument("--help-topics", type=Path, required=True)
    parser.add_argument("--out", type=Path, required=True)
    args = parser.parse_args()
    try:
        entries = read_catalogue(args.catalogue)
        topics = read_help_topics(args.help_topics)
        args.out.mkdir(parents=True, exist_ok=True)
        write_catalogue(args.out, args.catalogue, entries)
        write_help_topics(args.out, args.help_topics, topics)
    except (InputError, OSError) as error:
        print(f"generate_texts: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
