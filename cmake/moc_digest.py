#!/usr/bin/env python3
"""Writes a digest of the toolkit's headers for moc: a tree of the same files at the same paths
below <out>, each holding only what moc takes from it.

usage: moc_digest.py <out> <stamp> <toolkit folder>... -- <compiler> <arguments>...

moc reads every header a header includes, and the toolkit's took nearly all of its time
(~1 MB of text per run, for a few dozen lines of output). What moc takes from an included
file: its #includes, its macros, the names of its classes declared with Q_OBJECT or Q_GADGET
(a property or argument that points to one is registered), its namespaces with Q_NAMESPACE,
and its Q_DECLARE_METATYPE, Q_DECLARE_INTERFACE and Q_MOC_INCLUDE lines. The compiler
preprocesses the toolkit's headers once, as moc sees them (Q_MOC_RUN), with their
#includes and macros in place (-dI -dD); each file of the tree keeps those of its own, in order,
and the classes and lines above with the namespaces around them. moc, given the tree's
folders instead of the toolkit's (the wrapper cmake/MocDigest.cmake writes), reaches the same files through the
same #includes and writes the same output.
"""
import os
import re
import subprocess
import sys

TOKEN = re.compile(r'''
    (?:u8|u|U|L)?R"\((?:.|\n)*?\)"
  | (?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"
  | (?:u8|u|U|L)?'(?:\\.|[^'\\\n])*'
  | [A-Za-z_]\w*
  | \.?\d(?:[\w.]|[eEpP][+-]|')*
  | ::|->|\.\.\.|[^\s\w]
''', re.VERBOSE)

# Lines moc keeps wherever they stand.
CALLS = ('Q_DECLARE_METATYPE', 'Q_DECLARE_INTERFACE', 'Q_MOC_INCLUDE')
# What makes a class known to moc.
MARKS = ('Q_OBJECT', 'Q_GADGET', 'Q_GADGET_EXPORT')
NAMESPACE_MARKS = ('Q_NAMESPACE', 'Q_NAMESPACE_EXPORT')
INCLUDE_NOTE = ' /* clang -E -dI */'
LINEMARKER = re.compile(r'# (\d+) "((?:\\.|[^"\\])*)"((?: \d)*)$')


def read_preprocessed(text, roots):
    """Splits the compiler's output into the files' own entries.

    Returns the files' entries [(seq, kind, line)] (their #includes and macros) and the
    tokens [(seq, file, token)] of the code."""
    entries = {}
    tokens = []
    stack = []
    seq = 0
    code = []

    def flush():
        nonlocal seq
        # Other files' code (the standard library's) is balanced within each file: it
        # leaves the toolkit's scopes as they were.
        if code and stack and ours(stack[-1]):
            for t in TOKEN.findall('\n'.join(code)):
                tokens.append((seq, stack[-1], t))
                seq += 1
        code.clear()

    known = {}

    def ours(path):
        if path not in known:
            known[path] = any(path.startswith(r) for r in roots)
        return known[path]

    for line in text.split('\n'):
        if line.startswith('#'):
            m = LINEMARKER.match(line)
            if m:
                flush()
                path = os.path.normpath(m.group(2)) if not m.group(2).startswith('<') else m.group(2)
                flags = m.group(3).split()
                if '1' in flags:
                    stack.append(path)
                    entries.setdefault(path, [])
                elif '2' in flags:
                    while stack and stack[-1] != path:
                        stack.pop()
                else:
                    if stack:
                        stack[-1] = path
                    else:
                        stack.append(path)
                    entries.setdefault(path, [])
                continue
            if line.startswith('#include') and line.endswith(INCLUDE_NOTE):
                # As written: moc finds the file the same way, below the digest's folders.
                flush()
                if stack and ours(stack[-1]):
                    entries[stack[-1]].append((seq, 'macro', line[:-len(INCLUDE_NOTE)]))
                    seq += 1
                continue
            if line.startswith('#define') or line.startswith('#undef'):
                flush()
                if stack and ours(stack[-1]):
                    entries[stack[-1]].append((seq, 'macro', line))
                    seq += 1
                continue
            if line.startswith('#pragma') or line.startswith('#ident'):
                flush()
                continue
        code.append(line)
    flush()
    return {f: e for f, e in entries.items() if ours(f)}, tokens


def join(words):
    """The tokens as moc reads them back: spaced only where two words would run together
    (moc takes the text of Q_MOC_INCLUDE's argument as it stands)."""
    out = ''
    for w in words:
        if out and (out[-1].isalnum() or out[-1] == '_') and (w[0].isalnum() or w[0] == '_'):
            out += ' '
        out += w
    return out


def matching(toks, i, open_, close):
    depth = 0
    for j in range(i, len(toks)):
        t = toks[j][2]
        if t == open_:
            depth += 1
        elif t == close:
            depth -= 1
            if depth == 0:
                return j
    return len(toks) - 1


