#pragma once

#include "platform/updates/UpdateUserDriver.h"

#include <QDialog>

class QPushButton;

// The update window: what is new, and the three answers. Closing it counts as
// "Remind Me Later". `chosen` is emitted once.
class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    UpdateDialog(const AppcastItem& update, const QString& currentVersion,
                 QWidget* parent = nullptr);

    QPushButton* downloadButton() const { return m_download; }
    QPushButton* skipButton() const { return m_skip; }

signals:
    void chosen(UpdateChoice choice);

protected:
    void done(int result) override;

private:
    void choose(UpdateChoice choice);

    QPushButton* m_download;
    QPushButton* m_remindLater;
    QPushButton* m_skip;
    bool m_answered = false;
};
