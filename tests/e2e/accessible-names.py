#!/usr/bin/python3
"""Prints the role and name of every showing object of a running program, one per line
("push button<TAB>Get Started"), with a third column "focused" on the one that has the
keyboard, as a screen reader sees them. Usage: accessible-names.py [--all] [--extents]
[--check] PROGRAM_NAME. With --all it also looks under objects that are not showing, and
prints what reports showing there too; with --extents each line ends in a column
"@X,Y,WxH", the object's place on the screen. With --check it prints instead what a
screen reader cannot use, one line each, and exits with status 1 when there is any: a
window that is not a window (a filler), and a showing control that takes the keyboard but
has no name, or is a nameless kind of thing (a filler, a panel)."""
import sys

import pyatspi

options = [a for a in sys.argv[1:] if a.startswith("--")]
program = [a for a in sys.argv[1:] if not a.startswith("--")][0]
faults = []

# Roles that tell a screen reader nothing about what a control does.
NAMELESS_ROLES = {"filler", "panel", "unknown", "redundant object"}


def check(node, states):
    role = node.getRoleName()
    if not states.contains(pyatspi.STATE_FOCUSABLE):
        return
    if not node.name.strip():
        faults.append(f"no name: {role} in {node.parent.getRoleName()} \"{node.parent.name}\"")
    elif role in NAMELESS_ROLES:
        faults.append(f"role {role}: \"{node.name}\"")


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    try:
        states = node.getState()
        showing = states.contains(pyatspi.STATE_SHOWING)
        if not showing and "--all" not in options:
            return
        if showing and "--check" in options:
            check(node, states)
        elif showing:
            focused = "\tfocused" if states.contains(pyatspi.STATE_FOCUSED) else ""
            place = ""
            if "--extents" in options:
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                place = f"\t@{box.x},{box.y},{box.width}x{box.height}"
            print(f"{node.getRoleName()}\t{node.name}{focused}{place}")
        for child in node:
            walk(child, depth + 1)
    except Exception:  # an object that went away while being read
        return


desktop = pyatspi.Registry.getDesktop(0)
for app in desktop:
    if app is not None and app.name == program:
        for window in app:
            try:
                if "--check" in options and window.getState().contains(pyatspi.STATE_SHOWING) \
                        and window.getRoleName() in NAMELESS_ROLES:
                    faults.append(f"window \"{window.name}\" has the role {window.getRoleName()}")
            except Exception:
                continue
            walk(window)

if "--check" in options:
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)
