#pragma once

#include <QDialog>

class AcknowledgementsList;
class QToolButton;

// The acknowledgements as a sheet of the settings window: a header bar with the title
// and a close button (Escape presses it), above the list of licence texts. At least
// 500 by 500.
class AcknowledgementsSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinimumSize = 500;
    static constexpr int kHeaderHeight = 30;

    explicit AcknowledgementsSheet(QWidget* parent = nullptr);

    QToolButton* closeButton() const { return m_close; }
    AcknowledgementsList* list() const { return m_list; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton* m_close;
    AcknowledgementsList* m_list;
};
