#!/usr/bin/python3
"""Prints the role and name of every showing object of a running program, one per line
("push button<TAB>Get Started"), with a third column "focused" on the one that has the
keyboard, as a screen reader sees them. Usage: accessible-names.py [OPTION...]
PROGRAM_NAME.
  --all       also looks under objects that are not showing, and prints what reports
              showing there too
  --extents   each line ends in a column "@X,Y,WxH", the object's place on the screen
  --selected  a column "selected" on selected objects (a list's row, the current tab)
  --values    a column "value N" on objects with a value (a spin button)
  --check     prints instead what a screen reader cannot use, one line each, and exits
              with status 1 when there is any: a window that is not a window (a filler),
              an object inside a window that reads as a window, a showing control that
              takes the keyboard but has no name or is a nameless kind of thing (a
              filler, a panel), a spin button without a value in its range, a control
              labelled by something that is no label, and more than one focused object
  --tab-order presses Tab (xdotool) from the focused control round to it again and
              prints each control reached; then, one line each starting "fault:", a
              step that goes against reading order (up, or left on the same line) and
              a showing control that Tab never reaches; status 1 on any fault
  --tab-to "ROLE<TAB>NAME"  presses Tab until that control has the keyboard; status 1
              when it never gets it"""
import subprocess
import sys
import time

import pyatspi

args = sys.argv[1:]
options = [a for a in args if a.startswith("--")]
operands = [a for a in args if not a.startswith("--")]
program = operands[-1]
faults = []

# Roles that tell a screen reader nothing about what a control does.
NAMELESS_ROLES = {"filler", "panel", "unknown", "redundant object"}
WINDOW_ROLES = {"frame", "window", "dialog", "alert"}
# Controls that Tab stops at. Rows, tabs and radio buttons other than the chosen one are
# reached by the arrow keys inside them instead.
TAB_STOP_ROLES = {"push button", "toggle button", "check box", "spin button", "text",
                  "password text", "combo box", "slider", "page tab list", "list", "tree",
                  "table", "link"}
ITEM_ROLES = {"list item", "page tab", "table cell", "tree item", "menu item"}
# A stop must hold the keyboard this long (seconds) before the next Tab; a ceiling, not a
# goal: a busy machine may take a while to move the focus.
FOCUS_WAIT = 60


def the_program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == program:
            return app
    return None


def describe(node):
    return f"{node.getRoleName()} \"{node.name}\""


def check(node, states):
    role = node.getRoleName()
    if role in WINDOW_ROLES and node.parent is not None \
            and node.parent.getRoleName() != "application":
        faults.append(f"reads as a window inside one: {role} \"{node.name}\" in "
                      f"{describe(node.parent)}")
    if role == "spin button":
        try:
            value = node.queryValue()
            if not value.minimumValue < value.maximumValue \
                    or not value.minimumValue <= value.currentValue <= value.maximumValue:
                faults.append(f"spin button \"{node.name}\" has {value.currentValue} "
                              f"outside {value.minimumValue}..{value.maximumValue}")
        except NotImplementedError:
            faults.append(f"spin button \"{node.name}\" offers no value")
    if not states.contains(pyatspi.STATE_FOCUSABLE):
        return
    if not node.name.strip():
        faults.append(f"no name: {role} in {describe(node.parent)}")
    elif role in NAMELESS_ROLES:
        faults.append(f"role {role}: \"{node.name}\"")
    for relation in node.getRelationSet():
        if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
            continue
        for i in range(relation.getNTargets()):
            label = relation.getTarget(i)
            if label.getRoleName() in NAMELESS_ROLES or not label.name.strip():
                faults.append(f"{describe(node)} is labelled by {describe(label)}")


def walk(node, visit, depth=0):
    """Calls visit(node, states) on each showing object (with --all, on each object)."""
    if node is None or depth > 40:
        return
    try:
        states = node.getState()
        if not states.contains(pyatspi.STATE_SHOWING) and "--all" not in options:
            return
        visit(node, states)
        for child in node:
            walk(child, visit, depth + 1)
    except Exception:  # an object that went away while being read
        return


def showing_windows(app):
    windows = []
    for window in app:
        try:
            if window.getState().contains(pyatspi.STATE_SHOWING):
                windows.append(window)
        except Exception:
            continue
    return windows


