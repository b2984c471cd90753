#include "settings/FileAccessView.h"

#include "core/AppSettings.h"
#include "core/FileAccessManager.h"
#include "platform/store/UserDefaults.h"
#include "settings/FullDiskAccessView.h"
#include "support/Unprivileged.h"
#include "ui/Colors.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class FileAccessViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QString locked;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<FileAccessManager> access;

    void setLocked(bool isLocked) {
        QVERIFY(QFile::setPermissions(locked, isLocked ? QFileDevice::Permissions()
                                                       : QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner));
    }
    static void shownAs(FileAccessView& view, bool granted) {
        QCOMPARE(view.text()->text(),
                 granted ? FileAccessView::kGrantedText : FileAccessView::kNotGrantedText);
        QCOMPARE(!view.fullDiskAccessView()->isHidden(), !granted);
    }
    // Shows `shown` (the row or a window holding it) and waits for the row's test.
    static void showAndCheck(FileAccessView& view, QWidget& shown) {
        QSignalSpy spy(&view, &FileAccessView::accessChecked);
        shown.show();
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() > 0, 10000);
    }
    static void showAndCheck(FileAccessView& view) { showAndCheck(view, view); }

private slots:
    void initTestCase() {
        QVERIFY(dropFilePermissionOverride()); // before any worker thread exists
        locked = root.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
    }
    void init() {
        settings = std::make_unique<AppSettings>();
        access = std::make_unique<FileAccessManager>(false);
        // An included folder the program may not list, and one that does not exist.
        settings->setPathRules({{root.path(), true},
                                {locked, true},
                                {root.filePath(QStringLiteral("Applications")), true}});
        setLocked(true);
    }
    void cleanup() { setLocked(false); }

    void grantedShowsTheGreenRowOnly() {
        setLocked(false);
        FileAccessView view(*access, *settings);
        showAndCheck(view);
        QVERIFY(access->hasFullDiskAccess());
        shownAs(view, true);
    }

    // The button asking for the grant is the accent-filled one, whatever the style draws
    // plain buttons with.
    void requestButtonIsFilledWithTheAccent() {
        FileAccessView view(*access, *settings);
        showAndCheck(view);
        QPushButton* button = view.fullDiskAccessView()->button();
        QTRY_VERIFY(button->isVisible());
        const QImage drawn = button->grab().toImage();
        const QColor face = drawn.pixelColor(6, drawn.height() / 2);
        const QColor accent = Colors::selectionFill(button->palette());
        // The style shades the fill, but it stays the accent's hue and clearly coloured.
        QVERIFY2(face.hslSaturationF() > 0.3, qPrintable(face.name()));
        QVERIFY2(std::abs(face.hslHue() - accent.hslHue()) < 20,
                 qPrintable(face.name() + " " + accent.name()));
    }

    // Without the grant: red row and button; "Not Now" leaves them. A grant given while
    // the row stays on screen shows when it appears again.
    void refusedShowsTheButtonAndAsks() {
        FileAccessView view(*access, *settings);
        showAndCheck(view);
        QVERIFY(!access->hasFullDiskAccess());
        shownAs(view, false);

        FullDiskAccessView* request = view.fullDiskAccessView();
        QSignalSpy finished(request, &FullDiskAccessView::requestFinished);
        request->button()->click();
        QTRY_VERIFY(request->alert());
        QMessageBox* prompt = request->alert();
        QCOMPARE(prompt->windowTitle(), FullDiskAccessView::kPromptTitle);
        QCOMPARE(prompt->text(), FullDiskAccessView::kPromptMessage);
        QStringList titles;
        for (QAbstractButton* button : prompt->buttons())
            titles << button->text();
        titles.sort(); // the platform orders the buttons by role
        QCOMPARE(titles, (QStringList{"Not Now", "Open Settings"}));
        QCOMPARE(prompt->defaultButton()->text(), QStringLiteral("Open Settings"));
        QVERIFY(prompt->checkBox() == nullptr); // it cannot be suppressed
        for (QAbstractButton* button : prompt->buttons())
            if (button->text() == QLatin1String("Not Now"))
                button->click();
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, 10000);
        shownAs(view, false);

        setLocked(false);
        QTest::qWait(50);
        shownAs(view, false); // no polling
        view.hide();
        showAndCheck(view);
        shownAs(view, true);
    }

    // Granted by now: the button shows no alert and turns the row green.
    void requestWhenGrantedMeanwhileShowsNoAlert() {
        FileAccessView view(*access, *settings);
        showAndCheck(view);
        setLocked(false);
        FullDiskAccessView* request = view.fullDiskAccessView();
        QSignalSpy finished(request, &FullDiskAccessView::requestFinished);
        request->button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, 10000);
        QVERIFY(!request->alert());
        shownAs(view, true);
    }

    // "Open Settings" outside a sandbox has no settings page to open: it says what to do.
    void openSettingsWithoutAPageSaysWhatToDo() {
        QWidget window;
        auto* view = new FileAccessView(*access, *settings, &window);
        showAndCheck(*view, window);
        FullDiskAccessView* request = view->fullDiskAccessView();
        request->button()->click();
        QTRY_VERIFY(request->alert());
        QCOMPARE(request->alert()->parentWidget(), &window);
        for (QAbstractButton* button : request->alert()->buttons())
            if (button->text() == FullDiskAccessView::kOpenSettings)
                button->click();
        QTRY_VERIFY(request->alert() && request->alert()->text().contains(locked));
        QVERIFY(!access->hasFullDiskAccess());
    }

    // The window under the alert has the keyboard again once the alerts have closed,
    // whichever way: the welcome's panel (on top, off the taskbar) gets it from no one else.
    void closingTheAlertGivesTheKeyboardBack_data() {
        QTest::addColumn<bool>("openSettings");
        QTest::newRow("Escape: Not Now") << false;
        QTest::newRow("Open Settings, then OK") << true;
    }
    void closingTheAlertGivesTheKeyboardBack() {
        QFETCH(bool, openSettings);
        QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        auto* view = new FileAccessView(*access, *settings, &window);
        showAndCheck(*view, window);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        FullDiskAccessView* request = view->fullDiskAccessView();
        request->button()->setFocus();
        QTest::keyClick(request->button(), Qt::Key_Space);
        QTRY_VERIFY(request->alert() && request->alert()->isActiveWindow());
        if (openSettings) {
            QTest::keyClick(request->alert(), Qt::Key_Return);
            QTRY_VERIFY(request->alert() && request->alert()->text().contains(locked) &&
                        request->alert()->isActiveWindow());
            QTest::keyClick(request->alert(), Qt::Key_Return);
        } else {
            QTest::keyClick(request->alert(), Qt::Key_Escape);
        }
        QTRY_VERIFY(!request->alert());
        QTRY_VERIFY(window.isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), request->button());
    }

    // The manager is shared: a test by one row changes what every row shows.
    void everyRowFollowsTheSharedState() {
        setLocked(false);
        FileAccessView first(*access, *settings);
        FileAccessView second(*access, *settings);
        shownAs(second, false);
        showAndCheck(first);
        QCOMPARE(second.text()->text(), FileAccessView::kGrantedText);
    }
};

QTEST_MAIN(FileAccessViewTest)
#include "FileAccessViewTest.moc"
