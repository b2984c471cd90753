#pragma once

#include <QObject>
#include <memory>

class Updater;
class UpdateDialogDriver;

// Owns the updater, started at once, with the shared status manager as the delegate
// that hears about updates and the update dialog as its windows.
class UpdaterController : public QObject {
    Q_OBJECT
public:
    explicit UpdaterController(QObject* parent = nullptr);
    ~UpdaterController() override;

    Updater* updater() const { return m_updater; }

private:
    std::unique_ptr<UpdateDialogDriver> m_driver;
    Updater* m_updater;
};
