#!/usr/bin/env python3
"""Lists, for each library, the units that must stay out of its unity batches
(UNITY_SKIP in the library's CMakeLists.txt): units whose file-local names
(anonymous namespace, static) another unit of the library also defines, and
units that say "using namespace" at file level. Needs Universal Ctags
(the distribution's universal-ctags).

Usage: unity_clashes.py [SOURCE_ROOT]
Exits 1 when a library's UNITY_SKIP lacks a unit this finds.
"""
import collections
import json
import os
import re
import subprocess
import sys

# Library target: the folders its sources are globbed from, and its CMakeLists.txt.
LIBRARIES = {
    'zandrel_project': (['project'], 'project'),
    'zandrel_app': (['app'], 'app'),
    'zandrel_codeeditor': (['codeeditor'], 'codeeditor'),
    'zandrel_views': (['views'], 'views'),
    'zandrel_dialogs': (['dialogs'], 'dialogs'),
    'zandrel_imageeditor_core': (['imageeditor/filters', 'imageeditor/painting', 'imageeditor/document'], 'imageeditor'),
    'zandrel_imageeditor': (['imageeditor/dialogs', 'imageeditor/paleditor', 'imageeditor/tools',
                             'imageeditor/clipboard', 'imageeditor/window'], 'imageeditor'),
    'zandrel_editors': (['editors'], 'editors'),
    'zandrel_scripting': (['scripting'], 'scripting'),
}


def units(root, folders):
    found = []
    for folder in folders:
        for base, _, names in os.walk(os.path.join(root, folder)):
            found += [os.path.join(base, n) for n in names if n.endswith('.cpp')]
    return sorted(found)


def file_level_tags(paths):
    """The tags ctags finds at file level of paths: (tag, is it in an
    anonymous namespace, is it at file level at all). Members, locals and
    parameters are left out."""
    out = subprocess.run(['ctags', '-f', '-', '--output-format=json', '--language-force=c++', '--fields=+Zpzf',
                          '--extras=+F'] + paths, capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get('_type') != 'tag':
            continue
        kind, scope = tag.get('kind'), tag.get('scope', '')
        if kind in ('local', 'parameter', 'member'):
            continue
        anonymous = scope.startswith('__anon') and '::' not in scope
        if kind == 'enumerator':
            anonymous = scope.startswith('__anon') and scope.count('::') <= 1
        found.append((tag, anonymous, scope == '' or anonymous))
    return found


def file_local_names(paths):
    """Name -> set of units defining it at file level, file-locally."""
    names = collections.defaultdict(set)
    for tag, anonymous, _ in file_level_tags(paths):
        if tag.get('kind') == 'macro' or anonymous or (tag.get('scope', '') == '' and tag.get('file', False)):
            names[tag['name']].add(tag['path'])
    return names


def declared_skips(cmakelists, target):
    text = open(cmakelists).read()
    call = re.search(r'zandrel_add_library\(%s\b(.*?)\)' % re.escape(target), text, re.S)
    if not call:
        return set()
    skip = re.search(r'UNITY_SKIP(.*)', call.group(1), re.S)
    return set(skip.group(1).split()) if skip else set()


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    missing = False
    for target, (folders, cmake_folder) in LIBRARIES.items():
        paths = units(root, folders)
        partners = collections.defaultdict(set)
        for holders in file_local_names(paths).values():
            for a in holders:
                partners[a] |= holders - {a}
        need = set()
        # Fewest units out: repeatedly take out the one that clashes with most.
        while any(partners.values()):
            worst = max(partners, key=lambda p: (len(partners[p]), p))
            need.add(worst)
            for other in partners.pop(worst):
                partners[other].discard(worst)
        for path in paths:
            if re.search(r'^using namespace ', open(path, errors='replace').read(), re.M):
                need.add(path)
        folder = os.path.join(root, cmake_folder)
        need = {os.path.relpath(p, folder) for p in need}
        lacking = need - declared_skips(os.path.join(folder, 'CMakeLists.txt'), target)
        if lacking:
            missing = True
            print('%s: add to UNITY_SKIP: %s' % (target, ' '.join(sorted(lacking))))
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
