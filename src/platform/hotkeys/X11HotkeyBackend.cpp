/*
 * Grabs each bound combination on the X root window through XCB and turns matching key presses
 * into activated signals. bind releases the name's old grabs, then grabs the new combination for
 * every keycode of its keysym in four lock variants. A grab refused with BadAccess is reported as
 * a TakenByProgram problem. Events reach handleEvent through Qt's native event filter on Qt's
 * connection, or through a socket notifier on a private one. A keyboard mapping change recomputes
 * the NumLock mask and regrabs every shortcut.
 */
#include "platform/hotkeys/X11HotkeyBackend.h"

#include "platform/keys/KeysymNames.h"
#include "platform/keys/Modifiers.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <cstdlib>

namespace {

constexpr quint16 kCapsLockMask = XCB_MOD_MASK_LOCK;
// The X protocol error code for BadAccess, which a grab gets when another client already holds
// that key and modifier combination.
constexpr quint8 kBadAccess = 10;
constexpr quint32 kNumLockKeysym = 0xff7f;

} // namespace

std::unique_ptr<X11HotkeyBackend> X11HotkeyBackend::create(const QString& displayName) {
    // Qt's connection is reused only when no display is named. A named display, or a Qt not
    // running on xcb, gets a connection of its own.
    if (auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (displayName.isEmpty() && x11->connection()) {
            xcb_connection_t* connection = x11->connection();
            const xcb_setup_t* setup = xcb_get_setup(connection);
            const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
            return std::unique_ptr<X11HotkeyBackend>(
                new X11HotkeyBackend(connection, false, screen->root));
        }
    }
    const QByteArray name = displayName.toLocal8Bit();
    // With neither a display name nor $DISPLAY there is nothing to connect to.
    if (name.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    // xcb_connect returns an object even on failure, so the error is tested and the object is
    // still freed.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks to the screen that xcb_connect reported, stopping at the last screen if that number is
    // out of range.
    for (int i = 0; i < screenNumber && it.rem > 1; ++i)
        xcb_screen_next(&it);
    return std::unique_ptr<X11HotkeyBackend>(new X11HotkeyBackend(connection, true, it.data->root));
}

X11HotkeyBackend::X11HotkeyBackend(xcb_connection_t* connection, bool ownConnection, quint32 root)
    : m_connection(connection), m_ownConnection(ownConnection), m_root(root),
      m_keySymbols(xcb_key_symbols_alloc(connection)) {
    // Computed before any grab so the lock variants use the right NumLock bit.
    refreshLockMasks();
    if (m_ownConnection) {
        m_notifier =
            new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &X11HotkeyBackend::readOwnEvents);
    } else {
        // On Qt's connection Qt reads the events, and this filter sees each one as Qt dispatches
        // it.
        qGuiApp->installNativeEventFilter(this);
    }
}

// Grabs are released and flushed before the symbols are freed or the connection closes, so grabs
// on Qt's connection do not outlive the backend.
X11HotkeyBackend::~X11HotkeyBackend() {
    if (!m_ownConnection && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
    const QStringList names = m_grabs.keys();
    for (const QString& name : names)
        ungrabAll(name);
    xcb_flush(m_connection);
    xcb_key_symbols_free(m_keySymbols);
    if (m_ownConnection)
        xcb_disconnect(m_connection);
}

void X11HotkeyBackend::bind(const QString& name, std::optional<Shortcut> shortcut) {
    // Each bind starts from no grabs. Removing a shortcut also clears its taken mark.
    ungrabAll(name);
    m_shortcuts.remove(name);
    if (shortcut) {
        m_shortcuts.insert(name, *shortcut);
        grabAll(name);
    } else {
        setTaken(name, false);
    }
    xcb_flush(m_connection);
    // Checking the grabs read from the socket; events queued meanwhile wait for us.
    if (m_ownConnection)
        QTimer::singleShot(0, this, &X11HotkeyBackend::readOwnEvents);
}

void X11HotkeyBackend::refreshLockMasks() {
    m_numLockMask = 0;
    // Scans the server's 8 modifier rows for any keycode that produces NumLock. For example, with
    // 2 keycodes per modifier and NumLock's code in row 4, the mask is 1<<4 = 0x10. Zero entries
    // are empty slots and are skipped, and the scan stops at the first matching row.
    xcb_keycode_t* numLockCodes = xcb_key_symbols_get_keycode(m_keySymbols, kNumLockKeysym);
    xcb_get_modifier_mapping_reply_t* reply = xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (reply && numLockCodes) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int mod = 0; mod < 8 && !m_numLockMask; ++mod) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[mod * perModifier + i];
                for (xcb_keycode_t* n = numLockCodes; code && *n != XCB_NO_SYMBOL; ++n)
                    if (*n == code)
                        m_numLockMask = quint16(1u << mod);
            }
        }
    }
    free(reply);
    free(numLockCodes);
    if (!m_numLockMask)
        m_numLockMask = XCB_MOD_MASK_2; // where NumLock sits on nearly every server
}

