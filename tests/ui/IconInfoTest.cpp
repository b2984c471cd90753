/*
 * Pins the symbol name and the colour that iconInfoForContentType returns for a spread of content
 * types, and checks that the folder entry is one shared object. Types come either from a named
 * ContentType constant or from a filename extension through ofExtension, so many rows test both
 * the extension lookup and the mapping to an icon. An empty type and an unknown extension both end
 * on the same grey document entry.
 */
#include "ui/IconInfo.h"

#include <QtTest>

namespace {

// Converts the Latin-1 literal to QString and asks ContentType for the type of that extension; the
// optional may come back empty.
std::optional<ContentType> ofExtension(const char* extension) {
    return ContentType::fromFilenameExtension(QString::fromLatin1(extension));
}

} // namespace

class IconInfoTest : public QObject {
    Q_OBJECT
private slots:
    void entryForType_data() {
        QTest::addColumn<std::optional<ContentType>>("type");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("color");

        // Components are fractions of 1, as fromRgbF takes them.
        const auto rgb = [](float r, float g, float b) { return QColor::fromRgbF(r, g, b); };
        QTest::newRow("no type") << std::optional<ContentType>() << "doc.fill"
                                 << rgb(0.6f, 0.6f, 0.6f);
        QTest::newRow("plain text") << std::optional(ContentType::plainText()) << "doc.text.fill"
                                    << rgb(0.0f, 0.478f, 1.0f);
        QTest::newRow("svg") << ofExtension("svg") << "photo.fill" << rgb(0.3f, 0.6f, 1.0f);
        QTest::newRow("doc") << ofExtension("doc") << "doc.richtext" << rgb(0.0f, 0.6f, 0.8f);
        // doc and docx share one entry.
        QTest::newRow("docx") << ofExtension("docx") << "doc.richtext" << rgb(0.0f, 0.6f, 0.8f);
        QTest::newRow("xlsx") << ofExtension("xlsx") << "chart.bar.doc.horizontal.fill"
                              << rgb(0.0f, 0.6f, 0.0f);
        QTest::newRow("pptx") << ofExtension("pptx") << "chart.bar.doc.horizontal"
                              << rgb(1.0f, 0.4f, 0.2f);
        // xlsx and pptx differ from the generic spreadsheet and presentation in whether the symbol
        // is filled while keeping the same colours, so the exact types are told apart from the
        // generic ones.
        QTest::newRow("generic spreadsheet") << std::optional(ContentType::spreadsheet())
                                             << "chart.bar.doc.horizontal" << rgb(0.0f, 0.6f, 0.0f);
        QTest::newRow("generic presentation")
            << std::optional(ContentType::presentation()) << "chart.bar.doc.horizontal.fill"
            << rgb(1.0f, 0.4f, 0.2f);
        QTest::newRow("mkv") << ofExtension("mkv") << "film.fill" << rgb(0.6f, 0.4f, 0.8f);
        QTest::newRow("epub") << ofExtension("epub") << "book.fill" << rgb(1.0f, 0.7f, 0.2f);
        QTest::newRow("e-mail") << ofExtension("eml") << "envelope" << rgb(0.0f, 0.478f, 1.0f);
        // An extension made of nonsense letters ends on the same grey document as no type at all.
        QTest::newRow("unknown extension")
            << ofExtension("qqqzz") << "doc.fill" << rgb(0.6f, 0.6f, 0.6f);
        // The "itself" rows pass the general type directly rather than a more specific type that
        // conforms to it.
        QTest::newRow("data itself")
            << std::optional(ContentType::data()) << "doc" << rgb(0.5f, 0.5f, 0.5f);
        QTest::newRow("source code itself")
            << std::optional(ContentType::sourceCode()) << "chevron.left.forwardslash.chevron.right"
            << rgb(0.4f, 0.4f, 0.4f);
        QTest::newRow("xml itself")
            << std::optional(ContentType::xml()) << "chevron.left.forwardslash.chevron.right"
            << rgb(0.6f, 0.2f, 0.8f);
        // A specific kind of source code conforms to text before any exact test reaches it.
        QTest::newRow("c source") << ofExtension("c") << "doc.text.fill" << rgb(0.0f, 0.478f, 1.0f);
        QTest::newRow("pdf") << ofExtension("pdf") << "doc.fill.badge.plus"
                             << rgb(1.0f, 0.4f, 0.4f);
        QTest::newRow("png") << ofExtension("png") << "photo.fill" << rgb(0.3f, 0.6f, 1.0f);
        QTest::newRow("mp3") << ofExtension("mp3") << "music.note" << rgb(1.0f, 0.4f, 0.4f);
    }

    void entryForType() {
        QFETCH(std::optional<ContentType>, type);
        QFETCH(QString, symbol);
        QFETCH(QColor, color);
        const IconInfo info = iconInfoForContentType(type);
        QCOMPARE(info.symbolName, symbol);
        QCOMPARE(info.color, color);
        // Plain RGB components: QColor equality also compares the colour model.
        QCOMPARE(info.color, info.color.toRgb());
    }

    void entriesAreSharedConstants() {
        // The same address on two calls shows folder() returns a reference to one stored entry
        // rather than building a fresh one.
        QCOMPARE(&IconInfo::folder(), &IconInfo::folder());
        QCOMPARE(IconInfo::folder().symbolName, QStringLiteral("folder.fill"));
    }
};

QTEST_MAIN(IconInfoTest)
#include "IconInfoTest.moc"
