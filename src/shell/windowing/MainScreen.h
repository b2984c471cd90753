#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

class QScreen;

// The screen the user is working on: the one that shows the focused window (on X11, the
// window manager's active window), else the one under the pointer, else the primary one.
// None only when there is no screen at all.
QScreen* mainScreen();

// The choice itself, over rectangles in one coordinate space: the screen that holds the
// largest part of the focused window, else the screen that holds the pointer, else
// `primary`; -1 when `screens` is empty.
int chooseMainScreen(const QList<QRect>& screens, const std::optional<QRect>& focusedWindow,
                     const std::optional<QPoint>& pointer, int primary);
