/*
 * Checks the colour helpers in Colors against fixed numbers. It covers the contrast ratio between
 * two colours, the nearest readable variant of a colour on a background, the fainter secondary
 * text of each text role, and the list selection palette with and without the keyboard. Most
 * checks are Qt data-driven pairs: the _data slot fills rows, and the slot of the same name runs
 * once per row, reading its columns with QFETCH. The light palette comes from the Fusion style and
 * the dark one from darkPalette, so no result depends on the desktop the tests run under.
 */
#include "ui/Colors.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <cmath>

namespace {

// The palette of a dark desktop, as the screenshot run uses it.
QPalette darkPalette() {
    // setColor without a colour group sets every group, so here the Inactive highlight equals the
    // Active one; the dark row of listSelectionShowsWhereTheKeysGo relies on that for a palette
    // with no inactive colour of its own.
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

} // namespace

class ColorsTest : public QObject {
    Q_OBJECT

private slots:
    void contrastRatio_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        // The ratio is symmetric: with the lighter colour second the result is still 21, so
        // contrastRatio has to order the two colours itself.
        QTest::newRow("either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        // Identical colours give 1, the bottom of the scale.
        QTest::newRow("same colour") << QColor(0x30, 0x8c, 0xc6) << QColor(0x30, 0x8c, 0xc6) << 1.0;
        // The grey that just misses the text figure on white.
        QTest::newRow("#777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    }
    void contrastRatio() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // A tolerance of 0.01 absorbs rounding in the luminance sums; on failure the message shows
        // the ratio actually computed.
        QVERIFY2(qAbs(Colors::contrastRatio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(Colors::contrastRatio(a, b))));
    }

    // The variant keeps the hue, moves the way the background leaves room, and stops at
    // the first step that reaches the figure.
    void readableOn_data() {
        // In each row the start colour is not yet readable on its background, and darker says
        // which way the variant must move: darker on the light window and white, lighter on the
        // dark window and the blue selection.
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("darker");
        const QColor green = Colors::green(), red = Colors::red(), blue = Colors::blue();
        QTest::newRow("green on a light window") << green << QColor(0xef, 0xef, 0xef) << true;
        QTest::newRow("red on white") << red << QColor(Qt::white) << true;
        QTest::newRow("blue on a dark window") << blue << QColor(0x1e, 0x1e, 0x1e) << false;
        // Alpha 140 of 255, so the colour only has a definite appearance once it is blended onto
        // the background.
        QTest::newRow("faded white on a selection")
            << QColor(255, 255, 255, 140) << QColor(0x2f, 0x6f, 0xd6) << false;
    }
    void readableOn() {
        QFETCH(QColor, color);
        QFETCH(QColor, background);
        QFETCH(bool, darker);
        // Contrast is judged on the blended colour, since a partly transparent colour alone has no
        // fixed luminance.
        const QColor original = Colors::blended(color, background);
        // Guards the row itself: a start that was readable already would come back unchanged and
        // prove nothing.
        QVERIFY(Colors::contrastRatio(original, background) < Colors::kReadableContrast);
        const QColor readable = Colors::readableOn(color, background);
        const double reached = Colors::contrastRatio(readable, background);
        QVERIFY2(reached >= Colors::kReadableContrast, qPrintable(QString::number(reached)));
        // The upper bound checks that readableOn stops at the first step that is readable enough,
        // staying within 0.5 of kReadableContrast rather than overshooting.
        QVERIFY2(reached < Colors::kReadableContrast + 0.5, qPrintable(QString::number(reached)));
        // A lower relative luminance than the blended start means the variant moved darker, and
        // that must match the row's direction.
        QCOMPARE(Colors::relativeLuminance(readable) < Colors::relativeLuminance(original), darker);
        // Near white or black eight bits leave the hue little room.
        if (readable.hslSaturation() > 20 && readable.lightness() < 235)
            QVERIFY(qAbs(readable.hslHueF() - original.hslHueF()) < 0.02);
    }

    // A colour that is readable already comes back equal: dark grey #202020 on white is not moved.
    void readableColourIsLeftAlone() {
        const QColor text(0x20, 0x20, 0x20);
        QCOMPARE(Colors::readableOn(text, Qt::white), text);
    }

    // Secondary text stays fainter than the text it accompanies, yet readable on whatever
    // its role is drawn on, selected rows included, in light and dark palettes.
    void secondaryText_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<int>("role");
        // Fusion's standard palette is the same on any machine, which makes the light rows
        // repeatable.
        const QPalette light = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
        for (const auto& [name, palette] :
             {std::pair{"light", light}, std::pair{"dark", darkPalette()}}) {
            QTest::addRow("%s window", name) << palette << int(QPalette::WindowText);
            QTest::addRow("%s base", name) << palette << int(QPalette::Text);
            QTest::addRow("%s selection", name) << palette << int(QPalette::HighlightedText);
        }
    }
    void secondaryText() {
        QFETCH(QPalette, palette);
        QFETCH(int, role);
        const auto textRole = QPalette::ColorRole(role);
        // Each role is judged on the surface it is drawn on: HighlightedText on the fill
        // selectionFill gives, Text on Base, WindowText on Window.
        const QColor behind = textRole == QPalette::HighlightedText ? Colors::selectionFill(palette)
                              : textRole == QPalette::Text          ? palette.color(QPalette::Base)
                                                           : palette.color(QPalette::Window);
        const double primary = Colors::contrastRatio(palette.color(textRole), behind);
        const double secondary =
            Colors::contrastRatio(Colors::secondaryText(palette, textRole), behind);
        QVERIFY2(secondary >= Colors::kReadableContrast, qPrintable(QString::number(secondary)));
        // Fainter means a lower contrast on the same surface than the role's own primary colour.
        QVERIFY2(secondary < primary, qPrintable(QString::number(primary)));
    }

