#include "platform/LaunchContext.h"

#include "platform/StartupNotification.h"

// GLib names a struct member `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

struct BqLaunchContext {
    GAppLaunchContext parent;
    char* token;
};

struct BqLaunchContextClass {
    GAppLaunchContextClass parent;
};

G_DEFINE_TYPE(BqLaunchContext, bq_launch_context, G_TYPE_APP_LAUNCH_CONTEXT)

BqLaunchContext* asLaunchContext(GAppLaunchContext* context) {
    return G_TYPE_CHECK_INSTANCE_CAST(context, bq_launch_context_get_type(), BqLaunchContext);
}

// GIO asks once per launch: for the environment of a program it starts, or the platform
// data of one it activates over D-Bus.
char* startupNotifyId(GAppLaunchContext* context, GAppInfo* info, GList*) {
    if (const char* token = asLaunchContext(context)->token)
        return g_strdup(token);
    const QString id = StartupNotification::begin(QString::fromUtf8(g_app_info_get_name(info)));
    return id.isEmpty() ? nullptr : g_strdup(id.toUtf8().constData());
}

void launchFailed(GAppLaunchContext* context, const char* id) {
    if (!asLaunchContext(context)->token)
        StartupNotification::end(QString::fromUtf8(id));
}

void finalize(GObject* object) {
    g_free(reinterpret_cast<BqLaunchContext*>(object)->token);
    G_OBJECT_CLASS(bq_launch_context_parent_class)->finalize(object);
}

void bq_launch_context_class_init(BqLaunchContextClass* type) {
    G_OBJECT_CLASS(type)->finalize = finalize;
    G_APP_LAUNCH_CONTEXT_CLASS(type)->get_startup_notify_id = startupNotifyId;
    G_APP_LAUNCH_CONTEXT_CLASS(type)->launch_failed = launchFailed;
}

void bq_launch_context_init(BqLaunchContext* context) {
    context->token = nullptr;
}

} // namespace

GAppLaunchContext* makeLaunchContext(const QString& token) {
    auto* context =
        static_cast<GAppLaunchContext*>(g_object_new(bq_launch_context_get_type(), nullptr));
    if (!token.isEmpty()) {
        const QByteArray text = token.toUtf8();
        asLaunchContext(context)->token = g_strdup(text.constData());
        // For programs that take the token from the environment whether or not their
        // desktop entry asks for startup notification.
        g_app_launch_context_setenv(context, "XDG_ACTIVATION_TOKEN", text.constData());
    }
    return context;
}
