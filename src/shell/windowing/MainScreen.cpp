#include "shell/windowing/MainScreen.h"
#include "platform/X11Properties.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

namespace {

// A desktop window spans every screen, so it says nothing about where the user works.
bool isDesktopWindow(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_atom_t desktop = internAtom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP");
    return property32(connection, window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM).contains(desktop);
}

// The active window's rectangle on the root window, in the server's pixels.
std::optional<QRect> activeWindowFrame(xcb_connection_t* connection, xcb_window_t root) {
    const QList<quint32> active =
        property32(connection, root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    if (active.isEmpty() || active.first() == XCB_WINDOW_NONE)
        return std::nullopt;
    const xcb_window_t window = active.first();
    if (isDesktopWindow(connection, window))
        return std::nullopt;

    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), &error);
    free(error);
    error = nullptr;
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), &error);
    free(error);
    std::optional<QRect> frame;
    if (geometry && origin)
        frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    free(geometry);
    free(origin);
    return frame;
}

std::optional<QPoint> pointerOnRoot(xcb_connection_t* connection, xcb_window_t root) {
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    std::optional<QPoint> position;
    if (reply && reply->same_screen)
        position = QPoint(reply->root_x, reply->root_y);
    free(reply);
    return position;
}

// Qt keeps a screen's origin in the server's pixels and divides only its size.
QRect nativeGeometry(const QScreen* screen) {
    const QRect geometry = screen->geometry();
    return QRect(geometry.topLeft(), geometry.size() * screen->devicePixelRatio());
}

} // namespace

int chooseMainScreen(const QList<QRect>& screens, const std::optional<QRect>& focusedWindow,
                     const std::optional<QPoint>& pointer, int primary) {
    if (screens.isEmpty())
        return -1;
    if (focusedWindow) {
        int best = -1;
        qint64 bestArea = 0;
        for (int i = 0; i < screens.size(); ++i) {
            const QRect overlap = screens[i].intersected(*focusedWindow);
            const qint64 area = qint64(overlap.width()) * overlap.height();
            if (area > bestArea) {
                best = i;
                bestArea = area;
            }
        }
        if (best >= 0)
            return best;
    }
    if (pointer)
        for (int i = 0; i < screens.size(); ++i)
            if (screens[i].contains(*pointer))
                return i;
    return primary >= 0 && primary < screens.size() ? primary : 0;
}

QScreen* mainScreen() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> rects;
    std::optional<QRect> focusedWindow;
    std::optional<QPoint> pointer;
    if (xcb_connection_t* connection = x11Connection()) {
        const xcb_window_t root = rootWindow(connection);
        for (const QScreen* screen : screens)
            rects << nativeGeometry(screen);
        if (root != XCB_WINDOW_NONE) {
            focusedWindow = activeWindowFrame(connection, root);
            pointer = pointerOnRoot(connection, root);
        }
    } else {
        for (const QScreen* screen : screens)
            rects << screen->geometry();
        pointer = QCursor::pos();
    }
    const int index = chooseMainScreen(rects, focusedWindow, pointer,
                                       int(screens.indexOf(QGuiApplication::primaryScreen())));
    return index < 0 ? nullptr : screens[index];
}
