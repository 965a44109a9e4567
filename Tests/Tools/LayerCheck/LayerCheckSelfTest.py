#!/usr/bin/env python3
"""Runs Tools/LayerCheck/layer-check.py over small trees written into a work folder and checks its verdicts:
an upward include fails naming the pair however it is spelled, the same tree without it passes, the pending
list excuses exactly its lines and fails on a stale one, sub-units and unplaced folders count. With
--objects, over objects compiled into a build folder laid out as CMake lays it out: an upward call fails
naming the pair and the symbol, the pending list excuses it, a stale line fails.
  LayerCheckSelfTest.py <layer-check.py> <work folder>
"""
import os
import shutil
import subprocess
import sys

README = """\
# Units
1. Core: the lowest things.
2. Allocator: memory.
3. Utilities: helpers.
4. Serialize/Transfer: transfer functions (a sub-unit below its folder).
5. Serialize: persistence.
"""

# A tree that follows the order: includes of lower units, a local header named like a higher unit's, a
# sub-unit included by its parent folder, and a commented-out upward include the compiler never sees.
BASE = {
    'Runtime/README.md': README,
    'Runtime/Core/Log.h': '#pragma once\n',
    'Runtime/Allocator/Memory.h': '#pragma once\n#include "Runtime/Core/Log.h"\n',
    'Runtime/Allocator/Log.h': '#pragma once\n',
    'Runtime/Allocator/Labels.cpp': '#include "Log.h"\n// #include "Runtime/Serialize/Persist.h"\n'
                                    '/* moved: #include "../Serialize/Persist.h" */\n',
    'Runtime/Utilities/Log.h': '#pragma once\n#include "../Allocator/Memory.h"\n#include <vector>\n',
    'Runtime/Serialize/Transfer/Transfer.h': '#pragma once\n#include "Runtime/Utilities/Log.h"\n',
    'Runtime/Serialize/Persist.h': '#pragma once\n#include "Transfer/Transfer.h"\n'
                                   '#include "Runtime/Allocator/Memory.h"\n',
    'Tools/LayerCheck/pending-upward.txt': '',
}

BAD = 'Runtime/Allocator/Bad.cpp -> Runtime/Serialize/Persist.h'


def pending(*lines):
    return {'Tools/LayerCheck/pending-upward.txt': '# header\n' + ''.join(l + '\n' for l in lines)}


# name, files added to BASE (None removes one), extra arguments, status, lines the output must hold, ones
# it must not.
CASES = [
    ('a tree that follows the order passes and prints its graph lowest first', {}, [], 0,
     ['   1. Core', '   2. Allocator -> Core', '   3. Utilities -> Allocator',
      '   4. Serialize/Transfer -> Utilities', '   5. Serialize -> Allocator, Serialize/Transfer',
      '0 upward unit edges', '0 circles'],
     ['error']),
    ('an Allocator file including a Serialize header fails naming the pair',
     {'Runtime/Allocator/Bad.cpp': '#include "Runtime/Serialize/Persist.h"\n'}, [], 1,
     ['error: upward include (Allocator -> Serialize): ' + BAD, '   2. Allocator -> Core, Serialize ^1',
      'circle: Allocator, Utilities, Serialize/Transfer, Serialize'], []),
    ('a relative include is resolved against the including file and caught',
     {'Runtime/Allocator/Rel.cpp': '#include "../Serialize/Persist.h"\n'}, [], 1,
     ['error: upward include (Allocator -> Serialize): Runtime/Allocator/Rel.cpp -> Runtime/Serialize/Persist.h'],
     []),
    ('bracketed and not-yet-written headers count where they point',
     {'Runtime/Core/Angle.h': '#include <Runtime/Allocator/Memory.h>\n',
      'Runtime/Core/Gen.h': '  #  include "Runtime/Utilities/Generated.h"\n'}, [], 1,
     ['error: upward include (Core -> Allocator): Runtime/Core/Angle.h -> Runtime/Allocator/Memory.h',
      'error: upward include (Core -> Utilities): Runtime/Core/Gen.h -> Runtime/Utilities/Generated.h'], []),
    ('a sub-unit including its own folder above it fails',
     {'Runtime/Serialize/Transfer/Up.cpp': '#include "../Persist.h"\n'}, [], 1,
     ['error: upward include (Serialize/Transfer -> Serialize): '
      'Runtime/Serialize/Transfer/Up.cpp -> Runtime/Serialize/Persist.h'], []),
    ('an upward include on the pending list passes',
     dict({'Runtime/Allocator/Bad.cpp': '#include "Runtime/Serialize/Persist.h"\n'}, **pending(BAD)), [], 0,
     ['1 upward unit edges (1 include lines, 1 of them pending)'], ['error']),
    ('a pending line that no longer occurs fails',
     pending(BAD), [], 1,
     ['error: pending line no longer occurs as an upward include (remove it): ' + BAD], []),
    ('a folder in no unit of the order fails',
     {'Runtime/Stray/Thing.h': '#pragma once\n'}, [], 1, ['error: Runtime/Stray/ is in no unit'], []),
    ('a misnumbered order is refused',
     {'Runtime/README.md': README.replace('3. Utilities', '4. Utilities')}, [], 2, [], []),
    ('--write-pending lists the upward includes and the tree then passes',
     {'Runtime/Allocator/Bad.cpp': '#include "Runtime/Serialize/Persist.h"\n',
      'Runtime/Allocator/Rel.cpp': '#include "../Serialize/Persist.h"\n'}, ['--write-pending'], 0,
     ['wrote 2 upward includes'], ['error']),
]


