#pragma once

#include <QString>

class QWidget;

// Brings a shown window to the front with the keyboard, even when the request does not
// follow a click in this program (a hotkey, another launch). Qt's own request carries
// the time of the program's last input, which the X server and window managers refuse
// once another window took the focus later; here the request carries the server's
// current time, through the window manager when there is one, else straight to the
// server. On Wayland only the activation token of a launch can win the keyboard.
void activateWindowNow(QWidget* window);

// The activation token (XDG_ACTIVATION_TOKEN) of the launch that asked for a window;
// the next activation hands it to the compositor, once.
void setActivationToken(const QString& token);
