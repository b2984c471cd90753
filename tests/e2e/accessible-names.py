#!/usr/bin/python3
"""Prints the role and name of every showing object of a running program, one per line
("push button<TAB>Get Started"), with a third column "focused" on the one that has the
keyboard, as a screen reader sees them. Usage: accessible-names.py PROGRAM_NAME"""
import sys

import pyatspi


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    try:
        states = node.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            return
        focused = "\tfocused" if states.contains(pyatspi.STATE_FOCUSED) else ""
        print(f"{node.getRoleName()}\t{node.name}{focused}")
        for child in node:
            walk(child, depth + 1)
    except Exception:  # an object that went away while being read
        return


desktop = pyatspi.Registry.getDesktop(0)
for app in desktop:
    if app is not None and app.name == sys.argv[1]:
        for window in app:
            walk(window)
