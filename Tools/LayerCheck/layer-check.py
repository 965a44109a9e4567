#!/usr/bin/env python3
"""The engine's units depend one way: each file under Runtime/ includes only files of its own unit and of
units below it.

The order of the units, lowest first, is the numbered list of Runtime/README.md. A unit is a folder under
Runtime/; a sub-unit is a folder inside one ("Shaders/Prismal") and owns its files, the longest listed
prefix wins. Every include line of every source file under Runtime/ is resolved as the compiler does (a
quoted one beside the including file first, then against the source tree), so "../Serialize/X.h" counts
where it lands.

The check prints the unit graph lowest first and fails (status 1), naming the pair, on
  - an upward include (a file including a file of a unit listed after its own) not on the pending list,
  - a pending line that no longer occurs as an upward include (the list only shrinks),
  - a folder under Runtime/ that is in no unit of the order.
The pending list (Tools/LayerCheck/pending-upward.txt) holds the upward includes still left, one
"Runtime/X/a.cpp -> Runtime/Y/b.h" a line, sorted; --write-pending rewrites it from the tree.

With --objects BUILD the check reads the calls instead: each object file a build compiled from a source
under Runtime/ (BUILD/<folder>/CMakeFiles/<target>.dir/<file>.o), the functions and data it refers to and
the object that defines each (nm). A reference to a definition in a higher unit's object fails, naming the
pair and the symbol, unless its line "Runtime/X/a.cpp -> Runtime/Y/b.cpp: symbol" is on the calls' pending
list (Tools/LayerCheck/pending-upward-calls.txt, same rules; a line whose object the build has not compiled
is not judged). The global allocation operators are the language's and are left out.

  layer-check.py [--root TREE] [--order README] [--pending LIST] [--objects BUILD] [--write-pending]
                 [--upward] [--quiet]
Without --order the tree's Runtime/README.md is read, or this script's own tree's when TREE has none; a tree
without a pending list has none pending.
"""
import argparse
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.c', '.cc', '.cpp', '.inc', '.inl', '.mm', '.y', '.l')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
UNIT_LINE = re.compile(r'^\s*(\d+)\.\s+`?([A-Za-z0-9_]+(?:/[A-Za-z0-9_]+)*)`?\s*(?::|$|\s)')
PENDING_HEADER = """\
# The upward includes still left: a file of a lower unit including a file of a higher one, by the order of
# Runtime/README.md. Tools/LayerCheck/layer-check.py fails on an upward include missing here and on a line
# here that no longer occurs; the list only shrinks. Written by layer-check.py --write-pending.
"""


CALLS_PENDING_HEADER = """\
# The upward calls still left: an object of a lower unit referring to a function or datum that an object of
# a higher unit defines, by the order of Runtime/README.md. Tools/LayerCheck/layer-check.py --objects fails
# on an upward call missing here and on a line here that no longer occurs; the list only shrinks. Written
# by layer-check.py --objects BUILD --write-pending.
"""
NM_UNDEFINED = re.compile(r'^\s+U (.+)$')
NM_DEFINED = re.compile(r'^[0-9a-fA-F]+ [TDBR] (.+)$')


class OrderError(Exception):
    pass


def read_order(path):
    """The units of the README's numbered list, lowest first."""
    units = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            m = UNIT_LINE.match(line)
            if not m:
                continue
            if int(m.group(1)) != len(units) + 1:
                raise OrderError(f'{path}:{number}: unit {m.group(2)} is numbered {m.group(1)}, '
                                 f'expected {len(units) + 1}')
            if m.group(2) in units:
                raise OrderError(f'{path}:{number}: unit {m.group(2)} is listed twice')
            units.append(m.group(2))
    if not units:
        raise OrderError(f'{path}: no numbered unit lines ("1. Core: ...")')
    return units


def unit_of(rel, position):
    """The listed unit a path "Runtime/..." belongs to (longest prefix), or None."""
    parts = rel.split('/')[1:-1]
    for n in range(len(parts), 0, -1):
        name = '/'.join(parts[:n])
        if name in position:
            return name
    return None


