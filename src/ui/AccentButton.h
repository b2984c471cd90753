#pragma once

#include <QPushButton>

// The prominent button of a screen: filled with the accent (selection) colour, its label
// in the selected text's colour, whatever the style draws plain buttons with.
class AccentButton : public QPushButton {
    Q_OBJECT
public:
    explicit AccentButton(const QString& text, QWidget* parent = nullptr);

    // The palette the button is drawn with.
    QPalette accentPalette() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
