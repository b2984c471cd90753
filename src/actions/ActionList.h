#pragma once

#include "actions/ActionRowWidget.h"

#include <QListWidget>

// The list of the palette and the home screen: rows drawn by their own widgets over the
// window's background, the selection as a rounded highlight whose text colours the
// selected row takes on, and plain-text rows (section headers) drawn as captions. The
// selection is drawn in the colours of a focused list only while the list is its
// window's focus widget.
class ActionList : public QListWidget {
    Q_OBJECT
public:
    // Captions line up with the rows' content.
    static constexpr int kHorizontalInset = ActionRowWidget::kHorizontalInset;

    explicit ActionList(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    void showSelection();
};
