#pragma once

class QWidget;

// Brings a shown window to the front with the keyboard, even when the request does not
// follow a click in this program (a hotkey, another launch). Qt's own request carries
// the time of the program's last input, which the X server and window managers refuse
// once another window took the focus later; here the request is made "now", through
// the window manager when there is one, else straight to the server.
void activateWindowNow(QWidget* window);
