/*
 * Tests PreviewPanelManager against FakePreviewPanel, which records each call in log and keeps
 * visible, fullScreen, currentLevel and shownItem. Once made, the fake is what
 * PreviewPanel::shared() returns. Each test shows or closes a preview through the manager, or
 * delivers a key event through the panel, then checks the logged calls and the state of both
 * sides. The cases cover window and full-screen display, hiding with no file, level restore on
 * leaving full screen, key handling, the manager taking over the panel, and FileAccessManager's
 * change signal.
 */
#include "core/PreviewPanelManager.h"
#include "core/FakePreviewPanel.h"
#include "core/FileAccessManager.h"
#include "support/StdoutCapture.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The file's name is the last path segment, so "/tmp/a b.txt" gives "a b.txt".
FilePtr fileAt(const QString& path) {
    return File::make(path.section(u'/', -1), path, false, 12, std::nullopt);
}
} // namespace

class PreviewPanelManagerTest : public QObject {
    Q_OBJECT
private slots:
    void showInWindowFromHidden() {
        FakePreviewPanel panel;
        PreviewPanelManager manager;
        // The first show from a hidden panel reloads, makes the panel key, sets level 4 and brings
        // it to front. The title is the last segment, and the URL keeps the space.
        manager.showPreview(fileAt(QStringLiteral("/tmp/a b.txt")), false);

        QCOMPARE(panel.log, (QStringList{"reload", "makeKey", "level=4", "front"}));
        QVERIFY(panel.shownItem);
        QCOMPARE(panel.shownItem->title, QStringLiteral("a b.txt"));
        QCOMPARE(panel.shownItem->url, QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")));
    }

    void showWhileVisibleReplacesFileWithoutMakingKey() {
        FakePreviewPanel panel;
        PreviewPanelManager manager;
        manager.showPreview(fileAt(QStringLiteral("/tmp/first")), false);
        panel.log.clear();

        const FilePtr second = fileAt(QStringLiteral("/tmp/second"));
        manager.showPreview(second, false);
        // When the panel is already visible, makeKey is skipped and only the shown file changes.
        QCOMPARE(panel.log, (QStringList{"reload", "level=4", "front"}));
        QCOMPARE(manager.previewFile(), second);
        QCOMPARE(panel.shownItem->title, QStringLiteral("second"));
    }

    void showFullScreenRaisesLevelWithoutMakingKey() {
        FakePreviewPanel panel;
        PreviewPanelManager manager;
        manager.showPreview(fileAt(QStringLiteral("/tmp/f")), true);
        // Full screen raises the level to 1000 and enters full-screen mode instead of ordering
        // front or making key.
        QCOMPARE(panel.log, (QStringList{"reload", "level=1000", "enterFull"}));
        QVERIFY(panel.fullScreen);
    }

    void showWithoutFileHidesAndSaysSo() {
        FakePreviewPanel panel;
        PreviewPanelManager manager;
        manager.showPreview(fileAt(QStringLiteral("/tmp/f")), false);
        panel.log.clear();

        StdoutCapture out;
        manager.showPreview(nullptr, false);
        // A null file prints one line to stdout, reloads and orders the panel out, so the panel
        // then counts 0 items.
        QCOMPARE(out.text(), QStringLiteral("Cannot show preview: No file provided\n"));
        QCOMPARE(panel.log, (QStringList{"reload", "out"}));
        QVERIFY(!manager.previewFile());
        QCOMPARE(manager.numberOfPreviewItems(panel), 0);
    }

    void closeWithoutLeavingFullScreenKeepsLevelAndMode() {
        FakePreviewPanel panel;
        PreviewPanelManager manager;
        manager.showPreview(fileAt(QStringLiteral("/tmp/f")), true);
        panel.log.clear();

        manager.closePreview(false);
        // closePreview(false) only reloads and hides. Level 1000 and full-screen mode stay as they
        // were.
        QCOMPARE(panel.log, (QStringList{"reload", "out"}));
        QCOMPARE(panel.currentLevel, 1000);
        QVERIFY(panel.fullScreen);
        QVERIFY(!manager.previewFile());
    }

    // The level put back is the panel's own, read once per run: a level set later by
    // someone else is not taken for it.
    void leavingFullScreenRestoresThePanelsOwnLevel() {
        FakePreviewPanel panel;
        PreviewPanelManager manager;
        manager.showPreview(fileAt(QStringLiteral("/tmp/f")), true);
        manager.closePreview(true);
        QCOMPARE(panel.currentLevel, PreviewPanel::kNormalLevel);
        QVERIFY(!panel.fullScreen);
        QVERIFY(!panel.visible);

        panel.currentLevel = 7;
        manager.showPreview(fileAt(QStringLiteral("/tmp/g")), true);
        manager.closePreview(true);
        QCOMPARE(panel.currentLevel, PreviewPanel::kNormalLevel);
    }

    // Columns: the key, its modifier flags, whether it is a release, whether the panel reports it
    // handled, and the full-screen and cleared state afterwards. Only control-command-F, with or
    // without shift, enters full screen. Escape on key down clears the preview, with or without
    // command. A release and other keys pass through unhandled.
    void panelKeys_data() {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<bool>("keyUp");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("cleared");

        const quint64 ctrlCmd = KeyEvent::Control | KeyEvent::Command;
        QTest::newRow("control-command-F")
            << int(KeyEvent::F) << ctrlCmd << false << true << true << false;
        QTest::newRow("control-command-shift-F")
            << int(KeyEvent::F) << (ctrlCmd | KeyEvent::Shift) << false << true << true << false;
        QTest::newRow("F alone") << int(KeyEvent::F) << quint64(0) << false << false << false
                                 << false;
        QTest::newRow("command-F")
            << int(KeyEvent::F) << quint64(KeyEvent::Command) << false << false << false << false;
        QTest::newRow("control-F")
            << int(KeyEvent::F) << quint64(KeyEvent::Control) << false << false << false << false;
        QTest::newRow("Escape") << int(KeyEvent::Escape) << quint64(0) << false << true << false
                                << true;
        QTest::newRow("command-Escape") << int(KeyEvent::Escape) << quint64(KeyEvent::Command)
                                        << false << true << false << true;
        QTest::newRow("Escape released")
            << int(KeyEvent::Escape) << quint64(0) << true << false << false << false;
        QTest::newRow("Space") << int(KeyEvent::Space) << quint64(0) << false << false << false
                               << false;
    }

    void panelKeys() {
        QFETCH(int, keyCode);
        QFETCH(quint64, flags);
        QFETCH(bool, keyUp);
        QFETCH(bool, handled);
        QFETCH(bool, fullScreen);
        QFETCH(bool, cleared);

        FakePreviewPanel panel;
        PreviewPanelManager manager;
        // Each row starts from a windowed preview at level 4, so the level must read 1000 only
        // when full screen was entered.
        manager.showPreview(fileAt(QStringLiteral("/tmp/f")), false);

        PreviewPanelEvent event{keyUp ? PreviewPanelEvent::Type::KeyUp
                                      : PreviewPanelEvent::Type::KeyDown,
                                KeyEvent{quint16(keyCode), flags, QString()}};
        QCOMPARE(panel.deliver(event), handled);
        QCOMPARE(panel.fullScreen, fullScreen);
        QCOMPARE(panel.currentLevel, fullScreen ? 1000 : 4);
        QCOMPARE(!manager.previewFile(), cleared);
        QCOMPARE(panel.visible, !cleared);
        // The next question of the panel gets the new count.
        QCOMPARE(manager.numberOfPreviewItems(panel), cleared ? 0 : 1);
        QCOMPARE(bool(manager.previewItemAt(panel, 0)), !cleared);
    }

    void fullScreenKeyWhileHiddenDoesNothingButCounts() {
        FakePreviewPanel panel;
        PreviewPanelManager manager;
        // Nothing is shown, yet the full-screen key is still reported handled; the empty log
        // proves no panel call was made.
        const PreviewPanelEvent event{
            PreviewPanelEvent::Type::KeyDown,
            KeyEvent{KeyEvent::F, KeyEvent::Control | KeyEvent::Command, {}}};
        QVERIFY(panel.deliver(event));
        QVERIFY(panel.log.isEmpty());
    }

    void managerMadeBeforeThePanelTakesItOverWhenShowing() {
        // The manager is made before the panel exists.
        auto manager = std::make_unique<PreviewPanelManager>();
        FakePreviewPanel panel;
        QCOMPARE(PreviewPanel::shared(), &panel);
        // Until showPreview, the panel has no data source.
        QVERIFY(!panel.dataSource());
        manager->showPreview(fileAt(QStringLiteral("/tmp/f")), false);
        // Showing installs the manager as both data source and delegate.
        QCOMPARE(panel.dataSource(), manager.get());
        QCOMPARE(panel.delegate(), manager.get());
        QVERIFY(panel.shownItem);

        manager.reset();
        // Destroying the manager clears both links, and Escape is then left unhandled.
        QVERIFY(!panel.dataSource());
        QVERIFY(!panel.delegate());
        QVERIFY(
            !panel.deliver({PreviewPanelEvent::Type::KeyDown, KeyEvent{KeyEvent::Escape, 0, {}}}));
    }

    void withoutARegisteredPanelTheStateIsKept() {
        // No fake is made here, yet shared() still gives a panel that follows show and close
        // through visibility and full-screen state.
        QVERIFY(PreviewPanel::shared());
        PreviewPanelManager manager;
        manager.showPreview(fileAt(QStringLiteral("/tmp/f")), true);
        QVERIFY(manager.previewFile());
        QVERIFY(PreviewPanel::shared()->isVisible());
        QVERIFY(PreviewPanel::shared()->isInFullScreenMode());
        manager.closePreview(true);
        QVERIFY(!manager.previewFile());
        QVERIFY(!PreviewPanel::shared()->isVisible());
        QVERIFY(!PreviewPanel::shared()->isInFullScreenMode());
    }

    void fullDiskAccessStartsFalseAndAnnouncesChanges() {
        FileAccessManager access;
        QVERIFY(!access.hasFullDiskAccess());
        QSignalSpy spy(&access, &FileAccessManager::hasFullDiskAccessChanged);
        // The signal fires only on a real change: true, true, false emits twice.
        access.setHasFullDiskAccess(true);
        access.setHasFullDiskAccess(true);
        access.setHasFullDiskAccess(false);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
    }
};

QTEST_GUILESS_MAIN(PreviewPanelManagerTest)
#include "PreviewPanelManagerTest.moc"
