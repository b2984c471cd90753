#pragma once

#include "core/File.h"

#include <QWidget>

class QPainter;

// A file's icon and name above its display path (footnote, secondary colour), 30 pixels
// high; both lines are shortened in the middle, and the path shows whole as a tooltip.
// The painting is shared with list delegates, which draw thousands of rows.
class FileHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit FileHeaderView(FilePtr file = nullptr, QWidget* parent = nullptr);

    const FilePtr& file() const { return m_file; }
    void setFile(FilePtr file);

    // `textRole` is the role of the name's colour (HighlightedText on a selected row).
    static void paint(QPainter& painter, const QRect& rect, const File& file,
                      const QPalette& palette, QPalette::ColorRole textRole);
    // Where the display path is drawn within a row of `rect`.
    static QRect pathRect(const QRect& rect);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    FilePtr m_file;
};
