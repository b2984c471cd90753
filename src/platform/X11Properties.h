#pragma once

#include <QList>
#include <xcb/xcb.h>

class QScreen;

// The X server connection when the program runs on X11; null on any other platform.
xcb_connection_t* x11Connection();
// The first screen's root window; XCB_WINDOW_NONE when the server has no screen.
xcb_window_t rootWindow(xcb_connection_t* connection);

// The server's time now, from a property change Qt makes and reads back (one round trip);
// XCB_CURRENT_TIME off X11. A window manager weighs a request carrying it against the focus
// changes before it, where "current time" may be refused. `screen` null: the primary one.
xcb_timestamp_t serverTime(QScreen* screen = nullptr);

// Adds `mask` to the events this program takes from the root window.
void listenOnRoot(xcb_connection_t* connection, uint32_t mask);

// Small synchronous reads of window-manager hints. A window that is gone, or a property
// that is missing or of another type, reads as empty, never as an X error in Qt's queue.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);
QList<quint32> property32(xcb_connection_t* connection, xcb_window_t window, const char* name,
                          xcb_atom_t type);
// The same read in two halves, so that several requests share one round trip: ask for
// each, then take the replies.
xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, xcb_window_t window,
                                      const char* name, xcb_atom_t type);
QList<quint32> propertyReply32(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                               xcb_atom_t type);
