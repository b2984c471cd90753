#include "shell/windowing/WindowActivation.h"
#include "platform/X11Properties.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// A window manager on its own connection that takes map requests in but maps a window
// only when told, and counts the activation requests it is sent.
class FakeWindowManager {
public:
    FakeWindowManager() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask =
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        const xcb_window_t check = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, check, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root,
                            atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 32, 1, &check);
        m_activeAtom = atom("_NET_ACTIVE_WINDOW");
        sync();
    }
    ~FakeWindowManager() {
        xcb_delete_property(m_connection, m_root, atom("_NET_SUPPORTING_WM_CHECK"));
        xcb_flush(m_connection);
        xcb_disconnect(m_connection);
    }
    bool connected() const { return m_root != XCB_WINDOW_NONE; }

    // Reads what has come in, after a round trip on Qt's connection and its own: every
    // request the program has made so far has been seen.
    void settle() {
        QCoreApplication::processEvents();
        auto* qt = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
        sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & ~0x80) {
            case XCB_MAP_REQUEST:
                m_mapRequested << reinterpret_cast<xcb_map_request_event_t*>(event)->window;
                break;
            case XCB_CLIENT_MESSAGE: {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == m_activeAtom) {
                    m_activations << message->window;
                    m_lastTime = message->data.data32[1];
                }
                break;
            }
            default:
                break;
            }
            free(event);
        }
    }
    bool mapRequested(xcb_window_t window) const { return m_mapRequested.contains(window); }
    qsizetype activations(xcb_window_t window) const { return m_activations.count(window); }
    xcb_timestamp_t lastActivationTime() const { return m_lastTime; }
    // The window's user time, where the window keeps it.
    xcb_timestamp_t userTime(xcb_window_t window) {
        const QList<quint32> holder = property(window, "_NET_WM_USER_TIME_WINDOW", XCB_ATOM_WINDOW);
        const QList<quint32> time = property(holder.isEmpty() ? window : holder.first(),
                                             "_NET_WM_USER_TIME", XCB_ATOM_CARDINAL);
        return time.isEmpty() ? XCB_CURRENT_TIME : time.first();
    }
    void map(xcb_window_t window) {
        xcb_map_window(m_connection, window);
        sync();
    }

private:
    QList<quint32> property(xcb_window_t window, const char* name, xcb_atom_t type) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), type, 0, 1),
            nullptr);
        QList<quint32> values;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            values << *static_cast<const quint32*>(xcb_get_property_value(reply));
        free(reply);
        return values;
    }
    void sync() {
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    xcb_atom_t atom(const char* name) { return internAtom(m_connection, name); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
    xcb_timestamp_t m_lastTime = XCB_CURRENT_TIME;
    QList<xcb_window_t> m_mapRequested;
    QList<xcb_window_t> m_activations;
};

} // namespace

class TestWindowActivation : public QObject {
    Q_OBJECT
private slots:
    void shownWindowAsksBehindItsMapRequestOncePerShowing();
    void windowNotShownYetAsksOnceMapped();
};

// The request goes out before the window manager maps the window (it maps only after its
// next frame), its time written as the window's user time; asking again before then adds
// none, and a new showing asks anew.
void TestWindowActivation::shownWindowAsksBehindItsMapRequestOncePerShowing() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    FakeWindowManager manager;
    QVERIFY(manager.connected());
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.resize(200, 100);

    for (int showing = 1; showing <= 2; ++showing) {
        showActivated(&panel);
        activateWindowNow(&panel); // the presenter's own call, as the panel becomes key
        const auto id = xcb_window_t(panel.winId());
        QTRY_VERIFY((manager.settle(), manager.activations(id) == showing));
        QVERIFY(manager.mapRequested(id));
        // The request's time is the window's user time too, as the window manager reads it.
        QVERIFY(manager.lastActivationTime() != XCB_CURRENT_TIME);
        QCOMPARE(manager.userTime(id), manager.lastActivationTime());
        manager.map(id);
        manager.settle();
        QCOMPARE(manager.activations(id), showing);
        panel.hide();
    }
}

void TestWindowActivation::windowNotShownYetAsksOnceMapped() {
    FakeWindowManager manager;
    QVERIFY(manager.connected());
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.resize(200, 100);
    panel.winId();
    activateWindowNow(&panel);
    panel.show();
    const auto id = xcb_window_t(panel.winId());
    QTRY_VERIFY((manager.settle(), manager.mapRequested(id)));
    QCOMPARE(manager.activations(id), 0);
    manager.map(id);
    QTRY_COMPARE((manager.settle(), manager.activations(id)), 1);
}

QTEST_MAIN(TestWindowActivation)
#include "WindowActivationTest.moc"
