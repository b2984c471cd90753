/*
 * Checks ShortcutText's "+"-joined text for a shortcut given three ways: a recorded key code with
 * flags, a QKeySequence, or a modifier mask with a ready-made key label. In every row the
 * modifiers come out as Ctrl, Alt, Super, Shift, in that order.
 */
#include "ui/ShortcutText.h"

#include "platform/keys/KeyEvent.h"

#include <QTest>

class ShortcutTextTest : public QObject {
    Q_OBJECT
private slots:
    void recordedHotkeys_data() {
        QTest::addColumn<quint16>("keyCode");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<QString>("text");
        // Control prints as Super, Command as Ctrl and Option as Alt. Bits outside the four
        // modifiers are dropped, codes 96 and 33 print as F5 and "[", and a code with no name
        // prints as "?".
        QTest::newRow("launch default")
            << quint16(KeyEvent::Space) << quint64(KeyEvent::Control) << "Super+Space";
        QTest::newRow("all four in cap order")
            << quint16(KeyEvent::K)
            << quint64(KeyEvent::Shift | KeyEvent::Control | KeyEvent::Option | KeyEvent::Command)
            << "Ctrl+Alt+Super+Shift+K";
        QTest::newRow("option letter")
            << quint16(KeyEvent::F) << quint64(KeyEvent::Option) << "Alt+F";
        QTest::newRow("return") << quint16(KeyEvent::Return) << quint64(KeyEvent::Command)
                                << "Ctrl+Return";
        QTest::newRow("lock and device bits ignored")
            << quint16(KeyEvent::S) << quint64(KeyEvent::Option | 0x10000 | 0x800000) << "Alt+S";
        QTest::newRow("function key") << quint16(96) << quint64(KeyEvent::Command) << "Ctrl+F5";
        QTest::newRow("punctuation") << quint16(33) << quint64(KeyEvent::Option) << "Alt+[";
        QTest::newRow("key without a name")
            << quint16(KeyEvent::Unmapped) << quint64(KeyEvent::Command) << "Ctrl+?";
    }
    void recordedHotkeys() {
        QFETCH(quint16, keyCode);
        QFETCH(quint64, flags);
        QFETCH(QString, text);
        QCOMPARE(ShortcutText::text(Shortcut{keyCode, flags}), text);
    }

    void keySequences() {
        // Qt's META shows as Super and CTRL as Ctrl; an empty sequence gives an empty string
        // rather than a lone separator.
        QCOMPARE(ShortcutText::text(QKeySequence(Qt::META | Qt::SHIFT | Qt::CTRL | Qt::Key_T)),
                 QStringLiteral("Ctrl+Super+Shift+T"));
        QCOMPARE(ShortcutText::text(QKeySequence(Qt::CTRL | Qt::Key_Comma)),
                 QStringLiteral("Ctrl+,"));
        QCOMPARE(ShortcutText::text(QKeySequence()), QString());
    }

    void keyLabelsPassThrough() {
        // The label is appended as given, and zero modifiers leave no leading "+".
        QCOMPARE(ShortcutText::text(KeyEvent::Command, QStringLiteral("↵")),
                 QStringLiteral("Ctrl+↵"));
        QCOMPARE(ShortcutText::text(0, QStringLiteral("Space")), QStringLiteral("Space"));
    }
};

QTEST_MAIN(ShortcutTextTest)
#include "ShortcutTextTest.moc"
