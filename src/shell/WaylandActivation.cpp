/*
 * Sends an xdg-activation request for a window's surface over Qt's own Wayland connection. The
 * first call fetches the wl_display and creates a registry with a listener. announced() binds the
 * activation global when the compositor lists it. Until then only the latest window and token wait
 * in the process-wide static state, and announced() sends them once the global is bound.
 */
#include "shell/WaylandActivation.h"

#include "xdg-activation-v1-client-protocol.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

namespace {

// The compositor's activation interface, bound once on Qt's own connection. Its
// announcement arrives through Qt's event loop, like every other Wayland event.
struct Activation {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    xdg_activation_v1* interface = nullptr;
    // QPointer clears itself if the window is destroyed before the announcement, so announced()
    // then sends nothing.
    QPointer<QWindow> pendingWindow;
    // Only one request can wait: a second call before binding replaces the first window and token.
    QString pendingToken;
};

Activation& activation() {
    static Activation state;
    return state;
}

wl_surface* surfaceOf(QWindow* window) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window))
                  : nullptr;
}

void send(QWindow* window, const QString& token) {
    Activation& state = activation();
    wl_surface* surface = surfaceOf(window);
    // With no surface the request is dropped silently, though activateWithToken has already
    // returned true.
    if (!surface)
        return;
    xdg_activation_v1_activate(state.interface, token.toUtf8().constData(), surface);
    // Flushing pushes the request out at once instead of waiting for Qt's next flush.
    wl_display_flush(state.display);
}

void announced(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    Activation& state = activation();
    // Only the first matching global is bound, at version 1; any later announcement is ignored.
    if (state.interface || std::strcmp(interface, xdg_activation_v1_interface.name) != 0)
        return;
    state.interface = static_cast<xdg_activation_v1*>(
        wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    if (state.pendingWindow && !state.pendingToken.isEmpty())
        send(state.pendingWindow, state.pendingToken);
    // Cleared even when the window is gone or had no surface, so a pending token is used at most
    // once.
    state.pendingWindow.clear();
    state.pendingToken.clear();
}

void withdrawn(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener{announced, withdrawn};

} // namespace

bool activateWithToken(QWindow* window, const QString& token) {
    // startsWith also accepts platform names such as "wayland-egl".
    if (!window || token.isEmpty() || !QGuiApplication::platformName().startsWith("wayland"))
        return false;
    Activation& state = activation();
    // When no display can be had, state.display stays null and setup is tried again on the next
    // call.
    if (!state.display) {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        state.display =
            native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"))
                   : nullptr;
        if (!state.display)
            return false;
        state.registry = wl_display_get_registry(state.display);
        wl_registry_add_listener(state.registry, &kRegistryListener, nullptr);
        // The flush sends get_registry now, but the announcements come through Qt's event loop, so
        // on this first call state.interface is still null and the request waits.
        wl_display_flush(state.display);
    }
    if (state.interface) {
        send(window, token);
    } else {
        state.pendingWindow = window;
        state.pendingToken = token;
    }
    // True means sent or queued, not that the compositor gave the window the keyboard.
    return true;
}
