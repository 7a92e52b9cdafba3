#!/usr/bin/env python3
"""Turns the message catalogue (one JSON file per language) into the C++ tables and accessors.

Inputs, in the folder of this script:
  en.json, ru.json, uz.json  key -> text. Constant messages are plain text; argument messages are
                             ICU MessageFormat patterns with named arguments.
  arguments.json             key -> argument list of each argument message, in the order the
                             accessor takes them ("name" for a text, "name:int" for an integer,
                             "name:cause" for the technical cause of a failure, which a known
                             cause replaces with its words in the current language).

The build stops when a language lacks a key or holds one the others do not, a key appears twice
in one file, or an argument message's placeholders differ from its declared arguments.

Patterns are rewritten for ICU so that the data stays in plain ICU syntax:
  - "#" and integer arguments are printed as plain decimal digits (no grouping separator);
  - a plural with a "one" form also answers "=1" with that form, so that a count of exactly 1
    takes it even in a language whose rules have no "one" category.
"""

import json
import os
import sys

LANGUAGES = ["en", "ru", "uz"]
CPP_KEYWORDS = {"delete", "default", "new", "private", "public", "protected", "return", "switch",
                "case", "class", "const", "do", "double", "else", "enum", "explicit", "export",
                "float", "for", "friend", "goto", "if", "inline", "int", "long", "namespace",
                "operator", "register", "short", "signed", "sizeof", "static", "struct",
                "template", "this", "throw", "try", "typedef", "typename", "union", "unsigned",
                "using", "virtual", "void", "volatile", "while", "and", "or", "not", "xor",
                "bool", "char", "auto", "break", "continue", "extern", "false", "true", "catch",
                "signals", "slots", "emit", "foreach", "forever"}


class CatalogueError(Exception):
    pass


def load_unique(path):
    """A JSON object whose keys must be unique."""

    def pairs(items):
        seen = {}
        for key, value in items:
            if key in seen:
                raise CatalogueError(f"{os.path.basename(path)}: key '{key}' appears twice")
            seen[key] = value
        return seen

    with open(path, encoding="utf-8") as f:
        return json.load(f, object_pairs_hook=pairs)


# --- A small parser for the ICU MessageFormat subset the catalogue uses. ---------------------
# Node kinds: ("text", str), ("hash",), ("arg", name, type, style), ("plural", name, [(sel, nodes)])


def parse_pattern(pattern, key):
    nodes, pos = _parse_message(pattern, 0, key, in_plural=False)
    if pos != len(pattern):
        raise CatalogueError(f"{key}: unbalanced '}}' in pattern")
    return nodes


def _parse_message(p, pos, key, in_plural):
    nodes = []
    text = []
    while pos < len(p):
        c = p[pos]
        if c == "'":
            if pos + 1 < len(p) and p[pos + 1] == "'":
                text.append("'")
                pos += 2
                continue
            if pos + 1 < len(p) and p[pos + 1] in "{}#|":
                raise CatalogueError(f"{key}: quote the apostrophe before '{p[pos + 1]}' as ''")
            text.append("'")
            pos += 1
        elif c == "{":
            if text:
                nodes.append(("text", "".join(text)))
                text = []
            node, pos = _parse_argument(p, pos + 1, key)
            nodes.append(node)
        elif c == "}":
            break
        elif c == "#" and in_plural:
            if text:
                nodes.append(("text", "".join(text)))
                text = []
            nodes.append(("hash",))
            pos += 1
        else:
            text.append(c)
            pos += 1
    if text:
        nodes.append(("text", "".join(text)))
    return nodes, pos


