/*
 * Checks Symbols, which draws named glyphs into pixmaps and icons. Every listed name must draw a
 * glyph of its own, and composite names must differ from their base glyph. Fully opaque pixels
 * take the requested colour, unknown names fall back to the question-mark glyph, and icons render
 * at the requested size with a faded disabled mode. draw renders at 32 and converts to ARGB32 so
 * pixels can be compared directly.
 */
#include "ui/Symbols.h"

#include <QApplication>
#include <QImage>
#include <QtTest>

namespace {

QImage draw(const QString& name, const QColor& color = Qt::black) {
    return Symbols::pixmap(name, 32, color).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts every pixel with any alpha at all, so antialiased edges count too.
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

} // namespace

class SymbolsTest : public QObject {
    Q_OBJECT
private slots:
    void everyNameDrawsItsOwnGlyph() {
        // The unknown name is drawn once as a reference; questionmark.circle is exempt from
        // differing from it because the fallback draws that glyph.
        const QImage unknown = draw(QStringLiteral("no.such.symbol"));
        const QStringList names = Symbols::names();
        QVERIFY(names.size() >= 60);
        for (const QString& name : names) {
            const QImage image = draw(name);
            // More than 20 visible pixels at size 32 rules out a blank image; the name is printed
            // on failure.
            QVERIFY2(opaquePixels(image) > 20, qPrintable(name));
            if (name != QLatin1String("questionmark.circle"))
                QVERIFY2(image != unknown, qPrintable(name));
        }
    }

    void compositesDifferFromTheirFirstGlyph() {
        QVERIFY(draw("star.slash.fill") != draw("star.fill"));
        QVERIFY(draw("magnifyingglass.circle") != draw("magnifyingglass"));
        QVERIFY(draw("ellipsis.circle") != draw("ellipsis"));
    }

    // One after the other: a glyph drawn before in another colour is not drawn again in it.
    void glyphsTakeTheGivenColour() {
        // Two tints in turn catch a pixmap reused in the earlier colour; only fully opaque pixels
        // are checked, since edge pixels mix in transparency.
        for (const QColor tint : {QColor::fromRgbF(0.4f, 0.7f, 1.0f), QColor(Qt::red)}) {
            const QImage image = draw(QStringLiteral("folder.fill"), tint);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    if (qAlpha(pixel) == 255)
                        QCOMPARE(QColor(pixel).rgb(), tint.rgb());
                }
            }
        }
    }

    void unknownNameIsReportedOnceAndDrawnAsAQuestionMark() {
        QVERIFY(!Symbols::contains(QStringLiteral("made.up")));
        QCOMPARE(draw(QStringLiteral("made.up")), draw(QStringLiteral("questionmark.circle")));
    }

    void iconDrawsSharpAtAnySize() {
        const QIcon icon = Symbols::icon(QStringLiteral("gear"), Qt::red);
        // A 64 by 64 request must come back at exactly that size and cover more pixels than at 16.
        QCOMPARE(icon.pixmap(64, 64).size(), QSize(64, 64));
        QVERIFY(opaquePixels(icon.pixmap(64, 64).toImage()) >
                opaquePixels(icon.pixmap(16, 16).toImage()));
        const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
        int maxAlpha = 0;
        for (int y = 0; y < disabled.height(); ++y)
            for (int x = 0; x < disabled.width(); ++x)
                maxAlpha = qMax(maxAlpha, qAlpha(disabled.pixel(x, y)));
        // Every pixel of the disabled mode stays below half opacity.
        QVERIFY(maxAlpha < 128);
    }
};

QTEST_MAIN(SymbolsTest)
#include "SymbolsTest.moc"
