#!/usr/bin/python3
"""Prints the role and name of every showing object of a running program, one per line
("push button<TAB>Get Started"), with a third column "focused" on the one that has the
keyboard, as a screen reader sees them. Usage: accessible-names.py [--all] [--extents]
PROGRAM_NAME. With --all it also looks under objects that are not showing, and prints
what reports showing there too; with --extents each line ends in a column "@X,Y,WxH",
the object's place on the screen."""
import sys

import pyatspi

options = [a for a in sys.argv[1:] if a.startswith("--")]
program = [a for a in sys.argv[1:] if not a.startswith("--")][0]


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    try:
        states = node.getState()
        showing = states.contains(pyatspi.STATE_SHOWING)
        if not showing and "--all" not in options:
            return
        if showing:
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
            walk(window)
