#pragma once

#include "ui/KeyboardHandling.h"

#include <QWidget>

class FileActionsView;
class QLineEdit;
class QPushButton;

// The palette's top row: a back button (Escape) and the "Search actions" field.
class FileActionSearchView : public QWidget, public KeyboardHandling {
    Q_OBJECT
public:
    FileActionSearchView(FileActionsView& palette, QWidget* parent = nullptr);

    QString id() const override { return QStringLiteral("FileActionSearchView"); }
    std::optional<KeyEvent> handleKeyEvent(const KeyEvent& event) override;

    QLineEdit* field() const { return m_field; }
    QPushButton* backButton() const { return m_back; }

private:
    // Brings the field up to date; the caret goes after the text unless the palette
    // asks to keep the field's own selection.
    void configureTextField();

    FileActionsView& m_palette;
    QPushButton* m_back;
    QLineEdit* m_field;
};