def keyboard_holders(app):
    """The focused objects other than items, as a list's current row and a tab bar's
    current tab report focused whether or not their container has the keyboard; only
    when no such object is focused, the focused items of containers that are not."""
    holders, items = [], []

    def visit(node, states):
        if not states.contains(pyatspi.STATE_FOCUSED):
            return
        if node.getRoleName() not in ITEM_ROLES:
            holders.append(node)
        elif not node.parent.getState().contains(pyatspi.STATE_FOCUSED):
            items.append(node)
    for window in showing_windows(app):
        walk(window, visit)
    return holders or items


def place(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def stop_of(node):
    return (node.getRoleName(), node.name, place(node))


def current_stop(app):
    holders = keyboard_holders(app)
    return stop_of(holders[0]) if len(holders) == 1 else None


def press_tab_from(app, stop):
    """Presses Tab and returns the control that takes the keyboard from `stop`, or None."""
    subprocess.run(["xdotool", "key", "Tab"], check=True)
    deadline = time.monotonic() + FOCUS_WAIT
    while time.monotonic() < deadline:
        now = current_stop(app)
        if now is not None and now != stop:
            return now
        time.sleep(0.1)
    return None


def name_of(stop):
    return f"{stop[0]} \"{stop[1]}\""


def tab_order(app):
    first = current_stop(app)
    if first is None:
        faults.append("no single control has the keyboard")
        return
    stops = [first]
    while len(stops) < 60:
        following = press_tab_from(app, stops[-1])
        if following is None:
            faults.append(f"Tab leaves {name_of(stops[-1])} for nothing a screen reader hears")
            return
        if following == first:
            break
        stops.append(following)
    # Read from the top left, so that the one step back is the wrap to the start.
    start = min(range(len(stops)), key=lambda i: (stops[i][2][1], stops[i][2][0]))
    stops = stops[start:] + stops[:start]
    for stop in stops:
        print(f"{stop[0]}\t{stop[1]}")
    for a, b in zip(stops, stops[1:]):
        (ax, ay, aw, ah), (bx, by, bw, bh) = a[2], b[2]
        if by + bh <= ay:
            faults.append(f"Tab goes up from {name_of(a)} to {name_of(b)}")
        elif by < ay + ah and ay < by + bh and bx + bw <= ax:
            faults.append(f"Tab goes back left from {name_of(a)} to {name_of(b)}")
    reached = {(s[0], s[1], s[2]) for s in stops}

    def visit(node, states):
        role = node.getRoleName()
        if not states.contains(pyatspi.STATE_FOCUSABLE) or not states.contains(pyatspi.STATE_ENABLED):
            return
        chosen_radio = role == "radio button" and states.contains(pyatspi.STATE_CHECKED)
        if (role in TAB_STOP_ROLES or chosen_radio) and stop_of(node) not in reached:
            faults.append(f"Tab never reaches {describe(node)}")
    for window in showing_windows(app):
        if window.getState().contains(pyatspi.STATE_ACTIVE):
            walk(window, visit)


def tab_to(app, wanted):
    role, name = wanted.split("\t", 1)
    first = stop = current_stop(app)
    for _ in range(60):
        if stop is not None and stop[0] == role and stop[1] == name:
            return
        stop = press_tab_from(app, stop)
        if stop is None or stop == first:
            break
    faults.append(f"Tab never reaches {role} \"{name}\"")


def print_line(node, states):
    focused = "\tfocused" if states.contains(pyatspi.STATE_FOCUSED) else ""
    selected = "\tselected" if "--selected" in options and states.contains(
        pyatspi.STATE_SELECTED) else ""
    value = ""
    if "--values" in options:
        try:
            value = f"\tvalue {node.queryValue().currentValue:g}"
        except NotImplementedError:
            pass
    where = ""
    if "--extents" in options:
        x, y, w, h = place(node)
        where = f"\t@{x},{y},{w}x{h}"
    print(f"{node.getRoleName()}\t{node.name}{focused}{selected}{value}{where}")


app = the_program()
if app is None:
    print(f"no program \"{program}\" on the accessibility bus", file=sys.stderr)
    sys.exit(2)
if "--tab-order" in options:
    tab_order(app)
elif "--tab-to" in options:
    tab_to(app, operands[0])
elif "--check" in options:
    for window in showing_windows(app):
        if window.getRoleName() not in WINDOW_ROLES:
            faults.append(f"window \"{window.name}\" has the role {window.getRoleName()}")
        walk(window, check)
    holders = keyboard_holders(app)
    if len(holders) > 1:
        faults.append("more than one object has the keyboard: "
                      + ", ".join(describe(h) for h in holders))
else:
    for window in app:
        walk(window, print_line)

for fault in faults:
    print(f"fault: {fault}" if "--check" not in options else fault)
sys.exit(1 if faults else 0)
