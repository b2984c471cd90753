#pragma once

#include <QList>
#include <xcb/xcb.h>

// Small synchronous reads of window-manager hints. A window that is gone, or a property
// that is missing or of another type, reads as empty, never as an X error in Qt's queue.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);
QList<quint32> property32(xcb_connection_t* connection, xcb_window_t window, const char* name,
                          xcb_atom_t type);
