#!/usr/bin/python3
"""A file manager for the end-to-end tests, as GNOME Files is one to the program: it owns
org.freedesktop.FileManager1 on the session bus and, for each ShowItems call, opens a
window titled "revealed" with the startup identifier it was given, and appends the items
and that identifier to a record. Prints "ready" once it owns the name.

    revealed-window.py RECORD"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gio, GLib, Gtk  # noqa: E402

INTERFACE = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startupId" direction="in"/>
    </method>
    <method name="ShowFolders">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startupId" direction="in"/>
    </method>
    <method name="ShowItemProperties">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startupId" direction="in"/>
    </method>
  </interface>
</node>"""


def main():
    record = sys.argv[1]

    def show(uris, startup):
        with open(record, "a", encoding="utf-8") as out:
            out.write(f"{' '.join(uris)}\t{startup}\n")
        window = Gtk.Window(title="revealed")
        window.set_default_size(400, 300)
        window.add(Gtk.Label(label="\n".join(uris)))
        # As a file manager already running does: the window takes the caller's right to
        # the focus.
        if startup:
            window.set_startup_id(startup)
        window.show_all()
        window.present()

    def on_call(_connection, _sender, _path, _interface, _method, parameters, invocation):
        uris, startup = parameters.unpack()
        invocation.return_value(None)
        show(uris, startup)

    def on_bus(connection, _name):
        info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
        connection.register_object("/org/freedesktop/FileManager1", info, on_call, None, None)

    def on_name(_connection, _name):
        print("ready", flush=True)

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1",
                     Gio.BusNameOwnerFlags.REPLACE, on_bus, on_name, lambda *_: Gtk.main_quit())
    Gtk.main()


if __name__ == "__main__":
    main()