# Sources compiled for the calls cases: an Allocator file that calls a Serialize function, a Utilities file
# that calls an Allocator one (downward), and the definitions.
CALL_SOURCES = {
    'Runtime/Serialize/Persist.cpp': 'int PersistObject(int id) { return id + 1; }\n',
    'Runtime/Allocator/Memory.cpp': 'int AllocateBlock(int size) { return size * 2; }\n',
    'Runtime/Allocator/Bad.cpp': 'int PersistObject(int id);\nint Keep(int id) { return PersistObject(id); }\n',
    'Runtime/Utilities/Use.cpp': 'int AllocateBlock(int size);\nint Use(int size) { return AllocateBlock(size); }\n',
}
UPWARD_CALL = 'Runtime/Allocator/Bad.cpp -> Runtime/Serialize/Persist.cpp: PersistObject(int)'


def calls_pending(*lines):
    return {'Tools/LayerCheck/pending-upward-calls.txt': '# header\n' + ''.join(l + '\n' for l in lines)}


# name, files added to the calls tree, whether Bad.cpp is compiled, status, wanted, unwanted.
CALL_CASES = [
    ('an Allocator object calling a Serialize function fails naming the pair and the symbol', {}, True, 1,
     ['error: upward call (Allocator -> Serialize): ' + UPWARD_CALL, '1 upward unit edges by calls'],
     ['Utilities -> Allocator']),
    ('an upward call on the calls\' pending list passes', calls_pending(UPWARD_CALL), True, 0,
     ['(1 references, 1 of them pending)'], ['error']),
    ('a pending call that no longer occurs fails',
     dict(calls_pending(UPWARD_CALL), **{'Runtime/Allocator/Bad.cpp': 'int Keep(int id) { return id; }\n'}), True, 1,
     ['error: pending line no longer occurs as an upward call (remove it): ' + UPWARD_CALL], []),
    ('a pending call whose object the build did not compile is not judged',
     calls_pending('Runtime/Allocator/Gone.cpp -> Runtime/Serialize/Persist.cpp: PersistObject(int)'), False, 0,
     ['0 upward unit edges by calls'], ['error']),
]


def compile_calls(folder, build, with_bad):
    """Objects where CMake puts them: <build>/Runtime/<unit>/CMakeFiles/<target>.dir/<file>.o."""
    compiler = shutil.which('c++') or shutil.which('g++')
    for rel in CALL_SOURCES:
        if rel.endswith('Bad.cpp') and not with_bad:
            continue
        unit, name = os.path.split(rel)
        out = os.path.join(build, unit, 'CMakeFiles', 'part.dir', name + '.o')
        os.makedirs(os.path.dirname(out), exist_ok=True)
        subprocess.run([compiler, '-c', os.path.join(folder, rel), '-o', out], check=True)


def write_tree(folder, files):
    shutil.rmtree(folder, ignore_errors=True)
    for rel, text in files.items():
        if text is None:
            continue
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)


def main():
    tool, work = sys.argv[1], sys.argv[2]
    failures = 0
    for number, (name, added, args, status, wanted, unwanted) in enumerate(CASES, 1):
        folder = os.path.join(work, f'case{number}')
        files = dict(BASE)
        files.update(added)
        write_tree(folder, files)
        run = subprocess.run([sys.executable, tool, '--root', folder] + args, capture_output=True, text=True)
        out = run.stdout + run.stderr
        problems = []
        if run.returncode != status:
            problems.append(f'status {run.returncode}, expected {status}')
        problems += [f'missing "{w}"' for w in wanted if w not in out]
        problems += [f'unexpected "{u}"' for u in unwanted if u in out]
        if '--write-pending' in args and not problems:
            with open(os.path.join(folder, 'Tools/LayerCheck/pending-upward.txt'), encoding='utf-8') as f:
                listed = [l.strip() for l in f if l.strip() and not l.startswith('#')]
            expected = sorted([BAD, 'Runtime/Allocator/Rel.cpp -> Runtime/Serialize/Persist.h'])
            if listed != expected:
                problems.append(f'pending list {listed}, expected {expected}')
            again = subprocess.run([sys.executable, tool, '--root', folder], capture_output=True, text=True)
            if again.returncode != 0:
                problems.append('the check fails on the list it wrote:\n' + again.stdout)
        print(('FAIL' if problems else 'ok  ') + f' {name}')
        for p in problems:
            print(f'      {p}')
        if problems:
            print('      output:\n' + ''.join('        ' + l + '\n' for l in out.splitlines()))
            failures += 1
    for number, (name, added, with_bad, status, wanted, unwanted) in enumerate(CALL_CASES, 1):
        folder = os.path.join(work, f'calls{number}')
        files = dict(BASE)
        files.update(CALL_SOURCES)
        files.update(added)
        write_tree(folder, files)
        build = os.path.join(folder, 'build')
        compile_calls(folder, build, with_bad)
        run = subprocess.run([sys.executable, tool, '--root', folder, '--objects', build],
                             capture_output=True, text=True)
        out = run.stdout + run.stderr
        problems = []
        if run.returncode != status:
            problems.append(f'status {run.returncode}, expected {status}')
        problems += [f'missing "{w}"' for w in wanted if w not in out]
        problems += [f'unexpected "{u}"' for u in unwanted if u in out]
        print(('FAIL' if problems else 'ok  ') + f' {name}')
        for p in problems:
            print(f'      {p}')
        if problems:
            print('      output:\n' + ''.join('        ' + l + '\n' for l in out.splitlines()))
            failures += 1
    total = len(CASES) + len(CALL_CASES)
    print(f'{total - failures} of {total} cases pass')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
