#!/usr/bin/env python3
"""Keeps the includes of the four layers pointing downwards.

    core      includes only core headers, and of Qt only QtCore;
    widgets   includes core and widgets headers;
    platform  includes core and platform headers;
    ui        includes core, widgets, platform and ui headers;
each layer is built from its own folder alone (core/, widgets/, platform/, ui/;
ui/program.cpp beside the windows holds main() and belongs to the program), no project
header takes part in an include cycle, and every source file of those folders belongs to
exactly one layer, so that a new file cannot slip past these rules. A library lists its
files for the other systems too, unbuilt, so they are checked on every system.

Usage: check_layers.py ROOT GENERATED QT_INCLUDES CORE WIDGETS PLATFORM UI PROGRAM
where the last six are comma-separated lists (a target's sources, Qt Core's include
folders) as the build gives them. Prints every broken rule and exits 1 if there is one.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
FOLDERS = ("core", "widgets", "platform", "ui")
PROGRAM = "ui/program.cpp"


def split(listing):
    return [item for item in listing.split(",") if item]


def main(argv):
    root, generated, qt_includes = argv[1], argv[2], split(argv[3])
    names = ("core", "widgets", "platform", "ui", "program")
    layers = {name: split(arg) for name, arg in zip(names, argv[4:9])}
    qt_core = [d for d in qt_includes if os.path.basename(d.rstrip("/")) == "QtCore"]
    if not qt_core:
        print("no QtCore folder among Qt Core's include folders: " + ", ".join(qt_includes))
        return 1
    qt_core = qt_core[0]

    def project_name(path):
        """The name a file is included by: its path below the source or generated root."""
        if not os.path.isabs(path):
            path = os.path.join(root, path)
        # The generated folder may lie inside the source tree, so it is tried first.
        for base in (generated, root):
            rel = os.path.relpath(os.path.realpath(path), os.path.realpath(base))
            if not rel.startswith(".."):
                return rel.replace(os.sep, "/")
        return None

    layer_of = {}
    problems = []
    for layer, files in layers.items():
        for path in files:
            name = project_name(path)
            if name is None or not name.endswith((".h", ".cpp")):
                continue
            if name in layer_of and layer_of[name] != layer:
                problems.append(f"{name} is in two layers: {layer_of[name]} and {layer}")
            home = "program" if name == PROGRAM else name.split("/")[0]
            if home in FOLDERS + ("program",) and home != layer:
                problems.append(f"{name} is built into {layer}, outside its folder's layer")
            layer_of[name] = layer

    # Every C++ file of the program's folders is in a layer.
    for folder in FOLDERS:
        for dirpath, _, filenames in os.walk(os.path.join(root, folder)):
            for filename in filenames:
                if filename.endswith((".h", ".cpp")):
                    name = project_name(os.path.join(dirpath, filename))
                    if name not in layer_of:
                        problems.append(f"{name} belongs to no layer")

    def resolve(name):
        for base in (root, generated):
            if os.path.isfile(os.path.join(base, name)):
                return name
        return None

    def read(name):
        for base in (root, generated):
            path = os.path.join(base, name)
            if os.path.isfile(path):
                with open(path, encoding="utf-8", errors="replace") as f:
                    return f.read()
        return ""

    allowed = {
        "core": {"core"},
        "widgets": {"core", "widgets"},
        "platform": {"core", "platform"},
        "ui": {"core", "widgets", "platform", "ui"},
        "program": {"core", "widgets", "platform", "ui"},
    }
    edges = {}
    for name, layer in sorted(layer_of.items()):
        edges[name] = []
        for kind, target in INCLUDE.findall(read(name)):
            project = resolve(target) if kind == '"' else None
            if project:
                edges[name].append(project)
                if project.endswith(".xpm") and name.startswith("widgets/"):
                    continue
                target_layer = layer_of.get(project)
                if target_layer is None:
                    problems.append(f"{name} includes {project}, which is in no layer")
                elif target_layer not in allowed[layer]:
                    problems.append(f"{name} ({layer}) includes {project} ({target_layer})")
            elif layer == "core" and re.match(r"^(Qt\w+/)?Q[A-Z]\w*$", target):
                header = target.split("/")[-1]
                if target.startswith("Qt") and "/" in target and not target.startswith("QtCore/"):
                    problems.append(f"{name} (core) includes <{target}>, which is not Qt Core")
                elif not os.path.isfile(os.path.join(qt_core, header)):
                    problems.append(f"{name} (core) includes <{target}>, which is not Qt Core")

    # Include cycles among project files.
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in edges.get(node, []):
            if state.get(nxt) == "open":
                cycle = stack[stack.index(nxt):] + [nxt]
                problems.append("include cycle: " + " -> ".join(cycle))
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node)

    for problem in problems:
        print(problem)
    counts = ", ".join(f"{layer} {sum(1 for v in layer_of.values() if v == layer)}"
                       for layer in layers)
    print(f"{len(layer_of)} files checked ({counts}); {len(problems)} broken rules")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
