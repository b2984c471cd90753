#include "settings/ShortcutRecorder.h"
#include "platform/GlobalHotkeyService.h"
#include "platform/KeyEvent.h"
#include "platform/UserDefaults.h"
#include "ui/ShortcutText.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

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
        recorder.reset();
        service.reset();
    }

    void recordsACombination() {
        QCOMPARE(recorder->displayText(), QStringLiteral("Super+Space")); // never Qt's "Meta"
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(recorder->isRecording());
        QVERIFY(service->isPaused());
        QCOMPARE(backend->binds.last(), std::nullopt); // our own grab must not eat the keys

        QTest::keyClick(field, Qt::Key_K); // no modifier: refused, still listening
        QVERIFY(recorder->isRecording());
        QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!recorder->isRecording());
        QVERIFY(!service->isPaused());
        const Shortcut commandShiftK{KeyEvent::K, KeyEvent::Command | KeyEvent::Shift};
        QCOMPARE(service->shortcut(QStringLiteral("launch")), commandShiftK);
        QCOMPARE(backend->binds.last(), commandShiftK);
        QCOMPARE(recorder->displayText(), QStringLiteral("Ctrl+Shift+K"));
    }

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

    void problemLine_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        const QString keys = ShortcutText::text(kControlSpace);
        QTest::newRow("GNOME's own binding")
            << int(HotkeyProblem::Kind::UsedByDesktop)
            << keys + " is used by GNOME for \"Switch input source\" — record another shortcut";
        QTest::newRow("another program's grab")
            << int(HotkeyProblem::Kind::TakenByProgram)
            << keys + " is already taken by another program — record another shortcut";
        QTest::newRow("no backend")
            << int(HotkeyProblem::Kind::NoBackend)
            // The command by its absolute path: the desktop's settings know no PATH of ours.
            << "This desktop lets no program set global hotkeys — bind the command \"" +
                   QCoreApplication::applicationFilePath() + " launch\" to " + keys +
                   " in the desktop's keyboard settings";
    }
    void problemLine() {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        auto* line = recorder->findChild<QLabel*>(QStringLiteral("hotkeyProblem"));
        QVERIFY(line && !line->isVisible());
        QCOMPARE(recorder->problemText(), QString());

        backend->setProblem(HotkeyProblem{HotkeyProblem::Kind(kind), QStringLiteral("GNOME"),
                                          QStringLiteral("Switch input source")});
        QVERIFY(line->isVisible());
        QCOMPARE(recorder->problemText(), expected);

        // While recording nothing is bound; a combination that works takes the line away.
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(!line->isVisible());
        backend->current.reset();
        QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!line->isVisible());
    }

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
