/*
 * Checks how GlobalShortcut turns a stored Shortcut, a key code plus modifier flags, into a Qt key
 * and a QKeySequence, and how a GlobalShortcut reads its sequence from a GlobalHotkeyService by
 * name. The data-driven rows pair raw codes or flags with the Qt key or modifiers they must
 * produce. The service tests register a name, change its shortcut several times and check that one
 * GlobalShortcut built beforehand follows each change. The last test installs the shared service
 * with HotkeyNames' defaults, then checks the three names and the shortcuts stored for them.
 */
#include "shell/GlobalShortcut.h"
#include "platform/Installed.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/keys/KeyEvent.h"
#include "platform/store/UserDefaults.h"

#include <QTest>

class TestGlobalShortcut : public QObject {
    Q_OBJECT

private slots:
    // Each row lists its codes in the order of the characters in its string, so entry i of the
    // list must match character i; the size check in keyEquivalentTable catches a row where the
    // two drift apart.
    void keyEquivalentTable_data() {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("equivalents");
        QTest::newRow("a-m") << QList<int>{0, 11, 8, 2, 14, 3, 5, 4, 34, 38, 40, 37, 46}
                             << "ABCDEFGHIJKLM";
        QTest::newRow("n-z") << QList<int>{45, 31, 35, 12, 15, 1, 17, 32, 9, 13, 7, 16, 6}
                             << "NOPQRSTUVWXYZ";
        QTest::newRow("digits") << QList<int>{29, 18, 19, 20, 21, 23, 22, 26, 28, 25}
                                << "0123456789";
        QTest::newRow("punctuation")
            << QList<int>{27, 24, 47, 43, 44, 42, 33, 30, 39, 41} << "-=.,/\\[]';";
    }
    // Code i is compared with the Qt key whose value is the Unicode value of character i; this
    // works because Qt's key values for uppercase letters, digits and this punctuation equal their
    // character codes, e.g. 'A' is 0x41 and so is Qt::Key_A.
    void keyEquivalentTable() {
        QFETCH(QList<int>, codes);
        QFETCH(QString, equivalents);
        QCOMPARE(codes.size(), equivalents.size());
        for (qsizetype i = 0; i < codes.size(); ++i)
            QCOMPARE(GlobalShortcut::keyEquivalent(quint16(codes[i])),
                     Qt::Key(equivalents[i].unicode()));
    }

