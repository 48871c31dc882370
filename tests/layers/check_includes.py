#!/usr/bin/env python3
"""Keeps the include directions of the sources honest.

The layers, bottom to top:
  core      db/ and the protocol files of talvorn_core (messages, receive rules,
            LinkState's record): standard library only
  platform  platform/: the run-time platform on Qt
  ui        ui/: the window definitions
  program   link/, protocol/, editor/: the program's subsystems
  app       app/: entry, start-up and shutdown, callback table, help, folder memory
A file may include its own layer and the layers below it, never one above.
Only platform/ includes Qt headers (ui/window_defs.cpp registers the compiled-in
pictures with Qt's resource macro). tools/ ship beside the program and use the
core only. Prints each offending line; exits 1 when there is one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()

LAYERS = ["core", "platform", "ui", "program", "app"]
CORE_FILES = {
    "protocol/messages.h", "protocol/messages.cpp",
    "protocol/receive_rules.h", "protocol/receive_rules.cpp",
    "protocol/link_state.h", "protocol/link_state_fields.cpp",
    "protocol/panel_commands.h", "protocol/panel_command_rules.cpp",
    "protocol/transfer_files.h", "protocol/transfer_file_rules.cpp",
    "protocol/trace_line.h", "protocol/trace_line.cpp",
}
FOLDER_LAYER = {"db": "core", "platform": "platform", "ui": "ui", "link": "program",
                "protocol": "program", "editor": "program", "app": "app"}

# (including file's folder, included file): why it may point upward.
ALLOWED = {
    # The remembered folder is one setting shared by the file commands of the
    # main window (protocol/) and of the editor (editor/); it lives with the
    # application's other settings.
    ("protocol", "app/folder_memory.h"): "folder memory",
    ("editor", "app/folder_memory.h"): "folder memory",
}
QT_ALLOWED = {("ui/window_defs.cpp", "QtCore/qglobal.h")}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(rel: str):
    if rel in CORE_FILES:
        return "core"
    top = rel.split("/", 1)[0]
    if top == "tools":
        return "tools"
    return FOLDER_LAYER.get(top)


def main() -> int:
    problems = []
    for path in sorted(ROOT.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(ROOT).as_posix()
        if rel.startswith(("build/", "tests/")):
            continue
        layer = layer_of(rel)
        if layer is None:
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, target = m.groups()
            where = f"{rel}:{number}: {line.strip()}"
            if kind == "<":
                if target.startswith("Q") and layer != "platform" and (rel, target) not in QT_ALLOWED:
                    problems.append(f"{where}  (Qt outside platform/)")
                continue
            target_layer = layer_of(target)
            if target_layer is None:
                continue
            if layer == "tools":
                ok = target_layer in ("core", "tools")
            else:
                ok = target_layer != "tools" and LAYERS.index(target_layer) <= LAYERS.index(layer)
            if not ok and (rel.split("/", 1)[0], target) not in ALLOWED:
                problems.append(f"{where}  ({layer} includes {target_layer})")
    for p in problems:
        print(p)
    print(f"{len(problems)} include(s) against the layers")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
