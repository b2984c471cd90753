#!/usr/bin/python3
"""Prints the role and name of every showing object of a running program, one per line
("push button<TAB>Get Started"), as a screen reader sees them: brindlequay as its users
with assistive technology meet it. Usage: accessible-names.py PROGRAM_NAME"""
import sys

import pyatspi


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    try:
        states = node.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            return
        print(f"{node.getRoleName()}\t{node.name}")
        for child in node:
            walk(child, depth + 1)
    except Exception:  # an object that went away while being read
        return


desktop = pyatspi.Registry.getDesktop(0)
for app in desktop:
    if app is not None and app.name == sys.argv[1]:
        for window in app:
            walk(window)
