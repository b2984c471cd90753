#include "shell/windowing/PanelWindowHints.h"
#include "platform/X11Properties.h"

#include <QWidget>

void keepOffTaskbar(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    // Written without reading it first, one round trip less before the window is mapped:
    // the panel has no other state of its own, and Qt adds its own after.
    const auto id = xcb_window_t(window->winId());
    QList<xcb_atom_t> states;
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        if (const xcb_atom_t atom = internAtom(connection, name); atom != XCB_ATOM_NONE)
            states.append(atom);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                        internAtom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.constData());
    xcb_flush(connection);
}
