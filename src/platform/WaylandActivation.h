#pragma once

#include <QString>
#include <functional>

class QObject;
class QWindow;

// xdg-activation, the Wayland way of handing the keyboard from one program to another.
// Nothing here waits on the compositor: without its activation interface yet, requests go
// out once the compositor has announced it.

// Hands a shown window the activation token a launch brought along, which is what lets a
// Wayland compositor give it the keyboard. Returns false when the program does not run on
// Wayland or the compositor offers no activation.
bool activateWithToken(QWindow* window, const QString& token);

// Asks the compositor for a token another program's window can take the keyboard with,
// as from the program's window that has the keyboard and the user's last input. `done`
// runs from the event loop, while `context` lives, with the token: an empty one when the
// program does not run on Wayland or the compositor offers no activation.
void requestActivationToken(QObject* context, std::function<void(const QString&)> done);
