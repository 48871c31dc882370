#!/usr/bin/env python3
"""The adapter's udev rule: its syntax, checked by `udevadm verify` where the
installed udev has it (systemd 254 and later) and otherwise by parsing every
key as udev does; and what the rule must do for the FT232R (0403:6001).

    udev_rule_check.py RULES_FILE
"""
import os
import re
import shutil
import subprocess
import sys

# udev's keys: those that match, those that assign, and which take {attribute}.
MATCH_KEYS = {"ACTION", "DEVPATH", "KERNEL", "KERNELS", "NAME", "SYMLINK", "SUBSYSTEM",
              "SUBSYSTEMS", "DRIVER", "DRIVERS", "ATTR", "ATTRS", "SYSCTL", "ENV", "CONST",
              "TAG", "TAGS", "TEST", "PROGRAM", "RESULT"}
ASSIGN_KEYS = {"NAME", "SYMLINK", "OWNER", "GROUP", "MODE", "SECLABEL", "ATTR", "SYSCTL",
               "ENV", "TAG", "RUN", "LABEL", "GOTO", "IMPORT", "OPTIONS"}
NEEDS_ATTRIBUTE = {"ATTR", "ATTRS", "SYSCTL", "ENV", "CONST", "SECLABEL"}
MAY_HAVE_ATTRIBUTE = NEEDS_ATTRIBUTE | {"TEST", "RUN", "IMPORT"}
KEY = re.compile(r'\s*([A-Z]+)(\{[^}]*\})?\s*(==|!=|\+=|-=|:=|=)\s*"((?:[^"\\]|\\.)*)"\s*(,?)')


def parse(line):
    """The (key, attribute, operator, value) tuples of one rule; raises on a syntax error."""
    keys, pos = [], 0
    while pos < len(line):
        m = KEY.match(line, pos)
        if not m:
            raise ValueError(f"cannot parse at column {pos + 1}: {line[pos:]!r}")
        key, attr, op, value, sep = m.groups()
        matching = op in ("==", "!=")
        if key not in (MATCH_KEYS if matching else ASSIGN_KEYS):
            raise ValueError(f"{key} cannot be used with {op}")
        if attr is None and key in NEEDS_ATTRIBUTE:
            raise ValueError(f"{key} needs {{attribute}}")
        if attr is not None and key not in MAY_HAVE_ATTRIBUTE:
            raise ValueError(f"{key} takes no {{attribute}}")
        keys.append((key, attr[1:-1] if attr else None, op, value))
        pos = m.end()
        if not sep and pos < len(line):
            raise ValueError(f"missing comma before column {pos + 1}")
    return keys


def rules_of(path):
    rules = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.strip() and not line.lstrip().startswith("#"):
                try:
                    rules.append(parse(line.rstrip("\n")))
                except ValueError as e:
                    sys.exit(f"{path}:{number}: {e}")
    return rules


def verify_with_udevadm(path):
    """True when udevadm verified the file; False when this udev cannot verify."""
    udevadm = shutil.which("udevadm")
    if not udevadm or subprocess.run([udevadm, "verify", "--help"], capture_output=True).returncode:
        return False
    result = subprocess.run([udevadm, "verify", path], capture_output=True, text=True)
    print(result.stdout + result.stderr, end="")
    if result.returncode:
        sys.exit("udevadm verify failed")
    return True


def main():
    path = sys.argv[1]
    if not os.path.basename(path) < "73-seat-late.rules":
        sys.exit("the rule must sort before 73-seat-late.rules, which applies uaccess")
    checked = "udevadm verify" if verify_with_udevadm(path) else "the parse test (no udevadm verify here)"
    rules = rules_of(path)  # parsed either way: the checks below read the keys

    def has(rule, *key):
        return key in rule

    ft232r = [r for r in rules if has(r, "ATTRS", "idVendor", "==", "0403")
              and has(r, "ATTRS", "idProduct", "==", "6001")]
    tty = [r for r in ft232r if has(r, "SUBSYSTEM", None, "==", "tty")]
    latency = [r for r in ft232r if has(r, "ATTR", "latency_timer", "=", "1")]
    problems = []
    if len(tty) != 1:
        problems.append("one rule for the FT232R's tty")
    else:
        for want in [("TAG", None, "+=", "uaccess"), ("GROUP", None, "=", "dialout"),
                     ("MODE", None, "=", "0660"), ("ENV", "ID_MM_DEVICE_IGNORE", "=", "1")]:
            if want not in tty[0]:
                problems.append(f"the tty rule lacks {want}")
    if len(latency) != 1 or not has(latency[0], "TEST", None, "==", "latency_timer"):
        problems.append("one latency rule, only where the driver offers latency_timer")
    if problems:
        sys.exit("\n".join(problems))
    print(f"{path}: {len(rules)} rules, syntax checked by {checked}")


main()
