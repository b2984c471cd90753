/*
 * Exercises how a keyboard shortcut, a key string plus modifier bit flags, becomes cap labels and
 * drawn cap rectangles in KeyboardShortcutView, and how the view picks light or dark colours from
 * its palette's window colour. It also checks how KeyboardShortcut matches a key press and is
 * built from a QKeySequence. Finally it checks that KeyboardMonitor offers a registered widget's
 * key equivalents before a focused line edit handles the key. Data-driven slots pair a _data table
 * with a body that reads each row through QFETCH, and QTEST_MAIN runs every private slot in turn.
 */
#include "ui/KeyboardShortcutView.h"
#include "ui/KeyboardMonitor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

// Registering KeyboardShortcut as a metatype is what lets it be a QTest column type and be read
// back through QFETCH.
Q_DECLARE_METATYPE(KeyboardShortcut)

namespace {

// Brace-initialises the key first and the modifiers second, which keeps the data rows short.
KeyboardShortcut shortcut(const QString& key, quint64 modifiers) {
    return {key, modifiers};
}

// Only the Window role is set, so the colour tests rely on the view judging dark or light from
// that role alone.
QPalette paletteWithWindow(const QColor& window) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

} // namespace

class KeyboardShortcutViewTest : public QObject {
    Q_OBJECT
private slots:
    // In every row the modifiers come out as Ctrl, Alt, Super, Shift before the key, whatever
    // order the bits are OR-ed in; "all four" gives five labels. Command shows as Ctrl, Option as
    // Alt and Control as Super, letters are upper-cased, and digits and punctuation are kept as
    // typed.
    void keyLabels_data() {
        QTest::addColumn<KeyboardShortcut>("shortcut");
        QTest::addColumn<QStringList>("labels");
        const quint64 cmd = KeyEvent::Command, shift = KeyEvent::Shift, ctrl = KeyEvent::Control,
                      opt = KeyEvent::Option;
        QTest::newRow("command-shift-w")
            << shortcut("w", cmd | shift) << QStringList{"Ctrl", "Shift", "W"};
        QTest::newRow("control-command-t")
            << shortcut("t", cmd | ctrl) << QStringList{"Ctrl", "Super", "T"};
        QTest::newRow("option-f") << shortcut("f", opt) << QStringList{"Alt", "F"};
        QTest::newRow("command-return") << shortcut("\r", cmd) << QStringList{"Ctrl", "↩"};
        QTest::newRow("command-k") << shortcut("k", cmd) << QStringList{"Ctrl", "K"};
        QTest::newRow("all four") << shortcut("a", cmd | opt | ctrl | shift)
                                  << QStringList{"Ctrl", "Alt", "Super", "Shift", "A"};
        QTest::newRow("command-w") << shortcut("w", cmd) << QStringList{"Ctrl", "W"};
        QTest::newRow("command-shift-w of the catalogue")
            << shortcut("w", cmd | shift) << QStringList{"Ctrl", "Shift", "W"};
        QTest::newRow("command-y") << shortcut("y", cmd) << QStringList{"Ctrl", "Y"};
        QTest::newRow("command-c") << shortcut("c", cmd) << QStringList{"Ctrl", "C"};
        QTest::newRow("space") << shortcut(" ", 0) << QStringList{"Space"};
        QTest::newRow("escape") << shortcut("\x1b", 0) << QStringList{"⎋"};
        // The expected string ends with the code point the row name calls its text selector, and
        // QStringList comparison is exact, so a label that dropped it would fail.
        QTest::newRow("home keeps its text selector")
            << shortcut(QString(QChar(0xF729)), 0) << QStringList{QStringLiteral("\u2196\uFE0E")};
        QTest::newRow("end") << shortcut(QString(QChar(0xF72B)), 0)
                             << QStringList{QStringLiteral("\u2198\uFE0E")};
        QTest::newRow("right arrow") << shortcut(QString(QChar(0xF703)), 0) << QStringList{"→"};
        QTest::newRow("tab") << shortcut("\t", 0) << QStringList{"⇥"};
        QTest::newRow("backspace") << shortcut("\b", 0) << QStringList{"⌫"};
        QTest::newRow("page down") << shortcut(QString(QChar(0xF72D)), 0) << QStringList{"⇟"};
        QTest::newRow("digit unchanged") << shortcut("1", cmd) << QStringList{"Ctrl", "1"};
        QTest::newRow("punctuation unchanged") << shortcut(",", cmd) << QStringList{"Ctrl", ","};
        // Not in the glyph table: F1 and the delete character fall through unchanged.
        QTest::newRow("f1 falls through")
            << shortcut(QString(QChar(0xF704)), 0) << QStringList{QString(QChar(0xF704))};
        QTest::newRow("delete character falls through")
            << shortcut(QString(QChar(0x7F)), 0) << QStringList{QString(QChar(0x7F))};
    }
    // The view built at size 16 must also produce one cap rectangle per label, so label count and
    // cap count stay in step.
    void keyLabels() {
        QFETCH(KeyboardShortcut, shortcut);
        QFETCH(QStringList, labels);
        QCOMPARE(KeyboardShortcutView::keyLabels(shortcut), labels);
        KeyboardShortcutView view(shortcut, 16);
        QCOMPARE(view.capRects().size(), labels.size());
    }

