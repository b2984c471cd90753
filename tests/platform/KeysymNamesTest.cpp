/*
 * Checks keysymForKeyCode on letter, space and function-key codes, and that code 200, outside its
 * table, gives std::nullopt.
 */
#include "platform/keys/KeysymNames.h"
#include "platform/keys/KeyEvent.h"

#include <QTest>

class KeysymNamesTest : public QObject {
    Q_OBJECT
private slots:
    void keysymTable() {
        QCOMPARE(keysymForKeyCode(KeyEvent::Space), 0x20u);
        QCOMPARE(keysymForKeyCode(KeyEvent::S), quint32('s'));
        QCOMPARE(keysymForKeyCode(96), 0xffc2u);  // F5
        QCOMPARE(keysymForKeyCode(111), 0xffc9u); // F12
        QCOMPARE(keysymForKeyCode(200), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(KeysymNamesTest)
#include "KeysymNamesTest.moc"
