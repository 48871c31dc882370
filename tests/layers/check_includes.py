#!/usr/bin/env python3
"""Keeps the include directions of the sources honest.

The layers, bottom to top:
  core      db/ and protocol/ (the panel database, the wire protocol):
            standard library only
  platform  platform/: the run-time platform (a core, the qt/ and win32/ backends)
  ui        ui/: the window definitions and what both windows' file commands share
  link      link/: adapter discovery, the panel's port opened and written
  transfer  transfer/: the link's state, the transfers and the watchdog
  editor    editor/: the database editor
  app       app/: entry, start-up and shutdown, callback table, help
A file may include its own layer and the layers below it, never one above.
The editor reaches the link and the transfers only through app/, which hands
it what it needs at start-up, so editor/ includes neither link/ nor transfer/.
Only the Qt backend (platform/qt/) includes Qt headers. tools/ ship beside the program and use the
core only, except that talvorn-mss's panel commands (tools/mss/) also use the
platform's public header, link/ (adapter discovery, the panel's port), the
panel link without a window, the backups' name and the history, so that they talk to a panel
exactly as the program does; never ui/ or the main window's job. Within a layer,
no two modules (a header and its sources) include each other, directly or round
a loop. The platform's core (the rules both backends share) includes no
toolkit and no system header, and nothing of the backends. Prints each
offending line; exits 1 when there is one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()

LAYERS = ["core", "platform", "ui", "link", "transfer", "editor", "app"]
FOLDER_LAYER = {"db": "core", "protocol": "core", "platform": "platform", "ui": "ui",
                "link": "link", "transfer": "transfer", "editor": "editor", "app": "app"}
# Below a layer by the order, and still out of its reach.
UNREACHABLE = {"editor": {"link", "transfer"}}
TOOL_SHARED = {
    "platform/platform.h",
    "platform/win32/owner_only.h",
    "transfer/panel_link.h",
    "transfer/backup_name.h",
    "transfer/job_rules.h",
    "transfer/history.h",
}
# The platform's core: plain code that the Qt and the Win32 backends share.
PLATFORM_CORE = {"platform/cell_rules", "platform/follow_size", "platform/screen_order",
                 "platform/window_def", "platform/gate", "platform/com_input",
                 "platform/dialog_answers"}
# The platform's public headers, which the core implements in part.
PLATFORM_PUBLIC = {"platform/platform", "platform/platform_testing"}
SYSTEM_HEADERS = {"windows.h", "commctrl.h", "windowsx.h", "unistd.h", "fcntl.h", "termios.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(rel: str):
    top = rel.split("/", 1)[0]
    if top == "tools":
        return "tools"
    return FOLDER_LAYER.get(top)


def module_of(rel: str) -> str:
    """A header and its sources are one module: foo.h, foo.cpp and foo_rules.cpp
    count as the module of the header they include first, so only the name's
    folder and stem are used here."""
    return rel.rsplit(".", 1)[0]


def loops(edges):
    """The modules that stand in a loop of includes (Tarjan's strongly connected parts)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def main() -> int:
    problems = []
    edges = {}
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
            core = module_of(rel) in PLATFORM_CORE
            if kind == "<":
                if target.startswith("Q") and not rel.startswith("platform/qt/"):
                    problems.append(f"{where}  (Qt outside platform/qt/)")
                elif core and (target.startswith("Q") or target.lower() in SYSTEM_HEADERS):
                    problems.append(f"{where}  (a toolkit or system header in the platform core)")
                continue
            if (core and layer_of(target) == "platform"
                    and module_of(target) not in PLATFORM_CORE | PLATFORM_PUBLIC):
                problems.append(f"{where}  (the platform core includes a backend)")
            target_layer = layer_of(target)
            if target_layer is None:
                continue
            if module_of(target) != module_of(rel):
                edges.setdefault(module_of(rel), set()).add(module_of(target))
            if layer == "tools":
                ok = target_layer in ("core", "tools") or (
                    rel.startswith("tools/mss/") and (target in TOOL_SHARED or target.startswith("link/")))
            else:
                ok = (target_layer != "tools" and LAYERS.index(target_layer) <= LAYERS.index(layer)
                      and target_layer not in UNREACHABLE.get(layer, ()))
            if not ok:
                problems.append(f"{where}  ({layer} includes {target_layer})")
    for part in loops(edges):
        problems.append(f"{' -> '.join(part)}  (modules include each other in a loop)")
    for p in problems:
        print(p)
    print(f"{len(problems)} include(s) against the layers")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
