#pragma once

#include "core/File.h"

#include <QWidget>

class QPainter;

// A file's icon and name on one line, 30 pixels high; the name is shortened in the
// middle. The painting is shared with list delegates.
class FileHeaderSimpleView : public QWidget {
    Q_OBJECT
public:
    explicit FileHeaderSimpleView(FilePtr file = nullptr, QWidget* parent = nullptr);

    const FilePtr& file() const { return m_file; }
    void setFile(FilePtr file);

    static void paint(QPainter& painter, const QRect& rect, const File& file,
                      const QPalette& palette, QPalette::ColorRole textRole);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FilePtr m_file;
};
