/*
 * Picks the screen the user works on. On X11 it asks the server for the active window's frame and
 * the pointer position, both in device pixels, and compares them with screen rectangles scaled to
 * match. Elsewhere it uses Qt's logical screen geometry and the cursor position. chooseMainScreen
 * then ranks the screens by window overlap, then by the pointer, then falls back to the primary
 * screen.
 */
#include "shell/windowing/MainScreen.h"
#include "platform/X11Properties.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

namespace {

// What the server says about where the user works. The requests go out together and the
// replies are read after: the panel's showing waits on each round trip.
struct Whereabouts {
    std::optional<QRect> focusedWindow;
    std::optional<QPoint> pointer;
};

// The active window's rectangle on the root window, in the server's pixels; none for a
// desktop window, which spans every screen and so says nothing about where the user works.
std::optional<QRect> frameOf(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window) {
    // All three requests go out before any reply is read, so they share one wait.
    const xcb_get_property_cookie_t type =
        askProperty(connection, window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
    const xcb_get_geometry_cookie_t size = xcb_get_geometry(connection, window);
    const xcb_translate_coordinates_cookie_t place =
        xcb_translate_coordinates(connection, window, root, 0, 0);
    const bool desktop = propertyReply32(connection, type, XCB_ATOM_ATOM)
                             .contains(internAtom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP"));
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, size, &error);
    // Errors are discarded; a failed request leaves its reply null, and then no frame is returned.
    free(error);
    error = nullptr;
    xcb_translate_coordinates_reply_t* origin =
        xcb_translate_coordinates_reply(connection, place, &error);
    free(error);
    std::optional<QRect> frame;
    if (!desktop && geometry && origin)
        frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    free(geometry);
    free(origin);
    return frame;
}

Whereabouts whereabouts(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_get_property_cookie_t active =
        askProperty(connection, root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    const xcb_query_pointer_cookie_t pointerCookie = xcb_query_pointer(connection, root);
    const QList<quint32> activeWindow = propertyReply32(connection, active, XCB_ATOM_WINDOW);
    Whereabouts found;
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(connection, pointerCookie, nullptr);
    // A pointer on another X screen gives coordinates that mean nothing here.
    if (pointer && pointer->same_screen)
        found.pointer = QPoint(pointer->root_x, pointer->root_y);
    free(pointer);
    if (!activeWindow.isEmpty() && activeWindow.first() != XCB_WINDOW_NONE)
        found.focusedWindow = frameOf(connection, root, activeWindow.first());
    return found;
}

// Qt keeps a screen's origin in the server's pixels and divides only its size.
QRect nativeGeometry(const QScreen* screen) {
    const QRect geometry = screen->geometry();
    // For example, a geometry of (1920, 0, 1280x720) at ratio 1.5 becomes (1920, 0, 1920x1080).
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
            // Computed in 64 bits, since the product of two large ints can overflow.
            const qint64 area = qint64(overlap.width()) * overlap.height();
            // Strictly larger, so a tie keeps the lower index, and a window that touches no screen
            // leaves best at -1. For example, a window at (1800, 100, 400x300) over screens (0, 0,
            // 1920x1080) and (1920, 0, 1920x1080) overlaps them by 36,000 and 84,000 pixels, so
            // screen 1 wins.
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
    // indexOf gives -1 when there is no primary screen; then, as for any index out of range, the
    // first screen is taken.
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
        // Without a root window, only the primary fallback is left.
        if (root != XCB_WINDOW_NONE) {
            const Whereabouts found = whereabouts(connection, root);
            focusedWindow = found.focusedWindow;
            pointer = found.pointer;
        }
    } else {
        for (const QScreen* screen : screens)
            rects << screen->geometry();
        pointer = QCursor::pos();
    }
    const int index = chooseMainScreen(rects, focusedWindow, pointer,
                                       int(screens.indexOf(QGuiApplication::primaryScreen())));
    // rects holds one entry per screen in the same order, so any index returned is valid here.
    return index < 0 ? nullptr : screens[index];
}
