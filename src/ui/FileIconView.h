#pragma once

#include "core/File.h"
#include "ui/IconInfo.h"

#include <QWidget>
#include <optional>

class QPainter;

// A file's kind as a coloured symbol with a faint shadow; folders get the folder symbol
// whatever their content type. The symbol's size follows the widget's font.
class FileIconView : public QWidget {
    Q_OBJECT
public:
    explicit FileIconView(FilePtr file = nullptr, QWidget* parent = nullptr);

    const FilePtr& file() const { return m_file; }
    void setFile(FilePtr file);

    // The entry a file is drawn with.
    static IconInfo iconInfo(const File& file);
    // The symbol's side for a font: a little larger than its letters, as symbols are.
    static int symbolSize(const QFont& font);
    // Draws the file's symbol, with its shadow, centred in `rect`; `tint` replaces the
    // kind's colour (on a selected row, where the kind's blue would vanish in the highlight).
    static void paint(QPainter& painter, const QRect& rect, const File& file, int size,
                      const std::optional<QColor>& tint = std::nullopt);

    // The tint for a row whose text is drawn in `textRole`: none unless it is selected.
    static std::optional<QColor> selectionTint(const QPalette& palette,
                                               QPalette::ColorRole textRole);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    FilePtr m_file;
};
