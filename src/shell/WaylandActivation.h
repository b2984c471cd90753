#pragma once

#include <QString>

class QWindow;

// Hands a shown window the activation token a launch brought along (xdg-activation),
// which is what lets a Wayland compositor give it the keyboard. Returns false when the
// program does not run on Wayland or the compositor offers no activation. Never waits
// on the compositor: without its activation interface yet, the request goes out once
// the compositor has announced it.
bool activateWithToken(QWindow* window, const QString& token);
