/*
 * Tests how the launcher picks the screen it comes up on. chooseMainScreen is checked as a pure
 * function of the screen rectangles, an optional focused-window rectangle, an optional pointer
 * position and a primary index. The second test needs an X server with two side-by-side screens:
 * OtherProgram, on its own xcb connection, opens and focuses windows and moves the pointer before
 * a delegate presents the launcher, and the panel must end up centred on the expected screen. Each
 * OtherProgram removes the active-window record when destroyed, so rows do not see each other's
 * focus.
 */
#include "shell/windowing/MainScreen.h"
#include "platform/Installed.h"
#include "platform/X11Properties.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/store/UserDefaults.h"
#include "shell/BrindlequayAppDelegate.h"
#include "shell/FloatingPanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// Another program on the same X server: its windows, the window manager's record of
// which one is active, and the pointer.
class OtherProgram {
public:
    // m_root stays XCB_WINDOW_NONE when the connection failed, which is what connected() reports;
    // otherwise it holds the root of the first screen.
    OtherProgram() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (!xcb_connection_has_error(m_connection))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    // Removes the active-window record it may have set. Closing the connection also lets the
    // server destroy the windows this client created.
    ~OtherProgram() {
        xcb_delete_property(m_connection, m_root, atom("_NET_ACTIVE_WINDOW"));
        xcb_flush(m_connection);
        xcb_disconnect(m_connection);
    }
    bool connected() const { return m_root != XCB_WINDOW_NONE; }