    // Named keys map to their Qt keys; note that the row called Delete expects Qt::Key_Backspace.
    // Codes with no entry, including the largest quint16, come back as Qt::Key_Question rather
    // than failing.
    void namedKeysAndUnknownCodes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << 36 << int(Qt::Key_Return);
        QTest::newRow("Space") << 49 << int(Qt::Key_Space);
        QTest::newRow("Delete") << 51 << int(Qt::Key_Backspace);
        QTest::newRow("Escape") << 53 << int(Qt::Key_Escape);
        QTest::newRow("Tab") << 48 << int(Qt::Key_Tab);
        QTest::newRow("F5 is ?") << 96 << int(Qt::Key_Question);
        QTest::newRow("left arrow is ?") << 123 << int(Qt::Key_Question);
        QTest::newRow("grave is ?") << 50 << int(Qt::Key_Question);
        QTest::newRow("beyond any key is ?") << 0xFFFF << int(Qt::Key_Question);
    }
    void namedKeysAndUnknownCodes() {
        QFETCH(int, code);
        QFETCH(int, key);
        QCOMPARE(int(GlobalShortcut::keyEquivalent(quint16(code))), key);
    }

    // The mapping swaps names: Command gives Qt::ControlModifier, Control gives Qt::MetaModifier
    // and Option gives Qt::AltModifier, so ModifierMask sets all four Qt modifiers.
    void modifiers_data() {
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Command-Shift") << quint64(KeyEvent::Command | KeyEvent::Shift)
                                       << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Control") << quint64(KeyEvent::Control) << int(Qt::MetaModifier);
        QTest::newRow("Option") << quint64(KeyEvent::Option) << int(Qt::AltModifier);
        QTest::newRow("all four") << quint64(KeyEvent::ModifierMask)
                                  << int(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier |
                                         Qt::MetaModifier);
        // Caps Lock (0x10000), Function (0x800000) and device bits are ignored.
        QTest::newRow("other bits ignored")
            << quint64(0x10000 | 0x800000 | 0x1 | KeyEvent::Option) << int(Qt::AltModifier);
    }
    // The key stays fixed at KeyEvent::K, so between rows only the translation of the modifiers
    // varies.
    void modifiers() {
        QFETCH(quint64, flags);
        QFETCH(int, modifiers);
        const QKeySequence sequence = GlobalShortcut::keySequence(Shortcut{KeyEvent::K, flags});
        QCOMPARE(sequence,
                 QKeySequence(QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key_K)));
    }

    // Uses a local service and not the shared one; the GlobalShortcut is built once, and after
    // each setShortcut its keyboardShortcut() must return the new value without being rebuilt.
    void followsTheServiceAndItsNames() {
        GlobalHotkeyService service(UserDefaults::standard(), nullptr);
        service.registerName(QStringLiteral("launch"),
                             Shortcut{KeyEvent::Space, KeyEvent::Control});
        const GlobalShortcut launch(QStringLiteral("launch"), service);
        QCOMPARE(launch.keyboardShortcut(), QKeySequence(Qt::META | Qt::Key_Space));
        service.setShortcut(QStringLiteral("launch"),
                            Shortcut{KeyEvent::K, KeyEvent::Command | KeyEvent::Shift});
        QCOMPARE(launch.keyboardShortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
        // An unmapped code keeps its modifiers: the key becomes Qt::Key_Question while Command
        // still yields Ctrl.
        service.setShortcut(QStringLiteral("launch"), Shortcut{96, KeyEvent::Command});
        QCOMPARE(launch.keyboardShortcut(), QKeySequence(Qt::CTRL | Qt::Key_Question));
        // Clearing the shortcut makes keyboardShortcut() return std::nullopt, not an empty
        // QKeySequence.
        service.setShortcut(QStringLiteral("launch"), std::nullopt);
        QCOMPARE(launch.keyboardShortcut(), std::nullopt);
    }

    void theThreeNamesAndTheirDefaults() {
        QCOMPARE(HotkeyNames::launchBrindlequay(), QStringLiteral("launchBrindlequay"));
        QCOMPARE(HotkeyNames::loadSelectedFilesFromFinder(),
                 QStringLiteral("loadSelectedFilesFromFinder"));
        QCOMPARE(HotkeyNames::browseFinderWindows(), QStringLiteral("browseFinderWindows"));
        // The shared() call below and the one-argument GlobalShortcut both read the service this
        // Installed sets up with HotkeyNames::withDefaults().
        Installed<GlobalHotkeyService> installed(UserDefaults::standard(), nullptr,
                                                 HotkeyNames::withDefaults());
        const GlobalHotkeyService& shared = GlobalHotkeyService::shared();
        // The default is compared in its raw stored form; the check at the end shows how
        // GlobalShortcut reads it.
        QCOMPARE(shared.shortcut(HotkeyNames::launchBrindlequay()), (Shortcut{49, 0x40000}));
        // Alt+letter belongs to application menus and terminals here: no default.
        QCOMPARE(shared.shortcut(HotkeyNames::loadSelectedFilesFromFinder()), std::nullopt);
        QCOMPARE(shared.shortcut(HotkeyNames::browseFinderWindows()), std::nullopt);
        // A GlobalShortcut built from a name alone resolves that name through the shared service,
        // so the raw default above reads as Meta+Space.
        QCOMPARE(GlobalShortcut(HotkeyNames::launchBrindlequay()).keyboardShortcut(),
                 QKeySequence(Qt::META | Qt::Key_Space));
    }
};

QTEST_MAIN(TestGlobalShortcut)
#include "GlobalShortcutTest.moc"
