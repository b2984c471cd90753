#pragma once

#include "platform/updates/Appcast.h"

#include <QString>
#include <functional>

struct UpdateState {
    bool userInitiated = false;
};

enum class UpdateChoice { Download, RemindLater, Skip };

// What the updater tells the program around showing an update. The updater may call
// from any thread; implementations must not assume the main one.
class UpdateUserDriverDelegate {
public:
    virtual ~UpdateUserDriverDelegate() = default;
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    // Whether the updater should show an update found by a scheduled check itself.
    virtual bool shouldHandleShowingScheduledUpdate(const AppcastItem& update,
                                                    bool immediateFocus) const = 0;
    virtual void willHandleShowingUpdate(bool handleShowingUpdate, const AppcastItem& update,
                                         const UpdateState& state) = 0;
    virtual void didReceiveUserAttention(const AppcastItem& update) = 0;
    virtual void willFinishUpdateSession() = 0;
};

// The updater's windows. Lives in the user-interface layer; the updater only calls it.
class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;
    // Shows the update; `reply` must be called once with the user's choice.
    virtual void showUpdateFound(const AppcastItem& update, const QString& currentVersion,
                                 std::function<void(UpdateChoice)> reply) = 0;
    virtual void showUpdateInFocus() = 0;
    virtual void showUpToDate(const QString& currentVersion) = 0;
    virtual void showUpdaterError(const QString& message) = 0;
};