void X11HotkeyBackend::grabAll(const QString& name) {
    const Shortcut shortcut = m_shortcuts.value(name);
    const auto keysym = keysymForKeyCode(shortcut.keyCode);
    // A key code with no keysym, or a keysym that no key produces, grabs nothing and is not marked
    // taken.
    xcb_keycode_t* keycodes = keysym ? xcb_key_symbols_get_keycode(m_keySymbols, *keysym) : nullptr;
    if (!keycodes) {
        setTaken(name, false);
        return;
    }
    const quint16 base = Modifiers::toX11(shortcut.modifierFlags);
    // The four variants cover NumLock and CapsLock each on or off. A base of 0x4 with NumLock at
    // 0x10 gives 0x4, 0x14, 0x6 and 0x16.
    const std::array<quint16, 4> variants{base, quint16(base | m_numLockMask),
                                          quint16(base | kCapsLockMask),
                                          quint16(base | m_numLockMask | kCapsLockMask)};
    // Not owner events: a press is reported on the root window even while one of our
    // own windows has focus, so the panel never takes the hotkey for ordinary typing.
    std::vector<std::pair<Grab, xcb_void_cookie_t>> pending;
    for (xcb_keycode_t* code = keycodes; *code != XCB_NO_SYMBOL; ++code) {
        for (quint16 modifiers : variants) {
            // All grabs are sent before any is checked, so the errors are collected together
            // rather than waiting after each grab.
            const xcb_void_cookie_t cookie =
                xcb_grab_key_checked(m_connection, 0, m_root, modifiers, *code, XCB_GRAB_MODE_ASYNC,
                                     XCB_GRAB_MODE_ASYNC);
            pending.push_back({Grab{*code, modifiers}, cookie});
        }
    }
    free(keycodes);
    bool heldElsewhere = false;
    for (const auto& [grab, cookie] : pending) {
        // A failed variant is left out of m_grabs. Only BadAccess counts as held by another
        // program; other errors just leave that variant ungrabbed.
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            heldElsewhere |= error->error_code == kBadAccess;
            free(error);
            continue;
        }
        m_grabs[name].push_back(grab);
    }
    // The name is marked taken if any single variant hit BadAccess, even when the others were
    // grabbed.
    setTaken(name, heldElsewhere);
}

std::optional<HotkeyProblem> X11HotkeyBackend::problem(const QString& name) const {
    if (!m_taken.contains(name))
        return std::nullopt;
    return HotkeyProblem{HotkeyProblem::Kind::TakenByProgram, {}, {}};
}

void X11HotkeyBackend::setTaken(const QString& name, bool taken) {
    // Emits only when the taken state actually flips.
    if (m_taken.contains(name) == taken)
        return;
    if (taken)
        m_taken.insert(name);
    else
        m_taken.remove(name);
    emit problemChanged(name);
}

void X11HotkeyBackend::ungrabAll(const QString& name) {
    // take removes the entry, so ungrabbing the same name twice sends nothing the second time.
    const std::vector<Grab> grabs = m_grabs.take(name);
    for (const Grab& grab : grabs)
        xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers);
}

void X11HotkeyBackend::readOwnEvents() {
    // Drains the whole queue, since one notifier wake-up may cover many events.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        handleEvent(event);
        free(event);
    }
}

bool X11HotkeyBackend::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    handleEvent(message);
    // Qt still sees the press, so its user time follows the hotkey.
    return false;
}

bool X11HotkeyBackend::handleEvent(void* raw) {
    auto* event = static_cast<xcb_generic_event_t*>(raw);
    // Masking the top bit also accepts events that another client sent.
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
        xcb_refresh_keyboard_mapping(m_keySymbols, mapping);
        // A pointer mapping change needs no regrab. Keyboard and modifier changes can move
        // keycodes and the NumLock bit.
        if (mapping->request != XCB_MAPPING_POINTER) {
            refreshLockMasks();
            const QStringList names = m_shortcuts.keys();
            for (const QString& name : names) {
                ungrabAll(name);
                grabAll(name);
            }
            xcb_flush(m_connection);
        }
        return false;
    }
    if (type != XCB_KEY_PRESS)
        return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (press->event != m_root)
        return false;
    // Keeps the low 8 modifier bits and drops both locks. For example, state 0x16 with NumLock at
    // 0x10 reduces to 0x4 and matches a Ctrl grab made in any lock variant.
    const quint16 state = press->state & 0xff & ~(m_numLockMask | kCapsLockMask);
    for (auto it = m_grabs.constBegin(); it != m_grabs.constEnd(); ++it) {
        for (const Grab& grab : it.value()) {
            if (grab.keycode == press->detail &&
                (grab.modifiers & ~(m_numLockMask | kCapsLockMask)) == state) {
                const QString name = it.key();
                // Handlers may rebind; report after this loop is done with the table.
                QMetaObject::invokeMethod(
                    this, [this, name] { emit activated(name); }, Qt::QueuedConnection);
                // Stops at the first matching grab. nativeEventFilter ignores this return value.
                return true;
            }
        }
    }
    return false;
}
