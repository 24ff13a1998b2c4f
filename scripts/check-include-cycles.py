#!/usr/bin/env python3
"""check-include-cycles.py [ROOT]: whether the sources' includes keep to the layers and form no circle.

A component is a header with the .cpp of the same name beside it ("records/Connection" is
src/records/Connection.h and src/records/Connection.cpp); a .cpp without a header is a component of
its own. Component A uses component B when a file of A includes B's header with
#include "folder/Name.h" (or "Name.h" beside it). Two things are errors:

- a circle of components: A uses B, B uses C, ... and the last uses A again. Each circle is
  named as a path ("records/Connection -> records/Database -> records/Connection"), followed
  by the includes that make each step.
- an include from a lower folder into a higher one, in the order of the layers below (the
  picture in docs/architecture.md), naming both files.

Exits 1 when it finds either, and 0, silently, otherwise. ROOT is the source tree (the checkout
by default); the files read are those under ROOT/src and ROOT/tools. ./test.sh runs it.
"""

import os
import re
import sys
from collections import deque

# Highest first. Folders on one line are on one layer: they may include each other, as long as
# no circle comes of it. Every folder of src/ must be here, so that a new one is given its place.
LAYERS = [
    ["ui", "tools"],
    ["audit", "maintenance"],
    ["report"],
    ["course"],
    ["diagram"],
    ["records"],
    ["dosing"],
    ["treatment"],
    ["base", "resources"],
]
LAYER_OF = {folder: len(LAYERS) - i for i, folders in enumerate(LAYERS) for folder in folders}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def source_files(root):
    """Every source file under ROOT/src and ROOT/tools, as paths relative to ROOT, sorted."""
    found = []
    for top in ("src", "tools"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in files:
                if name.endswith(SOURCE_SUFFIXES):
                    found.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return sorted(found)


def component_of(path):
    """The component a file belongs to: its path without the suffix, below src/ for the library
    folders ("records/Connection"), from the checkout for the tool ("tools/halcyra-tool/main")."""
    stem = os.path.splitext(path)[0]
    return stem[len("src/"):] if stem.startswith("src/") else stem


def folder_of(path):
    """The folder whose layer a file is on: the first below src/, or "tools"."""
    parts = path.split("/")
    return parts[1] if parts[0] == "src" else parts[0]


def resolve(root, including, name, known):
    """The file an include names, as the compiler finds it: beside the including file first, then
    below src/ (the one include folder). None for a header that is not one of the sources (the
    toolkit's, a generated one)."""
    for candidate in (os.path.join(os.path.dirname(including), name), os.path.join("src", name)):
        candidate = os.path.normpath(candidate).replace(os.sep, "/")
        if candidate in known:
            return candidate
    return None


def read_includes(root, files):
    """(including file, line number, included file) for every include of one of the sources."""
    known = set(files)
    includes = []
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, path, match.group(1), known)
                if target is not None:
                    includes.append((path, number, target))
    return includes


def strongly_connected(nodes, edges):
    """The groups of components that reach each other (Tarjan's algorithm, without recursion so that
    a long chain of includes cannot exhaust Python's stack)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = 0
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for succ in successors:
                if succ not in index:
                    index[succ] = low[succ] = counter
                    counter += 1
                    stack.append(succ)
                    on_stack.add(succ)
                    work.append((succ, iter(sorted(edges.get(succ, ())))))
                    advanced = True
                    break
                if succ in on_stack:
                    low[node] = min(low[node], index[succ])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                groups.append(sorted(group))
    return groups


def shortest_path(edges, start, goal, within):
    """The shortest path of components from start to goal that stays inside `within`."""
    previous = {start: None}
    queue = deque([start])
    while queue:
        node = queue.popleft()
        if node == goal:
            path = []
            while node is not None:
                path.append(node)
                node = previous[node]
            return path[::-1]
        for succ in sorted(edges.get(node, ())):
            if succ in within and succ not in previous:
                previous[succ] = node
                queue.append(succ)
    return None


def circles(edges, group):
    """Circles that together pass through every component of one group, the shortest first: of the
    shortest circles through each use A -> B inside the group, those that take in a component no
    circle named before did. Each starts at its first component in name order. One include that
    ties many components together thus gives a few circles rather than one for every way round; a
    further circle among components already named shows once those are broken."""
    within = set(group)
    candidates = set()
    for a in group:
        for b in edges.get(a, ()):
            if b in within:
                ring = [a] + shortest_path(edges, b, a, within)[:-1]
                first = ring.index(min(ring))
                candidates.add(tuple(ring[first:] + ring[:first]))
    named, covered = [], set()
    for ring in sorted(candidates, key=lambda ring: (len(ring), ring)):
        if set(ring) <= covered:
            continue
        named.append(ring)
        covered |= set(ring)
    return named


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    files = source_files(root)
    includes = read_includes(root, files)
    problems = []

    unplaced = sorted({folder_of(p) for p in files} - set(LAYER_OF))
    for folder in unplaced:
        problems.append(f"the folder {folder} has no layer: give it its place in scripts/check-include-cycles.py "
                        f"(and in the picture of docs/architecture.md)")

    for path, number, target in includes:
        lower, higher = folder_of(path), folder_of(target)
        if lower in LAYER_OF and higher in LAYER_OF and LAYER_OF[lower] < LAYER_OF[higher]:
            problems.append(f"{path}:{number} includes {target}: {lower} is a lower layer than {higher}, "
                            f"and uses only the layers below it")

    edges, why = {}, {}
    for path, number, target in includes:
        a, b = component_of(path), component_of(target)
        if a == b:
            continue
        edges.setdefault(a, set()).add(b)
        why.setdefault((a, b), f"{path}:{number} includes {target}")
    nodes = sorted(set(edges) | {b for targets in edges.values() for b in targets})
    for group in strongly_connected(nodes, edges):
        if len(group) < 2:
            continue
        for ring in circles(edges, group):
            steps = list(ring) + [ring[0]]
            lines = [f"include circle: {' -> '.join(steps)}"]
            lines += [f"    {why[(x, y)]}" for x, y in zip(steps, steps[1:])]
            problems.append("\n".join(lines))

    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
