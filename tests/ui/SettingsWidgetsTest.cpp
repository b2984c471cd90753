/*
 * Checks the settings-screen widgets: parsing of hex colour strings, and NiceButtonStyle's look
 * for each dark, enabled, hover and press combination. It also covers the NiceButton that moves
 * toward that look's scale, the accessible role of dividers, and SettingsSection's plain-text
 * title above its content. The last test opens and closes the TooltipModifier help popover and
 * checks its mask shape. clickAt sends clicks through any open popup, as a real click would
 * arrive.
 */
#include "ui/Color.h"
#include "ui/Colors.h"
#include "ui/Divider.h"
#include "ui/NiceButton.h"
#include "ui/NiceButtonStyle.h"
#include "ui/SettingsSection.h"
#include "ui/TooltipModifier.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

// Needed so DividerStyle can be a QTest column read through QFETCH.
Q_DECLARE_METATYPE(DividerStyle)

class SettingsWidgetsTest : public QObject {
    Q_OBJECT

    static void clickAt(QWidget* window, QWidget* target) {
        // Through the popup's grab, as a real click would arrive while it is open.
        QWidget* receiver =
            QApplication::activePopupWidget() ? QApplication::activePopupWidget() : target;
        // The click point is worked out globally from the target's centre and then mapped into the
        // receiver, so the same spot is hit whether the target or the popup receives the click.
        const QPoint global = target->mapToGlobal(target->rect().center());
        QTest::mouseClick(receiver, Qt::LeftButton, {}, receiver->mapFromGlobal(global));
        Q_UNUSED(window);
    }

private slots:
    // A leading '#' and surrounding spaces are dropped, eight digits are read alpha first, and
    // three digits double each nibble (#abc gives 170, 187, 204). Five digits or an inner '#' give
    // black. The parsed number is used as 0xRRGGBB: 12zzzz stops at the first non-hex character
    // and lands 0x12 in blue, and 0xFFFF fills green and blue.
    void hexColours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("off-white") << "#FAF9F6" << QColor(250, 249, 246);
        QTest::newRow("dark gray") << "#303030" << QColor(48, 48, 48);
        QTest::newRow("alpha first") << "80FF0000" << QColor(255, 0, 0, 128);
        QTest::newRow("five digits") << "#12345" << QColor(0, 0, 0);
        QTest::newRow("short, trimmed") << " #abc " << QColor(170, 187, 204);
        QTest::newRow("inner hash kept") << "ab#c" << QColor(0, 0, 0);
        QTest::newRow("hex digits stop early") << "12zzzz" << QColor(0, 0, 0x12);
        QTest::newRow("0x prefix counts") << "0xFFFF" << QColor(0, 0xFF, 0xFF);
        QTest::newRow("empty") << "" << QColor(0, 0, 0);
        QTest::newRow("only punctuation") << "##" << QColor(0, 0, 0);
    }
    void hexColours() {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QCOMPARE(colorFromHex(text), colour);
    }

    // The rows show look's arguments as dark, enabled, hovered, pressed, then the primary colour.
    // A disabled look ignores hover and press, with grey text, a 0.3-alpha grey fill and scale
    // 1.0. Hover switches the text to primary at 1.02, a press gives 0.95, and dark mode drops the
    // shadow.
    void buttonLookByState() {
        const QColor primary = Qt::black;
        using Style = NiceButtonStyle;
        const auto disabled = Style::look(false, false, true, true, primary);
        QCOMPARE(disabled.text, Colors::gray());
        QCOMPARE(disabled.fill.rgb(), Colors::gray().rgb());
        QVERIFY(qAbs(disabled.fill.alphaF() - 0.3) < 0.01);
        QCOMPARE(disabled.shadow.alpha(), 0);
        QCOMPARE(disabled.highlight.size(), 1);
        QCOMPARE(disabled.scale, 1.0);

        const auto light = Style::look(false, true, false, false, primary);
        QCOMPARE(light.text, Colors::blue());
        QCOMPARE(light.fill, QColor(250, 249, 246));
        QVERIFY(light.shadow.alpha() > 0);
        QCOMPARE(light.scale, 1.0);
        const auto hovered = Style::look(false, true, true, false, primary);
        QCOMPARE(hovered.text, primary);
        QCOMPARE(hovered.scale, 1.02);
        QCOMPARE(Style::look(false, true, true, true, primary).scale, 0.95);

        const auto dark = Style::look(true, true, false, false, primary);
        QCOMPARE(dark.fill, QColor(48, 48, 48));
        QCOMPARE(dark.shadow.alpha(), 0);
        QCOMPARE(dark.text, Colors::blue());
    }

    // Pressing shrinks the drawn button, and a disabled one never changes size.
    void buttonScalesWithItsState() {
        // currentLook shows the press at once, while currentScale only reaches the target over
        // time, hence QCOMPARE for the one and QTRY_COMPARE for the other.
        NiceButton button(QStringLiteral("Next"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mousePress(&button, Qt::LeftButton);
        QCOMPARE(button.currentLook().scale, NiceButtonStyle::kPressedScale);
        QTRY_COMPARE(button.currentScale(), NiceButtonStyle::kPressedScale);
        QTest::mouseRelease(&button, Qt::LeftButton);
        // Still under the pointer: back to the hover size, not below it.
        const double resting = button.isHovering() ? NiceButtonStyle::kHoveredScale : 1.0;
        QTRY_COMPARE(button.currentScale(), resting);
        // Once disabled, a press leaves the look at scale 1.0 with grey text.
        button.setEnabled(false);
        QTest::mousePress(&button, Qt::LeftButton);
        QCOMPARE(button.currentLook().scale, 1.0);
        QCOMPARE(button.currentLook().text, Colors::gray());
    }

    void returnPressesTheButton() {
        NiceButton button(QStringLiteral("Get Started"));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&] { ++clicks; });
        button.show();
        // Return on the shown button must emit clicked exactly once; QTRY_COMPARE processes events
        // until it does or times out.
        QTest::keyClick(&button, Qt::Key_Return);
        QTRY_COMPARE(clicks, 1);
    }

    // A divider is a separator to a screen reader, not a window inside the window.
    void dividerIsASeparator_data() {
        QTest::addColumn<DividerStyle>("style");
        QTest::newRow("hairline") << DividerStyle::Hairline;
        QTest::newRow("etched") << DividerStyle::Etched;
    }
    void dividerIsASeparator() {
        QFETCH(DividerStyle, style);
        QWidget window;
        QFrame* divider = makeDivider(&window, style);
        // The interface Qt builds for the frame must report the Separator role for both styles.
        QCOMPARE(QAccessible::queryAccessibleInterface(divider)->role(), QAccessible::Separator);
    }

    void sectionShowsItsTitleAboveTheContent() {
        auto* content = new QCheckBox(QStringLiteral("Launch at login"));
        // The title holds markup-like text; title() returns it unchanged, and the label's
        // PlainText format shows the tag literally rather than as bold.
        SettingsSection section(QStringLiteral("Hotkeys & <b>keys</b>"), content);
        section.show();
        QCOMPARE(section.title(), QStringLiteral("Hotkeys & <b>keys</b>"));
        QCOMPARE(section.findChild<QLabel*>()->textFormat(), Qt::PlainText);
        // Geometry is meaningful only after show() lays the section out; the title label must end
        // above the content's top.
        QVERIFY(section.findChild<QLabel*>()->geometry().bottom() < content->geometry().top());
    }

    // The help button opens the popover; a second click closes it without opening it
    // again, and so does a click anywhere else.
    void helpPopoverTogglesAndCloses() {
        // The second checkbox, moved to y 100, is a click target outside the popover.
        QWidget window;
        auto* other = new QCheckBox(QStringLiteral("Elsewhere"), &window);
        other->move(0, 100);
        const QString text = QStringLiteral(
            "Enable to search within file contents in addition to file names. This may slow "
            "down search performance.");
        auto* row = new TooltipModifier(new QCheckBox(QStringLiteral("Search in file contents")),
                                        text, &window);
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!row->isTooltipVisible());

        // With no popup open yet, this click goes straight to the help button.
        clickAt(&window, row->helpButton());
        QVERIFY(row->isTooltipVisible());
        QWidget* popover = row->popover();
        QVERIFY(popover && popover->isVisible());
        // Wrapped at 250, grown in height.
        auto* label = popover->findChild<QLabel*>();
        QCOMPARE(label->width(), TooltipModifier::kTextWidth);
        QVERIFY(label->height() > 2 * label->fontMetrics().height());
        QCOMPARE(label->text(), text);
        // Cut to its rounded body and arrow, so no window system draws the see-through
        // corners black.
        const QRegion shape = popover->mask();
        // The mask must include the centre and a point 2 pixels below the top middle, and exclude
        // all four corner pixels.
        QVERIFY(shape.contains(QPoint(popover->width() / 2, popover->height() / 2)));
        QVERIFY(shape.contains(QPoint(popover->width() / 2, 2))); // the arrow's tip
        for (const QPoint corner :
             {QPoint(0, popover->height() - 1), QPoint(popover->width() - 1, popover->height() - 1),
              QPoint(0, 0), QPoint(popover->width() - 1, 0)})
            QVERIFY(!shape.contains(corner));

        // This click arrives through the open popover; visibility drops at once, while the popover
        // object is cleared later, which QTRY_VERIFY waits for. processEvents then flushes pending
        // events to show nothing reopens it.
        clickAt(&window, row->helpButton());
        QVERIFY(!row->isTooltipVisible());
        QTRY_VERIFY(!row->popover());
        QApplication::processEvents();
        QVERIFY(!row->isTooltipVisible());

        clickAt(&window, row->helpButton());
        QVERIFY(row->isTooltipVisible());
        // A click on the other checkbox, also routed through the popup, closes the popover as
        // well.
        clickAt(&window, other);
        QVERIFY(!row->isTooltipVisible());
    }
};

QTEST_MAIN(SettingsWidgetsTest)
#include "SettingsWidgetsTest.moc"
