#pragma once

#include <QLabel>

// One line under the list that says why the last request to the desktop (opening a file,
// revealing it) came to nothing. Hidden until a failure is told; clear() hides it again.
class FailureLine : public QLabel {
    Q_OBJECT
public:
    explicit FailureLine(QWidget* parent = nullptr);

    void showFailure(const QString& message);
    void clear();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColour();
};
