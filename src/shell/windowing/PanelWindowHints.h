#pragma once

class QWidget;

// Keeps a floating panel out of taskbars, pagers and the window switcher, as panels are:
// adds _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER to the window's state.
// Call it while the window is unmapped (before every show): a window manager drops the
// state of a withdrawn window, and Qt merges what it finds there into the state it maps
// the window with. Does nothing off X11.
void keepOffTaskbar(QWidget* window);