def resolve(root, including, bracket, spelled):
    """Where an include lands, relative to root, or None when it lands outside Runtime/."""
    folder = os.path.dirname(including)
    candidates = []
    if bracket == '"':
        candidates.append(os.path.join(folder, spelled))
    candidates.append(spelled)
    chosen = None
    for c in candidates:
        c = os.path.normpath(c)
        if os.path.isfile(os.path.join(root, c)):
            chosen = c
            break
    if chosen is None:
        # Not in the tree (generated, or a system header): where the spelling points.
        if spelled.startswith('Runtime/'):
            chosen = os.path.normpath(spelled)
        elif bracket == '"' and spelled.startswith('.'):
            chosen = os.path.normpath(candidates[0])
        else:
            return None
    chosen = chosen.replace(os.sep, '/')
    if not chosen.startswith('Runtime/'):
        return None
    return chosen


def scan(root):
    """Every include of a source file under Runtime/ that lands in Runtime/: (including, included) pairs."""
    pairs = set()
    for folder, dirs, files in os.walk(os.path.join(root, 'Runtime')):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            including = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/')
            with open(os.path.join(root, including), encoding='utf-8', errors='replace') as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if m:
                        included = resolve(root, including, m.group(1), m.group(2).strip())
                        if included and included != including:
                            pairs.add((including, included))
    return pairs


def unplaced_folders(root, position):
    """Folders under Runtime/ holding sources that no unit of the order owns."""
    found = set()
    for folder, dirs, files in os.walk(os.path.join(root, 'Runtime')):
        if any(f.endswith(SOURCE_SUFFIXES) for f in files):
            rel = os.path.relpath(folder, root).replace(os.sep, '/')
            if unit_of(rel + '/x', position) is None:
                found.add(rel + '/')
    return sorted(found)


def read_pending(path):
    if not os.path.isfile(path):
        return []
    lines = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith('#'):
                lines.append(re.sub(r'\s*->\s*', ' -> ', line))
    return lines


