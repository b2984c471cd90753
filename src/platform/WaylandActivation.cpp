/*
 * Binds the compositor's xdg_activation_v1 on Qt's own Wayland display the first time it is
 * needed, then activates windows with tokens and asks for new ones. Until the registry announces
 * the interface, the latest window and token and every token request wait in one shared state. The
 * announcement sends them, and a sync that is answered first fails the waiting requests with an
 * empty token. Each token answer arrives through a listener and reaches its caller through
 * finish(), posted to the event loop.
 */
#include "platform/WaylandActivation.h"

#include "xdg-activation-v1-client-protocol.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>
#include <vector>
#include <wayland-client.h>

namespace {

// done runs only while context still exists; the QPointer clears itself when its object is
// destroyed.
struct TokenRequest {
    QPointer<QObject> context;
    std::function<void(const QString&)> done;
};

// The compositor's activation interface, bound once on Qt's own connection. Its
// announcement arrives through Qt's event loop, like every other Wayland event.
struct Activation {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    xdg_activation_v1* interface = nullptr;
    bool announcementsRead = false;
    // Only one window waits: a second activateWithToken before the announcement replaces the
    // first.
    QPointer<QWindow> pendingWindow;
    QString pendingToken;
    std::vector<TokenRequest> pendingRequests;
};

Activation& activation() {
    static Activation state;
    return state;
}

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void* integrationResource(const char* name) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? native->nativeResourceForIntegration(name) : nullptr;
}

wl_surface* surfaceOf(QWindow* window) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native && window
               ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window))
               : nullptr;
}

void send(QWindow* window, const QString& token) {
    Activation& state = activation();
    wl_surface* surface = surfaceOf(window);
    if (!surface)
        return;
    xdg_activation_v1_activate(state.interface, token.toUtf8().constData(), surface);
    wl_display_flush(state.display);
}

void finish(TokenRequest request, const QString& token) {
    // Always from the event loop, never inside the caller or a Wayland callback.
    QObject* context = request.context ? request.context.data() : qApp;
    // Posted with a zero timeout, so done runs later from the event loop even when the token came
    // at once.
    QTimer::singleShot(0, context, [request = std::move(request), token] {
        if (request.context)
            request.done(token);
    });
}

void tokenDone(void* data, xdg_activation_token_v1* token, const char* text) {
    // The listener's data is the request that askForToken allocated; both it and the token object
    // end here.
    auto* request = static_cast<TokenRequest*>(data);
    finish(std::move(*request), QString::fromUtf8(text));
    delete request;
    xdg_activation_token_v1_destroy(token);
}

const xdg_activation_token_v1_listener kTokenListener{tokenDone};

void askForToken(TokenRequest request) {
    Activation& state = activation();
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(state.interface);
    // The compositor weighs the request by the input it names and the window it comes from.
    const auto serial = quint32(quintptr(integrationResource("serial")));
    if (auto* seat = static_cast<wl_seat*>(integrationResource("wl_seat")); seat && serial)
        xdg_activation_token_v1_set_serial(token, serial, seat);
    if (wl_surface* surface = surfaceOf(QGuiApplication::focusWindow()))
        xdg_activation_token_v1_set_surface(token, surface);
    xdg_activation_token_v1_add_listener(token, &kTokenListener,
                                         new TokenRequest(std::move(request)));
    xdg_activation_token_v1_commit(token);
    wl_display_flush(state.display);
}

void announced(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    Activation& state = activation();
    // Only the first announcement of the activation interface is bound; other interfaces, and any
    // later announcement, are ignored.
    if (state.interface || std::strcmp(interface, xdg_activation_v1_interface.name) != 0)
        return;
    state.interface = static_cast<xdg_activation_v1*>(
        wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    if (state.pendingWindow && !state.pendingToken.isEmpty())
        send(state.pendingWindow, state.pendingToken);
    state.pendingWindow.clear();
    state.pendingToken.clear();
    // exchange empties the queue before the loop runs, so it stays empty for later requests.
    for (TokenRequest& request : std::exchange(state.pendingRequests, {}))
        askForToken(std::move(request));
}

void withdrawn(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener{announced, withdrawn};

// Binds the registry on Qt's connection the first time; false off Wayland.
bool connectToCompositor() {
    Activation& state = activation();
    // A set display means the registry was bound already, so the listener is added only once.
    if (state.display)
        return true;
    if (!onWayland())
        return false;
    state.display = static_cast<wl_display*>(integrationResource("wl_display"));
    if (!state.display)
        return false;
    state.registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(state.registry, &kRegistryListener, nullptr);
    // A compositor without the interface answers this sync after all its announcements.
    wl_callback* sync = wl_display_sync(state.display);
    // Capture-free, so the lambda converts to the plain function pointer the listener holds; after
    // it runs, a request with no interface fails at once.
    static const wl_callback_listener kSyncListener{[](void*, wl_callback* callback, uint32_t) {
        Activation& state = activation();
        state.announcementsRead = true;
        for (TokenRequest& request : std::exchange(state.pendingRequests, {}))
            finish(std::move(request), QString());
        wl_callback_destroy(callback);
    }};
    wl_callback_add_listener(sync, &kSyncListener, nullptr);
    wl_display_flush(state.display);
    return true;
}

} // namespace

bool activateWithToken(QWindow* window, const QString& token) {
    if (!window || token.isEmpty() || !connectToCompositor())
        return false;
    Activation& state = activation();
    // Returns true whether the token goes out now or waits for the announcement.
    if (state.interface) {
        send(window, token);
    } else {
        state.pendingWindow = window;
        state.pendingToken = token;
    }
    return true;
}

void requestActivationToken(QObject* context, std::function<void(const QString&)> done) {
    TokenRequest request{context, std::move(done)};
    Activation& state = activation();
    // Fails at once off Wayland, or when the announcements ended without the interface; asks now
    // when the interface is bound; otherwise waits for the announcement or the sync.
    if (!connectToCompositor() || (state.announcementsRead && !state.interface))
        finish(std::move(request), QString());
    else if (state.interface)
        askForToken(std::move(request));
    else
        state.pendingRequests.push_back(std::move(request));
}
