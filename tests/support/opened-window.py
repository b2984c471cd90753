#!/usr/bin/python3
"""A desktop application for the end-to-end tests, as an editor is one: started with a
file, it opens a window titled "opened" and appends the file and the startup identifier
it was given (DESKTOP_STARTUP_ID, or XDG_ACTIVATION_TOKEN) to a record.

    opened-window.py RECORD FILE"""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    record, path = sys.argv[1], sys.argv[2]
    startup = os.environ.get("DESKTOP_STARTUP_ID") or os.environ.get("XDG_ACTIVATION_TOKEN", "")
    with open(record, "a", encoding="utf-8") as out:
        out.write(f"{path}\t{startup}\n")
    window = Gtk.Window(title="opened")
    window.set_default_size(400, 300)
    window.add(Gtk.Label(label=os.path.basename(path)))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
