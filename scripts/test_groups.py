#!/usr/bin/env python3
"""Writes tests/TestGroups.cmake: which test programs share one executable.

The tests of a group are compiled as ONE unit (a unity build) and linked as
one executable, which runs the test it is named on its command line. Their
templates, the precompiled header and the link are paid once a group instead
of once a test. Two tests whose files define the same name at file level (a
helper function, a class, a macro, a Q_DECLARE_METATYPE) cannot share a unit,
so they go into different groups. One unit per executable also means that no
two classes of the same name ever meet at link time, where the linker would
silently keep one of their inline functions.

Needs Universal Ctags (the distribution's universal-ctags).

Usage: test_groups.py [--check] [SOURCE_ROOT]
With --check, writes nothing and exits 1 when the file would change.
"""
import collections
import os
import re
import sys

from unity_clashes import file_level_tags

# Tests a group holds at most: larger groups compile faster in all, but one
# changed test then recompiles its whole group.
GROUP_SIZE = 10

HEADER = """\
# Which test programs share one executable (see scripts/test_groups.py, which
# writes this file; run it after adding or removing a test). A test that is
# in no group, or has a main() of its own, is built as an executable alone.
"""


def tags_of(paths):
    """File -> the names it defines at file level, as (name, file) pairs."""
    if not paths:
        return {}
    names = collections.defaultdict(set)
    for tag, _, top in file_level_tags(paths):
        if tag.get('kind') != 'prototype' and (tag.get('kind') == 'macro' or top):
            names[tag['path']].add((tag['name'], tag['path']))
    for path in paths:
        text = open(path, errors='replace').read()
        for declared in re.findall(r'Q_DECLARE_METATYPE\(([^)]*)\)', text):
            names[path].add(('metatype ' + re.sub(r'\s+', '', declared), path))
    return names


def local_includes(path, folders, seen=None):
    """The test's own headers that path includes, directly or not."""
    seen = set() if seen is None else seen
    for name in re.findall(r'^\s*#\s*include\s*"([^"]+)"', open(path, errors='replace').read(), re.M):
        for folder in folders:
            header = os.path.join(folder, name)
            if os.path.isfile(header) and header not in seen:
                seen.add(header)
                local_includes(header, folders, seen)
    return seen


def own_main(path):
    return re.search(r'^int main\(', open(path, errors='replace').read(), re.M) is not None


def groups_of(root):
    folder = os.path.join(root, 'tests')
    paths = sorted(os.path.join(folder, n) for n in os.listdir(folder) if re.match(r'tst_\w+\.cpp$', n))
    # A test with a main() of its own is built alone.
    paths = [p for p in paths if not own_main(p)]
    folders = [folder, os.path.join(folder, 'common')]
    includes = {p: local_includes(p, folders) for p in paths}
    headers = sorted(set().union(*includes.values())) if includes else []
    tags = tags_of(paths + headers)
    groups = []  # [({name: defining file}, [test names])]
    for path in paths:
        mine = set(tags.get(path, set()))
        for header in includes[path]:
            mine |= tags.get(header, set())
        test = os.path.basename(path)[:-4]
        for held, tests in groups:
            # The same header in two tests is one definition; the same name
            # from two files is a clash.
            if len(tests) < GROUP_SIZE and all(held.get(n, f) == f for n, f in mine):
                held.update(dict(mine))
                tests.append(test)
                break
        else:
            groups.append((dict(mine), [test]))
    return [tests for _, tests in groups]


def render(groups):
    lines = [HEADER]
    for number, tests in enumerate(groups, 1):
        lines.append('set(ZANDREL_TEST_GROUP_%d\n' % number)
        lines += ['  %s\n' % t for t in tests]
        lines.append(')\n')
    lines.append('set(ZANDREL_TEST_GROUPS %s)\n' % ' '.join(str(n) for n in range(1, len(groups) + 1)))
    return ''.join(lines)


def main():
    args = sys.argv[1:]
    check = '--check' in args
    args = [a for a in args if a != '--check']
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    target = os.path.join(root, 'tests', 'TestGroups.cmake')
    text = render(groups_of(root))
    old = open(target).read() if os.path.exists(target) else ''
    if check:
        if old != text:
            print('tests/TestGroups.cmake is out of date: run scripts/test_groups.py')
            return 1
        return 0
    if old != text:
        with open(target, 'w') as f:
            f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
