#pragma once

#include <QListWidget>

// The list of the palette and the home screen: rows drawn by their own widgets over the
// window's background, the selection as a rounded highlight whose text colours the
// selected row takes on, and plain-text rows (section headers) drawn as captions.
class ActionList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kHorizontalInset = 10;

    explicit ActionList(QWidget* parent = nullptr);

protected:
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
};