def is_class_head(stmt):
    k = 0
    if stmt[:1] == ['template']:
        depth = 0
        for k in range(1, len(stmt)):
            if stmt[k] == '<':
                depth += 1
            elif stmt[k] == '>':
                depth -= 1
                if depth == 0:
                    break
        k += 1
    return k < len(stmt) and stmt[k] in ('class', 'struct') and '(' not in [
        t for t in stmt[k:] if t != '__attribute__'][:1] and '=' not in stmt[k:]


def extract(tokens):
    """Yields (seq, file, line) for every class, namespace and line moc keeps."""
    scopes = []   # the open namespaces and linkage blocks, as written

    def wrap(text):
        return ' '.join([s + ' {' for s in scopes] + [text] + ['}'] * len(scopes))

    i = 0
    start = 0
    n = len(tokens)
    while i < n:
        seq, path, t = tokens[i]
        if t in CALLS and i + 1 < n and tokens[i + 1][2] == '(':
            j = matching(tokens, i + 1, '(', ')')
            yield seq, path, wrap(join(x[2] for x in tokens[i:j + 1]))
            i = j + 1
            continue
        if t in NAMESPACE_MARKS:
            j = i
            if i + 1 < n and tokens[i + 1][2] == '(':
                j = matching(tokens, i + 1, '(', ')')
            yield seq, path, wrap(join(x[2] for x in tokens[i:j + 1]))
            i = j + 1
            start = i
            continue
        if t == ';':
            i += 1
            start = i
            continue
        if t == '}':
            if scopes:
                scopes.pop()
            i += 1
            start = i
            continue
        if t == '{':
            stmt = [x[2] for x in tokens[start:i]]
            if stmt[:1] == ['namespace'] or stmt[:2] == ['inline', 'namespace'] or (
                    stmt[:1] == ['extern'] and len(stmt) == 2 and stmt[1].startswith('"')):
                scopes.append(' '.join(stmt))
                i += 1
                start = i
                continue
            j = matching(tokens, i, '{', '}')
            body = [x[2] for x in tokens[i + 1:j]]
            if is_class_head(stmt):
                kept = []
                for m in MARKS:
                    if m in body:
                        k = body.index(m)
                        e = k
                        if k + 1 < len(body) and body[k + 1] == '(':
                            depth = 0
                            for e in range(k + 1, len(body)):
                                depth += {'(': 1, ')': -1}.get(body[e], 0)
                                if depth == 0:
                                    break
                        kept.append(join(body[k:e + 1]))
                k = 0
                while k < len(body):
                    if body[k] == 'Q_MOC_INCLUDE' and k + 1 < len(body) and body[k + 1] == '(':
                        e = body.index(')', k)
                        kept.append(join(body[k:e + 1]))
                        k = e
                    k += 1
                if kept:
                    head = tokens[start]
                    yield head[0], head[1], wrap(join(stmt) + ' { ' + ' '.join(kept) + ' };')
            else:
                # A function body or an initializer: macros put metatype lines in some.
                k = i + 1
                while k < j:
                    if tokens[k][2] in CALLS and tokens[k + 1][2] == '(':
                        e = matching(tokens, k + 1, '(', ')')
                        yield tokens[k][0], tokens[k][1], wrap(
                            join(x[2] for x in tokens[k:e + 1]))
                        k = e
                    k += 1
            i = j + 1
            start = i
            continue
        i += 1


def write_if_changed(path, text):
    try:
        with open(path) as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(text)


def main():
    sep = sys.argv.index('--')
    out, stamp = sys.argv[1:3]
    roots = [os.path.normpath(r) + '/' for r in sys.argv[3:sep]]
    compiler = sys.argv[sep + 1:]
    umbrella = os.path.join(out, 'moc_digest_umbrella.h')
    headers = []
    for root in roots:
        module = os.path.basename(root.rstrip('/'))
        # A module's header of all its headers: the digest holds every public header.
        if os.path.isfile(os.path.join(root, module)):
            headers.append('#include <%s/%s>' % (module, module))
    write_if_changed(umbrella, '\n'.join(headers) + '\n')
    run = subprocess.run(compiler + ['-E', '-dD', '-dI', '-DQ_MOC_RUN', '-x', 'c++', umbrella,
                                     '-MD', '-MF', stamp + '.d', '-MT', stamp],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(run.stderr)
    pre = run.stdout
    entries, tokens = read_preprocessed(pre, roots)
    for seq, path, line in extract(tokens):
        if path in entries:
            entries[path].append((seq, 'code', line))
    for path, items in entries.items():
        items.sort()
        write_if_changed(out + path, '\n'.join(value for _, _, value in items) + '\n')
    # The headers named like their classes only include another: <QObject> is
    # '#include "qobject.h"'. The compiler reached few of them.
    forward = re.compile(r'(\s*(#include "[^"]*"|//[^\n]*))*\s*$')
    for root in roots:
        for name in os.listdir(root):
            path = os.path.join(root, name)
            if path in entries or not os.path.isfile(path):
                continue
            with open(path, errors='replace') as f:
                text = f.read()
            if forward.fullmatch(text):
                write_if_changed(out + path, text)
    with open(stamp, 'w') as f:
        f.write('')


if __name__ == '__main__':
    main()