    // Creates a mapped top-level window at rect with no border. With desktop set, the window type
    // is written before mapping, so anything reading it sees the desktop type from the start.
    // Coordinates are narrowed to the 16-bit fields the X protocol uses.
    xcb_window_t openWindow(const QRect& rect, bool desktop = false) {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, int16_t(rect.x()),
                          int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (desktop) {
            const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window,
                                atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
        }
        xcb_map_window(m_connection, window);
        return window;
    }
    void closeWindow(xcb_window_t window) { xcb_destroy_window(m_connection, window); }
    // What a window manager records when the user focuses a window.
    void setActiveWindow(xcb_window_t window) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &window);
    }
    void movePointer(const QPoint& to) {
        xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0, int16_t(to.x()),
                         int16_t(to.y()));
    }
    // A round trip: the server has applied every request sent so far.
    void sync() {
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    // Where the server has a window, as the user sees it.
    QRect placeOnScreen(xcb_window_t window) {
        // Translating the window's origin into root coordinates gives its on-screen place even
        // when a window manager has put it inside a frame. An empty rect comes back if either
        // reply is missing.
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        QRect rect;
        if (geometry && origin)
            rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        free(geometry);
        free(origin);
        return rect;
    }

private:
    xcb_atom_t atom(const char* name) { return internAtom(m_connection, name); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// Returns null when no screen has the name; rows name their screens "left" and "right".
QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// The two screens the second test expects: side by side, each 1280 by 1024, the left one at the
// origin.
const QRect kLeft(0, 0, 1280, 1024);
const QRect kRight(1280, 0, 1280, 1024);

} // namespace

class TestMainScreen : public QObject {
    Q_OBJECT
    Installed<GlobalHotkeyService> m_installedHotkeys{UserDefaults::standard(), nullptr,
                                                      HotkeyNames::withDefaults()};
private slots:
    void choice_data();
    void choice();
    void panelComesUpWhereTheUserWorks_data();
    void panelComesUpWhereTheUserWorks();
};

// chosen is an index into screens, or -1 when there are none. For example, a window spanning 1000
// to 1600 overlaps the left screen by 280 pixels and the right by 320, so the right screen, index
// 1, wins even with the pointer on the left.
void TestMainScreen::choice_data() {
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<std::optional<QRect>>("window");
    QTest::addColumn<std::optional<QPoint>>("pointer");
    QTest::addColumn<int>("primary");
    QTest::addColumn<int>("chosen");
    const QList<QRect> two{kLeft, kRight};
    QTest::newRow("no screens") << QList<QRect>{} << std::optional(QRect(0, 0, 10, 10))
                                << std::optional(QPoint(1, 1)) << 0 << -1;
    QTest::newRow("window beats pointer") << two << std::optional(QRect(1500, 100, 400, 300))
                                          << std::optional(QPoint(10, 10)) << 0 << 1;
    QTest::newRow("window across both: the larger part")
        << two << std::optional(QRect(1000, 100, 600, 300)) << std::optional(QPoint(10, 10)) << 0
        << 1;
    QTest::newRow("window on no screen: the pointer")
        << two << std::optional(QRect(5000, 0, 100, 100)) << std::optional(QPoint(2000, 10)) << 0
        << 1;
    QTest::newRow("no window: the pointer")
        << two << std::optional<QRect>() << std::optional(QPoint(2000, 10)) << 0 << 1;
    // The pointer at x 1500 lies in the gap between the left screen and the small one at 2000, so
    // it counts for neither, and the primary, index 1, is chosen.
    QTest::newRow("pointer between screens: the primary")
        << QList<QRect>{kLeft, QRect(2000, 0, 100, 100)} << std::optional<QRect>()
        << std::optional(QPoint(1500, 10)) << 1 << 1;
    QTest::newRow("nothing known: the primary")
        << two << std::optional<QRect>() << std::optional<QPoint>() << 1 << 1;
}

void TestMainScreen::choice() {
    QFETCH(QList<QRect>, screens);
    QFETCH(std::optional<QRect>, window);
    QFETCH(std::optional<QPoint>, pointer);
    QFETCH(int, primary);
    QFETCH(int, chosen);
    // The same call runs with no display at all, since every input comes from the row.
    QCOMPARE(chooseMainScreen(screens, window, pointer, primary), chosen);
}

// focused sets up the active window: none leaves no record, normal opens and focuses the window,
// gone focuses it and then closes it so that the record names a window that no longer exists, and
// desktop focuses a desktop-type window covering both screens. In the last two, the pointer must
// decide.
void TestMainScreen::panelComesUpWhereTheUserWorks_data() {
    QTest::addColumn<QString>("focused"); // none, normal, gone or desktop
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QString>("screen");
    const QRect onRight(1500, 100, 400, 300);
    const QRect onLeft(100, 100, 400, 300);
    QTest::newRow("focused window on the right, pointer on the left")
        << "normal" << onRight << QPoint(100, 100) << "right";
    QTest::newRow("focused window on the left, pointer on the right")
        << "normal" << onLeft << QPoint(2000, 500) << "left";
    QTest::newRow("focused window mostly on the right")
        << "normal" << QRect(1000, 100, 600, 300) << QPoint(100, 100) << "right";
    QTest::newRow("no focused window, pointer on the right")
        << "none" << QRect() << QPoint(2000, 500) << "right";
    QTest::newRow("focused window closed, pointer on the right")
        << "gone" << onLeft << QPoint(2000, 500) << "right";
    QTest::newRow("desktop focused, pointer on the right")
        << "desktop" << QRect(0, 0, 2560, 1024) << QPoint(2000, 500) << "right";
}

void TestMainScreen::panelComesUpWhereTheUserWorks() {
    QFETCH(QString, focused);
    QFETCH(QRect, window);
    QFETCH(QPoint, pointer);
    QFETCH(QString, screen);
    // The row geometries assume the xcb platform and exactly two screens, so the test stops early
    // on any other setup.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QScreen* expected = screenNamed(screen);
    QVERIFY(expected);
    QCOMPARE(expected->geometry(), screen == QLatin1String("left") ? kLeft : kRight);

    OtherProgram other;
    QVERIFY(other.connected());
    if (focused != QLatin1String("none")) {
        const xcb_window_t id = other.openWindow(window, focused == QLatin1String("desktop"));
        other.setActiveWindow(id);
        if (focused == QLatin1String("gone"))
            other.closeWindow(id);
    }
    other.movePointer(pointer);
    // The round trip makes sure the server has applied the window, the focus record and the
    // pointer move before the delegate reads them.
    other.sync();

    // A new delegate per row, built after the scene is set up, so the launcher chooses against
    // this row's state.
    BrindlequayAppDelegate delegate;
    delegate.presentLauncher();
    FloatingPanel& panel = delegate.launcher();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Three views of the same placement: Qt's own frame geometry, then where the X server reports
    // the window after any window manager moves (which can lag and is therefore retried), then the
    // screen Qt assigns to the panel.
    QCOMPARE(panel.frameGeometry().center(), expected->geometry().center());
    QTRY_COMPARE(other.placeOnScreen(xcb_window_t(panel.winId())).center(),
                 expected->geometry().center());
    QTRY_COMPARE(panel.screen(), expected);
}

QTEST_MAIN(TestMainScreen)
#include "MainScreenTest.moc"
