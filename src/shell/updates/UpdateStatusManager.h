#pragma once

#include "platform/updates/UpdateUserDriver.h"

#include <QObject>
#include <QString>
#include <optional>

// Whether the updater has an update waiting for the user, and its version. The updater
// may call in from any thread; the fields change only on the main thread, afterwards.
class UpdateStatusManager : public QObject, public UpdateUserDriverDelegate {
    Q_OBJECT
public:
    static UpdateStatusManager& shared();
    explicit UpdateStatusManager(QObject* parent = nullptr);

    bool updateAvailable() const { return m_updateAvailable; }
    std::optional<QString> newVersion() const { return m_newVersion; }

    void markUpdateAvailable(const AppcastItem& update);
    void clearUpdateAvailable();

    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool shouldHandleShowingScheduledUpdate(const AppcastItem&, bool) const override {
        return false;
    }
    void willHandleShowingUpdate(bool handleShowingUpdate, const AppcastItem& update,
                                 const UpdateState& state) override;
    void didReceiveUserAttention(const AppcastItem& update) override;
    void willFinishUpdateSession() override;

signals:
    void updateAvailableChanged();
    void newVersionChanged();

private:
    void setUpdateAvailable(bool value);
    void setNewVersion(const std::optional<QString>& value);

    bool m_updateAvailable = false;
    std::optional<QString> m_newVersion;
};