def _parse_argument(p, pos, key):
    # Name and type run up to the first ',' or '}'.
    end = pos
    start = pos
    while end < len(p) and p[end] not in ",}":
        end += 1
    if end >= len(p):
        raise CatalogueError(f"{key}: unterminated argument")
    name = p[start:end].strip()
    if not name.isidentifier():
        raise CatalogueError(f"{key}: bad argument name '{name}'")
    if p[end] == "}":
        return ("arg", name, None, None), end + 1
    end += 1
    start = end
    while end < len(p) and p[end] not in ",}":
        end += 1
    kind = p[start:end].strip()
    if kind == "plural":
        if end >= len(p) or p[end] != ",":
            raise CatalogueError(f"{key}: plural without forms")
        pos = end + 1
        forms = []
        while True:
            while pos < len(p) and p[pos].isspace():
                pos += 1
            if pos < len(p) and p[pos] == "}":
                return ("plural", name, forms), pos + 1
            sel_start = pos
            while pos < len(p) and not p[pos].isspace() and p[pos] != "{":
                pos += 1
            selector = p[sel_start:pos]
            while pos < len(p) and p[pos].isspace():
                pos += 1
            if pos >= len(p) or p[pos] != "{" or not selector:
                raise CatalogueError(f"{key}: malformed plural form")
            body, pos = _parse_message(p, pos + 1, key, in_plural=True)
            if pos >= len(p) or p[pos] != "}":
                raise CatalogueError(f"{key}: unterminated plural form")
            pos += 1
            forms.append((selector, body))
    # "{name, number}" or "{name, number, style}": keep the style text as written.
    style = None
    if end < len(p) and p[end] == ",":
        start = end + 1
        while end < len(p) and p[end] != "}":
            end += 1
        style = p[start:end].strip()
    if end >= len(p):
        raise CatalogueError(f"{key}: unterminated argument")
    return ("arg", name, kind, style), end + 1


def argument_names(nodes, found=None):
    found = set() if found is None else found
    for node in nodes:
        if node[0] in ("arg", "plural"):
            found.add(node[1])
        if node[0] == "plural":
            if not any(sel == "other" for sel, _ in node[2]):
                raise CatalogueError(f"plural of '{node[1]}' lacks the 'other' form")
            for _, body in node[2]:
                argument_names(body, found)
    return found


def _quote_text(text, in_plural):
    out = text.replace("'", "''")
    # Braces never appear in catalogue texts; a '#' outside a plural is literal already.
    if in_plural:
        out = out.replace("#", "'#'")
    return out


def emit_icu(nodes, int_args, plural_arg=None):
    out = []
    for node in nodes:
        kind = node[0]
        if kind == "text":
            out.append(_quote_text(node[1], plural_arg is not None))
        elif kind == "hash":
            out.append("{%s, number, ::group-off}" % plural_arg)
        elif kind == "arg":
            _, name, typ, style = node
            if typ is None and name in int_args:
                out.append("{%s, number, ::group-off}" % name)
            elif typ is None:
                out.append("{%s}" % name)
            else:
                out.append("{%s, %s%s}" % (name, typ, ", " + style if style else ""))
        elif kind == "plural":
            _, name, forms = node
            selectors = [sel for sel, _ in forms]
            parts = []
            if "=1" not in selectors:
                for sel, body in forms:
                    if sel == "one":
                        parts.append("=1 {%s}" % emit_icu(body, int_args, name))
            for sel, body in forms:
                parts.append("%s {%s}" % (sel, emit_icu(body, int_args, name)))
            out.append("{%s, plural, %s}" % (name, " ".join(parts)))
    return "".join(out)


def cpp_string(text):
    """A UTF-16 C++ literal (u"...") that holds the text exactly."""
    out = []
    for ch in text:
        code = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif 0x20 <= code < 0x7F:
            out.append(ch)
        elif code <= 0xFFFF:
            out.append("\\u%04X" % code)
        else:
            out.append("\\U%08X" % code)
    return 'u"' + "".join(out) + '"'


def member_name(key):
    return key + "_" if key in CPP_KEYWORDS else key


def build(folder):
    tables = {lang: load_unique(os.path.join(folder, lang + ".json")) for lang in LANGUAGES}
    declared = load_unique(os.path.join(folder, "arguments.json"))
    keys = list(tables["en"].keys())
    errors = []
    for lang in LANGUAGES[1:]:
        missing = [k for k in keys if k not in tables[lang]]
        extra = [k for k in tables[lang] if k not in tables["en"]]
        if missing:
            errors.append(f"{lang}.json lacks {', '.join(missing)}")
        if extra:
            errors.append(f"{lang}.json holds keys English lacks: {', '.join(extra)}")
    for key in declared:
        if key not in tables["en"]:
            errors.append(f"arguments.json declares '{key}', which no table holds")
    arguments = {}
    for key, spec in declared.items():
        args = []
        for item in spec:
            name, _, typ = item.partition(":")
            if typ not in ("", "int", "cause"):
                errors.append(f"arguments.json: '{key}' gives '{name}' the unknown type '{typ}'")
            args.append((name, typ or "text"))
        arguments[key] = args
    compiled = {lang: {} for lang in LANGUAGES}
    for lang in LANGUAGES:
        for key, text in tables[lang].items():
            if not isinstance(text, str):
                errors.append(f"{lang}.json: '{key}' is not a text")
                continue
            if any(c in text for c in "\n\r\t"):
                errors.append(f"{lang}.json: '{key}' holds a line break or tab")
            if key not in arguments:
                if "{" in text or "}" in text:
                    errors.append(f"{lang}.json: constant '{key}' holds a placeholder")
                compiled[lang][key] = (text, None)
                continue
            try:
                nodes = parse_pattern(text, key)
                names = argument_names(nodes)
            except CatalogueError as e:
                errors.append(f"{lang}.json: {e}")
                continue
            wanted = {name for name, _ in arguments[key]}
            if names != wanted:
                errors.append(f"{lang}.json: '{key}' uses {sorted(names)}, declared {sorted(wanted)}")
                continue
            ints = {name for name, typ in arguments[key] if typ == "int"}
            compiled[lang][key] = (text, emit_icu(nodes, ints))
    if errors:
        raise CatalogueError("\n".join(errors))
    return keys, arguments, compiled


