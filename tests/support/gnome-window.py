#!/usr/bin/python3
"""Another program's window on the GNOME Wayland session: a plain GTK window titled
"elsewhere", for the program's panel to lose the focus to."""
import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

window = Gtk.Window(title="elsewhere")
window.set_default_size(400, 300)
window.connect("destroy", Gtk.main_quit)
window.add(Gtk.Label(label="another program"))
window.show_all()
Gtk.main()
