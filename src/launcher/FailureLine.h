#pragma once

#include <QLabel>

class FileBrowserModel;

// One line under the panel's list saying what the last change the user asked for could
// not do (the model's failureMessage); hidden while there is nothing to say.
class FailureLine : public QLabel {
    Q_OBJECT
public:
    FailureLine(FileBrowserModel& model, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void sync();
    void applyColor();

    FileBrowserModel& m_model;
};
