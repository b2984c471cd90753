/*
 * Tests ShortcutRecorder against a GlobalHotkeyService whose backend is a fake. The fake keeps
 * every bind call and reports a problem the test sets. Each test starts with the stored "launch"
 * value removed, "launch" registered as Control+Space, and the recorder shown with its QPushButton
 * found as the field. The tests click and type with QTest, then check the service's shortcut, the
 * backend's last bind, and the recorder's display and problem texts.
 */
#include "settings/ShortcutRecorder.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/keys/KeyEvent.h"
#include "platform/store/UserDefaults.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// problem() gives the set problem only while the last bind was a real combination. With no binds
// yet, or after a nullopt bind, it gives nothing. That is how a paused service hides a problem
// still held in current.
class FakeBackend : public HotkeyBackend {
public:
    QList<std::optional<Shortcut>> binds;
    void bind(const QString&, std::optional<Shortcut> shortcut) override { binds.append(shortcut); }

    std::optional<HotkeyProblem> current;
    std::optional<HotkeyProblem> problem(const QString&) const override {
        return binds.isEmpty() || !binds.last() ? std::nullopt : current;
    }
    void setProblem(std::optional<HotkeyProblem> problem) {
        current = problem;
        // Always names "launch", the only hotkey the recorder here listens for, so it re-reads
        // problem().
        emit problemChanged(QStringLiteral("launch"));
    }
};

const Shortcut kControlSpace{KeyEvent::Space, KeyEvent::Control};

} // namespace

class TestShortcutRecorder : public QObject {
    Q_OBJECT

    std::unique_ptr<GlobalHotkeyService> service;
    FakeBackend* backend = nullptr;
    std::unique_ptr<ShortcutRecorder> recorder;
    QPushButton* field = nullptr;

private slots:
    void init() {
        UserDefaults::standard().remove(GlobalHotkeyService::storageKey(QStringLiteral("launch")));
        auto owned = std::make_unique<FakeBackend>();
        // The pointer is taken before the move, since owned is empty afterwards.
        backend = owned.get();
        service = std::make_unique<GlobalHotkeyService>(UserDefaults::standard(), std::move(owned));
        service->registerName(QStringLiteral("launch"), kControlSpace);
        service->onKeyDown(QStringLiteral("launch"), nullptr, [] {});
        recorder = std::make_unique<ShortcutRecorder>(QStringLiteral("launch"), *service);
        recorder->show();
        field = recorder->findChild<QPushButton*>();
        QVERIFY(field);
    }
    void cleanup() {
        // The recorder holds a reference to *service, so it is destroyed first.
        recorder.reset();
        service.reset();
    }

    void recordsACombination() {
        // KeyEvent::Control shows as Super, never as Qt's Meta.
        QCOMPARE(recorder->displayText(), QStringLiteral("Super+Space")); // never Qt's "Meta"
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(recorder->isRecording());
        QVERIFY(service->isPaused());
        // Pausing binds nullopt, so the service's own Control+Space grab lets every key through to
        // the recorder.
        QCOMPARE(backend->binds.last(), std::nullopt); // our own grab must not eat the keys

        QTest::keyClick(field, Qt::Key_K); // no modifier: refused, still listening
        QVERIFY(recorder->isRecording());
        // A Qt Control key is saved as KeyEvent::Command and shown as Ctrl, as the next lines
        // check.
        QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!recorder->isRecording());
        QVERIFY(!service->isPaused());
        const Shortcut commandShiftK{KeyEvent::K, KeyEvent::Command | KeyEvent::Shift};
        QCOMPARE(service->shortcut(QStringLiteral("launch")), commandShiftK);
        QCOMPARE(backend->binds.last(), commandShiftK);
        QCOMPARE(recorder->displayText(), QStringLiteral("Ctrl+Shift+K"));
    }

    // Escape leaves the stored Control+Space as it is. Backspace stores nullopt, and the field
    // then shows its empty label.
    void escapeCancelsAndBackspaceClears() {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!recorder->isRecording());
        QCOMPARE(service->shortcut(QStringLiteral("launch")), kControlSpace);

        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(service->shortcut(QStringLiteral("launch")), std::nullopt);
        QCOMPARE(recorder->displayText(), QStringLiteral("Record Shortcut"));
    }

    void problemLine() {
        auto* line = recorder->findChild<QLabel*>(QStringLiteral("hotkeyProblem"));
        QVERIFY(line && !line->isVisible());
        QCOMPARE(recorder->problemText(), QString());

        // The portal's refusal, said here as on standard output.
        const HotkeyProblem declined{HotkeyProblem::Kind::Declined, {}, {}};
        backend->setProblem(declined);
        QVERIFY(line->isVisible());
        // The recorder shows exactly HotkeyProblem::text for its name and current shortcut.
        QCOMPARE(recorder->problemText(), declined.text(QStringLiteral("launch"), kControlSpace));
        // The command by its absolute path: the desktop's settings know no PATH of ours.
        backend->setProblem(HotkeyProblem{HotkeyProblem::Kind::NoBackend, {}, {}});
        QVERIFY2(recorder->problemText().endsWith(
                     "bind the command \"" + QCoreApplication::applicationFilePath() +
                     " launch\" to Super+Space in the desktop's keyboard settings"),
                 qPrintable(recorder->problemText()));

        // While recording nothing is bound; a combination that works takes the line away.
        QTest::mouseClick(field, Qt::LeftButton);
        // Recording bound nullopt, so FakeBackend::problem returns none although current is still
        // set.
        QVERIFY(!line->isVisible());
        // Cleared without emitting problemChanged, so only the bind made when recording ends can
        // hide the line.
        backend->current.reset();
        QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!line->isVisible());
    }

    // Alt+F is KeyEvent::Option+F, the default of a second registered name. Recording it ends the
    // session, keeps Control+Space and reports whose combination it is.
    void combinationOfAnotherHotkeyIsRefused() {
        const QString windows = QStringLiteral("browseFinderWindows");
        UserDefaults::standard().remove(GlobalHotkeyService::storageKey(windows));
        service->registerName(windows, Shortcut{KeyEvent::F, KeyEvent::Option});

        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_F, Qt::AltModifier);
        QVERIFY(!recorder->isRecording());
        QCOMPARE(service->shortcut(QStringLiteral("launch")), kControlSpace);
        QCOMPARE(recorder->displayText(), QStringLiteral("Super+Space"));
        QCOMPARE(recorder->problemText(),
                 QStringLiteral("Alt+F (\"Brindlequay: launch\") is already used by \"Brindlequay: "
                                "File Manager Windows\" — record another shortcut in Settings → "
                                "General"));

        // Its own combination again is no conflict; the next recording clears the line.
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(recorder->problemText(), QString());
        // Qt's Meta is KeyEvent::Control, so this is launch's own Control+Space: no conflict, and
        // nothing changes.
        QTest::keyClick(field, Qt::Key_Space, Qt::MetaModifier);
        QCOMPARE(recorder->problemText(), QString());
        QCOMPARE(service->shortcut(QStringLiteral("launch")), kControlSpace);
    }

    // The clear button shows only while a shortcut is set; clicking it stores nullopt and hides
    // it.
    void clearButton() {
        auto* clear = recorder->findChild<QToolButton*>();
        QVERIFY(clear && clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(service->shortcut(QStringLiteral("launch")), std::nullopt);
        QVERIFY(!clear->isVisible());
    }
};

QTEST_MAIN(TestShortcutRecorder)
#include "ShortcutRecorderTest.moc"
