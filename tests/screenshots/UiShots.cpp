// The shared drawing pieces: every file-kind icon and every symbol.
#include "Shot.h"

#include "ui/IconInfo.h"
#include "ui/Symbols.h"
#include "ui/TextStyles.h"

#include <QGridLayout>
#include <QLabel>
#include <QWidget>

namespace {

// Builds one grid cell: the pixmap centred above its caption, with the caption set in the footnote
// style so it matches the small type of the sheet.
QWidget* cell(const QPixmap& pixmap, const QString& caption) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    auto* image = new QLabel;
    image->setPixmap(pixmap);
    image->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(caption);
    text->setFont(TextStyles::font(TextStyle::Footnote));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(image);
    layout->addWidget(text);
    return box;
}

// Cells fill the grid row by row, eight to a row: cell i goes to row i / 8 and column i % 8, so
// index 9 lands at row 1, column 1, and the 24 file kinds make three full rows. The widget is then
// sized to its hint because each shot is grabbed at its own size.
std::unique_ptr<QWidget> sheet(const std::vector<std::pair<QPixmap, QString>>& cells) {
    auto widget = std::make_unique<QWidget>();
    auto* grid = new QGridLayout(widget.get());
    int i = 0;
    for (const auto& [pixmap, caption] : cells) {
        grid->addWidget(cell(pixmap, caption), i / 8, i % 8);
        ++i;
    }
    widget->resize(widget->sizeHint());
    return widget;
}

const ShotRegistration registration({
    {QStringLiteral("ui-file-kind-icons"),
     [] {
         // Each entry pairs a caption with an IconInfo accessor; the accessor is called when the
         // cell is built, for both its symbol name and its colour.
         const std::vector<std::pair<const char*, const IconInfo& (*)()>> entries = {
             {"folder", &IconInfo::folder},
             {"text", &IconInfo::text},
             {"image", &IconInfo::image},
             {"audio", &IconInfo::audio},
             {"video", &IconInfo::video},
             {"application", &IconInfo::application},
             {"data", &IconInfo::data},
             {"pdf", &IconInfo::pdf},
             {"archive", &IconInfo::archive},
             {"spreadsheet", &IconInfo::spreadsheet},
             {"presentation", &IconInfo::presentation},
             {"richText", &IconInfo::richText},
             {"sourceCode", &IconInfo::sourceCode},
             {"json", &IconInfo::json},
             {"html", &IconInfo::html},
             {"xml", &IconInfo::xml},
             {"font", &IconInfo::font},
             {"threeD", &IconInfo::threeD},
             {"database", &IconInfo::database},
             {"officeSpreadsheet", &IconInfo::officeSpreadsheet},
             {"officePresentation", &IconInfo::officePresentation},
             {"email", &IconInfo::email},
             {"ebook", &IconInfo::ebook},
             {"document", &IconInfo::document},
         };
         std::vector<std::pair<QPixmap, QString>> cells;
         // Every file-kind icon is drawn at 28 px in the colour its kind defines, captioned with
         // the name from the table.
         for (const auto& [name, entry] : entries)
             cells.emplace_back(Symbols::pixmap(entry().symbolName, 28, entry().color),
                                QString::fromLatin1(name));
         return sheet(cells);
     },
     {}},
    {QStringLiteral("ui-symbols"),
     [] {
         // The names are sorted so the sheet's order does not depend on the order Symbols::names()
         // returns.
         QStringList names = Symbols::names();
         names.sort();
         std::vector<std::pair<QPixmap, QString>> cells;
         // The ink comes from a throwaway widget's palette, so it follows whichever palette, light
         // or dark, the run set before calling make.
         const QColor ink = QWidget().palette().color(QPalette::WindowText);
         for (const QString& name : names)
             cells.emplace_back(Symbols::pixmap(name, 24, ink), name);
         return sheet(cells);
     },
     {}},
});

} // namespace