def circles(units, edges):
    """The strongly connected sets of more than one unit, each lowest first."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(u):
        index[u] = low[u] = counter[0]
        counter[0] += 1
        stack.append(u)
        on_stack.add(u)
        for v in sorted(edges.get(u, ())):
            if v not in index:
                visit(v)
                low[u] = min(low[u], low[v])
            elif v in on_stack:
                low[u] = min(low[u], index[v])
        if low[u] == index[u]:
            group = []
            while True:
                v = stack.pop()
                on_stack.discard(v)
                group.append(v)
                if v == u:
                    break
            if len(group) > 1:
                found.append(group)

    sys.setrecursionlimit(max(1000, 4 * len(units)))
    for u in units:
        if u not in index:
            visit(u)
    order = {u: i for i, u in enumerate(units)}
    return sorted((sorted(g, key=order.get) for g in found), key=lambda g: order[g[0]])


def object_sources(root, build):
    """(object file, "Runtime/..." source) for each object the build compiled from a source of the tree."""
    found = []
    for folder, dirs, files in os.walk(build):
        dirs.sort()
        parts = os.path.relpath(folder, build).split(os.sep)
        if 'CMakeFiles' not in parts:
            continue
        at = parts.index('CMakeFiles')
        if len(parts) <= at + 1 or not parts[at + 1].endswith('.dir'):
            continue
        for name in sorted(files):
            if not name.endswith('.o'):
                continue
            inner = [('..' if p == '__' else p) for p in parts[at + 2:]] + [name[:-2]]
            source = os.path.normpath(os.path.join(*(parts[:at] + inner)))
            if source.startswith('Runtime' + os.sep) and os.path.isfile(os.path.join(root, source)):
                found.append((os.path.join(folder, name), source.replace(os.sep, '/')))
    return found


def read_symbols(objects):
    """Per object file: (referred symbols, defined symbols), demangled."""
    result = {path: (set(), set()) for path in objects}
    for start in range(0, len(objects), 200):
        batch = objects[start:start + 200]
        run = subprocess.run(['nm', '-C', '-A'] + batch, capture_output=True, text=True)
        if run.returncode != 0 and not run.stdout:
            raise OSError(f'nm failed: {run.stderr.strip()}')
        for line in run.stdout.splitlines():
            path, sep, rest = line.partition(': ')
            if not sep:
                path, sep, rest = line.partition(':')
            if path not in result:
                continue
            m = NM_UNDEFINED.match(rest)
            if m:
                result[path][0].add(m.group(1))
                continue
            m = NM_DEFINED.match(rest)
            if m:
                result[path][1].add(m.group(1))
    return result


def upward_calls(root, build, position):
    """"a.cpp -> b.cpp: symbol" for each upward reference, by (unit, unit); the sources compiled."""
    sources = object_sources(root, build)
    symbols = read_symbols([o for o, _ in sources])
    definers = {}
    for obj, source in sources:
        for name in symbols[obj][1]:
            definers.setdefault(name, set()).add(source)
    upward, compiled = {}, set()
    for obj, source in sources:
        compiled.add(source)
        unit = unit_of(source, position)
        if unit is None:
            continue
        for name in symbols[obj][0]:
            if name.startswith('operator new') or name.startswith('operator delete'):
                continue
            for target in definers.get(name, ()):
                other = unit_of(target, position)
                if other is not None and position[other] > position[unit]:
                    upward.setdefault((unit, other), set()).add(f'{source} -> {target}: {name}')
    return upward, compiled


def check_calls(root, build, units, position, pending_path, write, show):
    upward, compiled = upward_calls(root, build, position)
    if not compiled:
        print(f'layer-check: {build} holds no object compiled from {root}/Runtime', file=sys.stderr)
        return 2
    found = sorted(line for lines in upward.values() for line in lines)
    if write:
        with open(pending_path, 'w', encoding='utf-8') as f:
            f.write(CALLS_PENDING_HEADER)
            for line in found:
                f.write(line + '\n')
        print(f'layer-check: wrote {len(found)} upward calls to {pending_path}')
    pending = read_pending(pending_path)
    pending_set, found_set = set(pending), set(found)
    print(f'{len(compiled)} objects of {len(units)} units, {len(upward)} upward unit edges by calls '
          f'({len(found)} references, {len(found_set & pending_set)} of them pending)')
    failed = False
    for (u, v), lines in sorted(upward.items(), key=lambda e: (position[e[0][0]], position[e[0][1]])):
        if show:
            print(f'upward {u} -> {v}: {len(lines)}')
        for line in sorted(lines):
            if show:
                print(f'    {line}' + ('' if line in pending_set else '   (not pending)'))
            if line not in pending_set:
                print(f'error: upward call ({u} -> {v}): {line}')
                failed = True
    for line in sorted(pending_set - found_set):
        if line.split(' -> ', 1)[0] in compiled:
            print(f'error: pending line no longer occurs as an upward call (remove it): {line}')
            failed = True
    if pending != sorted(pending_set):
        print(f'error: {pending_path} is not sorted or holds a line twice (--write-pending rewrites it)')
        failed = True
    if failed:
        print('layer-check: failed. A unit may call only its own unit and the units before it; a lower unit '
              'needing a higher one declares an interface the higher one installs.')
    return 1 if failed else 0


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description='Fails when a file of a lower engine unit includes a file '
                                     'of a higher one, naming the pair; prints the unit graph lowest first.')
    parser.add_argument('--root', default=os.path.normpath(os.path.join(here, '..', '..')),
                        help='the source tree (default: the tree holding this script)')
    parser.add_argument('--order', help='the README whose numbered list orders the units '
                        '(default: TREE/Runtime/README.md)')
    parser.add_argument('--pending', help='the pending list (default: TREE/Tools/LayerCheck/pending-upward.txt)')
    parser.add_argument('--objects', metavar='BUILD',
                        help='check the calls between the units in the objects of this build folder')
    parser.add_argument('--write-pending', action='store_true',
                        help='rewrite the pending list from the tree\'s upward includes (or calls)')
    parser.add_argument('--upward', action='store_true', help='also list every upward include, pending or not')
    parser.add_argument('--quiet', action='store_true', help='print no unit graph')
    args = parser.parse_args(argv)

    root = os.path.abspath(args.root)
    if not os.path.isdir(os.path.join(root, 'Runtime')):
        print(f'layer-check: no engine folder {os.path.join(root, "Runtime")}', file=sys.stderr)
        return 2
    order_path = args.order or os.path.join(root, 'Runtime', 'README.md')
    if not args.order and not os.path.isfile(order_path):
        order_path = os.path.normpath(os.path.join(here, '..', '..', 'Runtime', 'README.md'))
        print(f'layer-check: {root}/Runtime has no README.md; the order is read from {order_path}')
    pending_name = 'pending-upward-calls.txt' if args.objects else 'pending-upward.txt'
    pending_path = args.pending or os.path.join(root, 'Tools', 'LayerCheck', pending_name)
    try:
        units = read_order(order_path)
    except (OSError, OrderError) as e:
        print(f'layer-check: {e}', file=sys.stderr)
        return 2
    position = {u: i for i, u in enumerate(units)}
    if args.objects:
        try:
            return check_calls(root, os.path.abspath(args.objects), units, position, pending_path,
                               args.write_pending, args.upward)
        except OSError as e:
            print(f'layer-check: {e}', file=sys.stderr)
            return 2

    edges = {}        # unit -> units it includes
    upward = {}       # (unit, unit) -> ["a -> b", ...]
    for including, included in sorted(scan(root)):
        source, target = unit_of(including, position), unit_of(included, position)
        if source is None or target is None or source == target:
            continue
        edges.setdefault(source, set()).add(target)
        if position[target] > position[source]:
            upward.setdefault((source, target), []).append(f'{including} -> {included}')
    found = sorted(line for lines in upward.values() for line in lines)

    if args.write_pending:
        with open(pending_path, 'w', encoding='utf-8') as f:
            f.write(PENDING_HEADER)
            for line in found:
                f.write(line + '\n')
        print(f'layer-check: wrote {len(found)} upward includes to {pending_path}')

    pending = read_pending(pending_path)
    pending_set, found_set = set(pending), set(found)
    edge_count = sum(len(v) for v in edges.values())

    if not args.quiet:
        print('Unit graph, lowest first (each unit, then the units its files include; "^" marks an upward '
              'edge, with its include lines):')
        for u in units:
            names = []
            for v in sorted(edges.get(u, ()), key=position.get):
                lines = upward.get((u, v))
                names.append(f'{v} ^{len(lines)}' if lines else v)
            print(f'{position[u] + 1:4}. {u}' + (' -> ' + ', '.join(names) if names else ''))
    groups = circles(units, edges)
    print(f'{len(units)} units, {edge_count} unit edges, {len(upward)} upward unit edges '
          f'({len(found)} include lines, {len(found_set & pending_set)} of them pending), '
          f'{len(groups)} circles')
    for g in groups:
        print('  circle: ' + ', '.join(g))

    failed = False
    if args.upward:
        for (u, v), lines in sorted(upward.items(), key=lambda e: (position[e[0][0]], position[e[0][1]])):
            print(f'upward {u} -> {v}: {len(lines)}')
            for line in lines:
                print(f'    {line}' + ('' if line in pending_set else '   (not pending)'))
    for folder in unplaced_folders(root, position):
        print(f'error: {folder} is in no unit of {order_path}')
        failed = True
    for (u, v), lines in sorted(upward.items(), key=lambda e: (position[e[0][0]], position[e[0][1]])):
        for line in lines:
            if line not in pending_set:
                print(f'error: upward include ({u} -> {v}): {line}')
                failed = True
    for line in sorted(pending_set - found_set):
        print(f'error: pending line no longer occurs as an upward include (remove it): {line}')
        failed = True
    if pending != sorted(pending_set):
        print(f'error: {pending_path} is not sorted or holds a line twice (--write-pending rewrites it)')
        failed = True
    if failed:
        print(f'layer-check: failed. A file may include files of its own unit and of the units before it in '
              f'{order_path}; a lower unit needing a higher one declares an interface the higher one installs.')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
