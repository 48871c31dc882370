"""Finds TALVORN's main window through AT-SPI, as screen readers and GUI
automation do, and checks what they see: buttons by their text with a Press
action (none while dimmed), the status line by its text, the path box by its
role and label, the progress indicators by their role."""
import sys
import time

import pyatspi


def find_app(name, seconds=15):
    deadline = time.time() + seconds
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def nodes(node):
    yield node
    for child in node:
        if child is not None:
            yield from nodes(child)


def actions(node):
    try:
        a = node.queryAction()
    except NotImplementedError:
        return []
    return [a.getName(i) for i in range(a.nActions)]


def main():
    app = find_app("talvorn")
    if app is None:
        print("talvorn is not on the accessibility bus")
        return 1
    results = []

    def check(condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        results.append(condition)

    everything = list(nodes(app))
    check(any(n.getRoleName() == "filler" and n.name == "TALVORN V1.0" for n in everything),
          "main window 'TALVORN V1.0'")
    buttons = {n.name: n for n in everything if n.getRoleName() == "push button"}
    for name in ["Deschide", "Creaza", "Sterge memorie", "Citeste", "Ajutor", "Incarca"]:
        check(name in buttons and "Press" in actions(buttons[name]), "button '%s' with Press" % name)
    for name in ["Salveaza in P.C.", "Trimite"]:
        check(name in buttons and "Press" not in actions(buttons[name]), "dimmed button '%s'" % name)
    check(any(n.getRoleName() == "text" and n.name == "Calea catre fisierul incarcat :"
              for n in everything), "path box by its label")
    check(any(n.getRoleName() == "slider" for n in everything), "progress slide")
    check(any(n.getRoleName() == "label" and n.name == "Model panou :" for n in everything),
          "model text 'Model panou :'")

    wanted = "Panou Bloc Morvane : Mod Programare"
    deadline = time.time() + 10
    seen = False
    while time.time() < deadline and not seen:
        seen = any(n.getRoleName() == "label" and n.name == wanted for n in nodes(app))
        time.sleep(0.2)
    check(seen, "status line '%s'" % wanted)
    failed = results.count(False)
    print("accessibility: %d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