    // With character size 16, each cap must be at least 16 plus kPadding on both sides.
    void capsAreAtLeastCharWidthPlusPadding() {
        KeyboardShortcutView view(shortcut("i", KeyEvent::Command), 16);
        const QList<QRect> caps = view.capRects();
        QCOMPARE(caps.size(), 2);
        // QRect::right() is left() + width() - 1, which is why the spacing check subtracts one: a
        // first cap spanning x 0..27 and a second starting at 32 leave 32 - 27 - 1 = 4.
        for (const QRect& cap : caps)
            QVERIFY(cap.width() >= 16 + 2 * KeyboardShortcutView::kPadding);
        // One point between caps.
        QCOMPARE(caps[1].left() - caps[0].right() - 1, KeyboardShortcutView::kSpacing);
        // A wide label widens its cap instead of being clipped.
        KeyboardShortcutView space(shortcut(" ", 0), 16);
        // Measuring "Spac", a prefix of the Space label, shows the cap took its width from its
        // text rather than from the character size alone.
        QVERIFY(space.capRects().first().width() >
                QFontMetrics(space.font()).horizontalAdvance("Spac"));
    }

    // isDark is read after each setPalette, so the view must judge darkness from its current
    // palette rather than from the one it was built with.
    void coloursFollowThePalette() {
        KeyboardShortcutView view(shortcut("k", KeyEvent::Command), 16);
        view.setPalette(paletteWithWindow(QColor(236, 236, 236)));
        QVERIFY(!view.isDark());
        view.setPalette(paletteWithWindow(QColor(30, 30, 30)));
        QVERIFY(view.isDark());
        QCOMPARE(KeyboardShortcutView::textColor(true), QColor(Qt::white));
        QCOMPARE(KeyboardShortcutView::textColor(false), QColor(Qt::black));
        // The dark cap colour has alpha 0.8 while the light one is opaque; the render loop below
        // checks exactly this alpha.
        QCOMPARE(KeyboardShortcutView::capColor(true), QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.8f));
        QCOMPARE(KeyboardShortcutView::capColor(false), QColor::fromRgbF(0.98f, 0.98f, 0.98f));