    // A list's selection looks different with and without the keyboard, and its text
    // stays readable either way; a platform's own inactive selection colour is used.
    void listSelectionShowsWhereTheKeysGo_data() {
        QTest::addColumn<QPalette>("palette");
        const QPalette light = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
        QPalette sameInactive = darkPalette();
        // A grey inactive highlight with black text, as a platform that colours unfocused
        // selections itself would set it.
        QPalette ownInactive = light;
        ownInactive.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xc0, 0xc0, 0xc0));
        ownInactive.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
        QTest::newRow("light") << light;
        QTest::newRow("dark") << sameInactive;
        QTest::newRow("platform's inactive colours") << ownInactive;
    }
    void listSelectionShowsWhereTheKeysGo() {
        QFETCH(QPalette, palette);
        const QPalette focused = Colors::listSelectionPalette(palette, true);
        const QPalette unfocused = Colors::listSelectionPalette(palette, false);
        // With focus the fill stays the palette's own selection fill.
        QCOMPARE(Colors::selectionFill(focused), Colors::selectionFill(palette));
        const QColor focusedFill = Colors::selectionFill(focused);
        const QColor unfocusedFill = Colors::selectionFill(unfocused);
        // Apart in lightness or in hue: a grey against the accent reads as another state.
        const double apart = std::hypot(focusedFill.red() - unfocusedFill.red(),
                                        focusedFill.green() - unfocusedFill.green(),
                                        focusedFill.blue() - unfocusedFill.blue());
        // The distance is the straight-line gap between the two fills in 0–255 RGB, and at least
        // 60 is required.
        QVERIFY2(apart >= 60, qPrintable(focusedFill.name() + " " + unfocusedFill.name()));
        for (const QPalette& drawn : {focused, unfocused}) {
            const double text = Colors::contrastRatio(drawn.color(QPalette::HighlightedText),
                                                      Colors::selectionFill(drawn));
            QVERIFY2(text >= Colors::kReadableContrast, qPrintable(QString::number(text)));
        }
        // Only when the palette's inactive highlight differs from its active one must the
        // unfocused palette take it unchanged; otherwise Colors chooses the unfocused fill itself.
        if (palette.color(QPalette::Inactive, QPalette::Highlight) !=
            palette.color(QPalette::Active, QPalette::Highlight))
            QCOMPARE(unfocused.color(QPalette::Highlight),
                     palette.color(QPalette::Inactive, QPalette::Highlight));
    }
};

// QTEST_MAIN supplies main and the application object that the style and palette calls need, then
// runs each private slot in turn.
QTEST_MAIN(ColorsTest)
#include "ColorsTest.moc"