def write_if_changed(path, content):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


def generate(keys, arguments, compiled, out):
    header = ["// Generated from src/generated/messages/*.json by generate_messages.py. Do not edit.",
              "#pragma once", "", "#include <QLocale>", "#include <QObject>", "#include <QString>",
              "#include <QStringList>", "#include <type_traits>", "", "#include \"core/l10n/argument_text.h\"",
              "", "namespace kelvu {", "",
              "// Every user-facing message by key, in the current language. Accessors are",
              "// interchangeable: all of them answer in the language of the last load().",
              "class S {", " public:", "  S() = default;", "",
              "  // The accessor of the last load(); throws std::logic_error before the first load.",
              "  static const S& current();",
              "  // Makes the locale current (\"en\", \"ru_RU\", \"uz\", ...): a name without a table",
              "  // still becomes current, and every message then answers in English.",
              "  static const S& load(const QString& localeName);",
              "  static const S& load(const QLocale& locale);",
              "  static bool isSupported(const QLocale& locale);",
              "  static QStringList supportedLocales();",
              "  // The message of a key by its name (a constant message); the empty text for an",
              "  // unknown key or an argument message.",
              "  static QString text(const QString& key);",
              "  static QStringList keys();",
              "  // A technical cause (a database's own error text) in the words of the current",
              "  // language when it is a known one; any other as it came.",
              "  static QString causeInWords(const QString& cause);",
              ""]
    source = ["// Generated from src/generated/messages/*.json by generate_messages.py. Do not edit.",
              "#include \"generated/messages.h\"", "", "#include \"core/l10n/message_lookup.h\"",
              "#include \"generated/messages_qml.h\"", "",
              "namespace kelvu {", ""]
    qml_props = []
    qml_methods = []
    qml_functions = []
    dispatch = []
    for key in keys:
        name = member_name(key)
        if key not in arguments:
            header.append(f"  QString {name}() const;")
            source.append(f"QString S::{name}() const {{ return l10n::lookupMessage(u\"{key}\", "
                          f"{cpp_string(compiled['en'][key][0])}); }}")
            qml_props.append(f"  Q_PROPERTY(QString {name} READ {name} NOTIFY languageChanged)")
            qml_methods.append(f"  QString {name}() const {{ return S().{name}(); }}")
            continue
        args = arguments[key]
        params = ", ".join(("int " if typ == "int" else "const QString& ") + an for an, typ in args)
        header.append(f"  QString {name}({params}) const;")
        text_args = [an for an, typ in args if typ in ("text", "cause")]
        if len(args) == 1 and text_args:
            # Any value with a text form (an error, a number) may stand for a text argument.
            header.append("  template <typename T>")
            header.append("    requires(!std::is_convertible_v<const T&, QString>)")
            header.append(f"  QString {name}(const T& {args[0][0]}) const {{ return {name}("
                          f"::kelvu::l10n::argumentText({args[0][0]})); }}")
        def value(an, typ):
            if typ == "int":
                return f"static_cast<qint64>({an})"
            return f"causeInWords({an})" if typ == "cause" else an
        lookup_args = ", ".join(f"l10n::MessageArg{{u\"{an}\", {value(an, typ)}}}" for an, typ in args)
        source.append(f"QString S::{name}({params}) const {{")
        source.append(f"  return l10n::lookupMessage(u\"{key}\", {cpp_string(compiled['en'][key][1])}, "
                      f"{{{lookup_args}}});")
        source.append("}")
        # QML reaches argument messages through functions of the generated singleton file, which
        # read `localeName` so that their bindings follow a change of language.
        qml_params = ", ".join(an for an, _ in args)
        qml_functions.append(f"    function {name}({qml_params}) {{ return argumentMessage(\"{key}\", "
                             f"[{qml_params}], localeName) }}")
        conversions = ", ".join(
            f"args.value({i}).toInt()" if typ == "int" else f"args.value({i}).toString()"
            for i, (an, typ) in enumerate(args))
        dispatch.append(f"  if (key == u\"{key}\") return S().{name}({conversions});")
    header += ["};", "", "}  // namespace kelvu", ""]
    source += ["", "QString SQml::argumentMessage(const QString& key, const QVariantList& args,",
               "                              const QString&) const {"]
    source += dispatch
    source += ["  return {};", "}"]
    # Tables: key, text, and for argument messages the ICU pattern.
    table_source = ["// Generated from src/generated/messages/*.json by generate_messages.py. Do not edit.",
                    "#include \"core/l10n/message_lookup.h\"", "", "namespace kelvu::l10n {", ""]
    for lang in ["en", "ru", "uz"]:
        table_source.append(f"static const MessageEntry k{lang.capitalize()}[] = {{")
        for key in keys:
            text, icu = compiled[lang][key]
            value = cpp_string(icu if icu is not None else text)
            table_source.append(f"    {{u\"{key}\", {value}, {'true' if icu is not None else 'false'}}},")
        table_source.append("};")
    table_source += ["", "std::span<const MessageEntry> builtInTable(QStringView name) {",
                     "  if (name == u\"en\") return kEn;", "  if (name == u\"ru\") return kRu;",
                     "  if (name == u\"uz\") return kUz;", "  return {};", "}", "",
                     "}  // namespace kelvu::l10n", ""]
    source += ["", "}  // namespace kelvu", ""]
    qml_header = ["// Generated from src/generated/messages/*.json by generate_messages.py. Do not edit.",
                  "#pragma once", "", "#include <QObject>", "#include <QVariantList>", "",
                  "#include \"generated/messages.h\"", "",
                  "namespace kelvu {", "",
                  "// The base of the QML singleton S (\"Kelvu.Messages\"): a property per constant",
                  "// message; the singleton file adds a function per argument message.",
                  "class SQml : public QObject {", "  Q_OBJECT",
                  "  Q_PROPERTY(QString localeName READ localeName NOTIFY languageChanged)"]
    qml_header += qml_props
    qml_header += [" public:", "  explicit SQml(QObject* parent = nullptr);",
                   "  QString localeName() const;",
                   "  // Makes the locale current for the whole process (as S::load).",
                   "  Q_INVOKABLE void load(const QString& localeName);",
                   "  Q_INVOKABLE QString messageText(const QString& key) const { return S::text(key); }",
                   "  // The argument message of a key with its arguments in order; the last parameter",
                   "  // only lets a binding depend on the language.",
                   "  Q_INVOKABLE QString argumentMessage(const QString& key, const QVariantList& args,",
                   "                                      const QString& localeName) const;"]
    qml_header += qml_methods
    qml_header += [" signals:", "  void languageChanged();", "};", "",
                   "// Registers SQml as the QML singleton S (import Kelvu.Messages). Call once before",
                   "// loading QML.", "void registerMessagesForQml();", "", "}  // namespace kelvu", ""]
    os.makedirs(out, exist_ok=True)
    write_if_changed(os.path.join(out, "messages.h"), "\n".join(header))
    write_if_changed(os.path.join(out, "messages.cpp"), "\n".join(source))
    write_if_changed(os.path.join(out, "message_tables.cpp"), "\n".join(table_source))
    write_if_changed(os.path.join(out, "messages_qml.h"), "\n".join(qml_header))
    qml_file = ["// Generated from src/generated/messages/*.json by generate_messages.py. Do not edit.",
                "pragma Singleton", "import QtQml", "import Kelvu.Messages.Native", "", "MessagesBase {"]
    qml_file += ["    // The constant message of a key by its name.",
                 "    function text(key) { return localeName, messageText(key) }"]
    qml_file += qml_functions
    qml_file += ["}", ""]
    write_if_changed(os.path.join(out, "S.qml"), "\n".join(qml_file))


def main():
    if len(sys.argv) != 3:
        print("usage: generate_messages.py <catalogue folder> <output folder>", file=sys.stderr)
        return 2
    try:
        keys, arguments, compiled = build(sys.argv[1])
    except CatalogueError as e:
        print("message catalogue: " + str(e).replace("\n", "\nmessage catalogue: "), file=sys.stderr)
        return 1
    generate(keys, arguments, compiled, sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
