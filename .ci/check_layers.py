#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer above its own, or when a file
outside ui/ includes a wxWidgets header (the window toolkit is reached through ui/ only).

The layers, lowest first, are listed in LAYERS. A file may include headers of its own
folder and of folders in lower layers; a header of a higher layer, or of another folder
in the same layer, breaks the direction. A header listed in PRIVATE serves its own
folder only. tests/, bench/ and fuzz/ may include anything.

Usage: check_layers.py [repository root]   (default: the folder above this script)
"""
import os
import re
import sys

# (folder, layer). The longest folder that starts a path names its layer.
LAYERS = [
    ("platform", 0),              # operating-system services
    ("gfx", 1),                   # graphics: DirectDraw / Direct3D subset on OSMesa, text
    ("ui", 2),                    # application framework on wxWidgets
    ("include/vxq", 3),           # interfaces shared across modules
    ("base", 4),                  # trace log, results, settings values
    ("bus", 5),
    ("imaging", 5),
    ("xnode", 5),
    ("translation", 6),           # language tables on the tree database, shared by program and plug-in
    ("scene/table", 6),
    ("scene/runtime", 7),
    ("scene/terrain", 7),
    ("settings", 7),              # settings files: reader, client list, view layouts
    ("scene/importer", 8),
    ("scene/record_file", 8),
    ("scene/track", 8),
    ("scene/extension", 8),       # messages stored with a table, replayed under the scene rule
    ("scene/writer", 9),          # scene tables written as record files and scene archives
    ("scene/binary3d", 9),        # the binary 3D file: reads through the importer's checks
    ("scene/bridge", 9),          # the program side of the renderer: a table drawn per frame
    ("authoring", 9),             # plug-ins
    ("Render", 9),
    ("scene/document", 10),       # a scene file loaded and drawn as the document shows it
    ("app", 11),                  # the program
]
# Headers that only the files of their own folder include.
PRIVATE = {
    "bus/message_ring.h",         # the bus's message queue, behind VXQManager
}
UNCHECKED = ("tests", "bench", "fuzz")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TOOLKIT_INCLUDE = re.compile(r'^\s*#\s*include\s+<(wx/[^>]+)>')
TOOLKIT_FOLDER = "ui"


def folder_of(path):
    """The layered folder that holds `path` (relative to the root), or None."""
    best = None
    for folder, layer in LAYERS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = (folder, layer)
    return best


def included_path(root, source_dir, name):
    """The included file relative to the root, as the include path finds it."""
    if os.path.exists(os.path.join(root, source_dir, name)):
        return os.path.normpath(os.path.join(source_dir, name))
    if name.startswith("vxq/"):
        return "include/" + name
    return name


def check(root):
    faults = []
    for directory, subdirs, files in os.walk(root):
        rel_dir = os.path.relpath(directory, root)
        rel_dir = "" if rel_dir == "." else rel_dir
        if not rel_dir:
            subdirs[:] = [d for d in subdirs
                          if d not in UNCHECKED and not d.startswith((".", "build"))]
        for file in files:
            if not file.endswith((".h", ".cpp", ".c", ".hpp")):
                continue
            source = os.path.join(rel_dir, file)
            own = folder_of(source)
            if own is None:
                continue
            with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    toolkit = TOOLKIT_INCLUDE.match(line)
                    if toolkit and own[0] != TOOLKIT_FOLDER:
                        faults.append(f"{source}:{number}: {own[0]} includes <{toolkit.group(1)}>; "
                                      f"only {TOOLKIT_FOLDER}/ includes the window toolkit")
                        continue
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = included_path(root, rel_dir, match.group(1))
                    target = folder_of(included)
                    if target is None:
                        faults.append(f"{source}:{number}: includes \"{match.group(1)}\", "
                                      "which is in no layer (add its folder to .ci/check_layers.py)")
                    elif target[0] != own[0] and target[1] >= own[1]:
                        faults.append(f"{source}:{number}: {own[0]} (layer {own[1]}) includes "
                                      f"\"{match.group(1)}\" of {target[0]} (layer {target[1]})")
                    elif included in PRIVATE and target[0] != own[0]:
                        faults.append(f"{source}:{number}: {own[0]} includes \"{match.group(1)}\", "
                                      f"which is private to {target[0]}")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer direction")
        return 1
    print("includes follow the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
