#pragma once

#include <QString>

class QWidget;

// Brings a shown window to the front with the keyboard, even when the request does not
// follow a click in this program (a hotkey, another launch). On X11 it sends one request,
// once the window manager has taken the window in, carrying the server's time when it was
// asked for: through the window manager when there is one, else straight to the server. Qt's own
// request is not sent: it carries the time of the program's last event and goes out
// late, refused once another window took the focus, or taking the focus back from it.
// On Wayland only the activation token of a launch can win the keyboard.
void activateWindowNow(QWidget* window);
// Shows and raises a window and brings it to the front with the keyboard; what the request
// carries is read before the window is shown.
void showActivated(QWidget* window);

// The activation token (XDG_ACTIVATION_TOKEN) of the launch that asked for a window;
// the next activation hands it to the compositor, once.
void setActivationToken(const QString& token);