        // What is painted: the cap fill in the first cap's top padding, above its text.
        view.resize(view.sizeHint());
        // The cap rectangle is taken once, before the loop, because switching palettes changes
        // only colours and must not move the caps.
        const QRect cap = view.capRects().first();
        for (bool dark : {false, true}) {
            view.setPalette(paletteWithWindow(dark ? QColor(30, 30, 30) : QColor(236, 236, 236)));
            // The image starts fully transparent, so any alpha read back at the cap comes only
            // from what the view painted.
            QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            view.render(&image, {}, {}, QWidget::DrawChildren);
            // cap.top() lies in the cap's top padding, above its text, so the sampled pixel is cap
            // fill alone.
            const QColor pixel = image.pixelColor(cap.center().x(), cap.top());
            QCOMPARE(pixel.alpha(), KeyboardShortcutView::capColor(dark).alpha());
        }
    }

    // Matching takes the key code and the exact modifier set: an extra Shift fails, and so does
    // another key. The case of the key string does not matter, and the extra bit in the row called
    // caps lock is ignored.
    void matchesPressesByKeyAndExactModifiers_data() {
        QTest::addColumn<KeyboardShortcut>("shortcut");
        QTest::addColumn<quint16>("keyCode");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<bool>("matches");
        const quint64 cmd = KeyEvent::Command;
        QTest::newRow("command-c") << shortcut("c", cmd) << quint16(KeyEvent::C) << cmd << true;
        QTest::newRow("upper-case K, no shift")
            << shortcut("K", cmd) << quint16(KeyEvent::K) << cmd << true;
        QTest::newRow("shift held too")
            << shortcut("c", cmd) << quint16(KeyEvent::C) << (cmd | KeyEvent::Shift) << false;
        QTest::newRow("other key") << shortcut("c", cmd) << quint16(KeyEvent::V) << cmd << false;
        QTest::newRow("caps lock ignored")
            << shortcut("c", cmd) << quint16(KeyEvent::C) << (cmd | 0x10000) << true;
        QTest::newRow("command-return")
            << shortcut("\r", cmd) << quint16(KeyEvent::Return) << cmd << true;
        QTest::newRow("right arrow") << shortcut(QString(QChar(0xF703)), 0)
                                     << quint16(KeyEvent::RightArrow) << quint64(0) << true;
    }
    void matchesPressesByKeyAndExactModifiers() {
        QFETCH(KeyboardShortcut, shortcut);
        QFETCH(quint16, keyCode);
        QFETCH(quint64, flags);
        QFETCH(bool, matches);
        // The event text is left empty, so a match can come only from the key code and flags.
        QCOMPARE(shortcut.matches(KeyEvent{keyCode, flags, QString()}), matches);
    }

    // Alt maps to Option, and Qt's up arrow is expected as a private-use key string with Command
    // and Shift.
    void fromKeySequence_data() {
        QTest::addColumn<QKeySequence>("sequence");
        QTest::addColumn<KeyboardShortcut>("shortcut");
        // Ctrl is Command and Meta is Control.
        QTest::newRow("alt-f") << QKeySequence(Qt::AltModifier | Qt::Key_F)
                               << shortcut("f", KeyEvent::Option);
        QTest::newRow("meta-space")
            << QKeySequence(Qt::MetaModifier | Qt::Key_Space) << shortcut(" ", KeyEvent::Control);
        QTest::newRow("ctrl-shift-up")
            << QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Up)
            << shortcut(QString(QChar(0xF700)), KeyEvent::Command | KeyEvent::Shift);
    }
    void fromKeySequence() {
        QFETCH(QKeySequence, sequence);
        QFETCH(KeyboardShortcut, shortcut);
        QCOMPARE(KeyboardShortcut::fromKeySequence(sequence), std::optional(shortcut));
        // An empty sequence gives nullopt; this check does not depend on the row, so it repeats on
        // every row.
        QCOMPARE(KeyboardShortcut::fromKeySequence(QKeySequence()), std::nullopt);
    }

    // A button's key equivalent reaches it ahead of a focused line edit, which would
    // otherwise take Ctrl+K as "delete to the end of the line".
    void keyEquivalentComesBeforeTheFocusedField() {
        // The owner never takes focus, so its key equivalents have to be offered while the field
        // holds focus.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit(QStringLiteral("keep this"), &window);
        auto* owner = new QWidget(&window);
        layout->addWidget(field);
        layout->addWidget(owner);
        int performed = 0;
        // The handler returns true only for Command-K, which the row data shows Qt sends as
        // Ctrl+K; returning false lets any other key go on to the field.
        KeyboardMonitor::shared().addKeyEquivalents(owner, [&](const KeyEvent& event) {
            if (!KeyboardShortcut{"k", KeyEvent::Command}.matches(event))
                return false;
            ++performed;
            return true;
        });
        window.show();
        field->setFocus();
        // With the cursor at 0, a Ctrl+K the field received would delete all of its text, so
        // unchanged text proves the key was taken first.
        field->setCursorPosition(0);
        QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(performed, 1);
        QCOMPARE(field->text(), QStringLiteral("keep this"));
        // Other keys go on to the field.
        QTest::keyClick(field, Qt::Key_X);
        // The cursor is still at 0, so the typed x lands before the original text.
        QCOMPARE(field->text(), QStringLiteral("xkeep this"));
        // A hidden owner's equivalents are not offered.
        owner->hide();
        QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
        // The count stays at 1 once the owner is hidden, and the key goes to the field instead.
        QCOMPARE(performed, 1);
    }
};

QTEST_MAIN(KeyboardShortcutViewTest)
#include "KeyboardShortcutViewTest.moc"
