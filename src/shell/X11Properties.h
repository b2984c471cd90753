#pragma once

#include <QList>
#include <xcb/xcb.h>

// The X server connection when the program runs on X11; null on any other platform.
xcb_connection_t* x11Connection();
// The first screen's root window; XCB_WINDOW_NONE when the server has no screen.
xcb_window_t rootWindow(xcb_connection_t* connection);

// Small synchronous reads of window-manager hints. A window that is gone, or a property
// that is missing or of another type, reads as empty, never as an X error in Qt's queue.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);
QList<quint32> property32(xcb_connection_t* connection, xcb_window_t window, const char* name,
                          xcb_atom_t type);
