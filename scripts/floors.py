#!/usr/bin/env python3
"""Lists the game's includes between folders, floor by floor, and says which
run back up a floor and which units include each other in a circle.

A floor knows only the floors below it: app/ (the frame loop, what an input
means, the platform's glue) over render/ (drawing) over view/ (the camera and
the pointer) over plant/ and audio/, which know nothing of the others. A unit
is a header with its source (Name.h and Name.cpp; a target's own file, such
as Name_web.cpp, is a unit of its own); a circle is units that reach each
other through includes.

Usage: scripts/floors.py [ROOT]   (exit status 1 when an arrow runs up or a
circle exists, so that it can guard a change)
"""
import collections
import os
import re
import sys

FLOORS = {'app': 3, 'render': 2, 'view': 1, 'plant': 0, 'audio': 0}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/([A-Za-z0-9_]+)\.h"', re.M)


def unit(folder, name):
    return f'{folder}/{name}'


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    arrows = collections.Counter()
    up = []
    graph = collections.defaultdict(set)
    for folder in FLOORS:
        for name in sorted(os.listdir(os.path.join(root, folder))):
            stem, ext = os.path.splitext(name)
            if ext not in ('.h', '.cpp'):
                continue
            with open(os.path.join(root, folder, name), encoding='utf-8') as f:
                text = f.read()
            for to_folder, to_name in INCLUDE.findall(text):
                if to_folder not in FLOORS:
                    continue
                a, b = unit(folder, stem), unit(to_folder, to_name)
                if a != b:
                    graph[a].add(b)
                if to_folder != folder:
                    arrows[(folder, to_folder)] += 1
                    if FLOORS[to_folder] >= FLOORS[folder]:
                        up.append(f'{folder}/{name} -> {to_folder}/{to_name}.h')

    print('Includes between folders (from -> to: how many):')
    for (a, b), n in sorted(arrows.items(), key=lambda kv: (-FLOORS[kv[0][0]], kv[0])):
        mark = '   runs up' if FLOORS[b] >= FLOORS[a] else ''
        print(f'  {a} -> {b}: {n}{mark}')
    print(f'Arrows that run up a floor: {len(up)}')
    for line in up:
        print(f'  {line}')

    # Circles: strongly connected groups of units (Tarjan's algorithm).
    index, low, stack, on_stack, circles = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                circles.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    print(f'Circles: {len(circles)}')
    for group in circles:
        print(f'  {" <-> ".join(group)}')
    return 1 if up or circles else 0


if __name__ == '__main__':
    sys.exit(main())
