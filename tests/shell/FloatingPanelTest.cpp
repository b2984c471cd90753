/*
 * Tests the launcher FloatingPanel as BrindlequayAppDelegate creates, presents and hides it. Each
 * test seeds a JSON record under "appSettings" in UserDefaults before building the delegate. The
 * record's onboarding value decides whether losing focus or resigning active hides the panel, and
 * whether launch shows it. Focus changes are seen through NotificationCenter posts of the panel's
 * became-key and resigned-key names and through KeyboardMonitor's isMonitoringPaused flag. Other
 * tests render the panel into images to check its border, its clear corners and how little shows
 * through it.
 */
#include "shell/FloatingPanel.h"
#include "core/AppSettings.h"
#include "core/FakePreviewPanel.h"
#include "core/PreviewPanelManager.h"
#include "platform/Installed.h"
#include "platform/NotificationCenter.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/store/UserDefaults.h"
#include "platform/widgets/PreviewPanelWindow.h"
#include "shell/BrindlequayAppDelegate.h"
#include "ui/Colors.h"
#include "ui/KeyboardMonitor.h"
#include "ui/QuickLook.h"

#include <QApplication>
#include <QPainterPath>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace {

// Kept as QStrings so a spied posted() call can be matched as a one-element QVariantList.
const QString kBecameKey = FloatingPanel::didBecomeKeyNotification;
const QString kResigned = FloatingPanel::didResignKeyNotification;

// Stores the raw bytes with no check, which lets a row put an undecodable record in place.
void storeOnboarding(const QByteArray& record) {
    UserDefaults::standard().setData(QStringLiteral("appSettings"), record);
}

// e.g. step 5 gives {"showMenuBarIcon":true,"onboarding":5,"selectedSettingsTab":0}.
QByteArray recordWithOnboarding(int step) {
    return QStringLiteral(R"({"showMenuBarIcon":true,"onboarding":%1,"selectedSettingsTab":0})")
        .arg(step)
        .toUtf8();
}

// Another window of the program taking the keyboard, as a click elsewhere would.
void focusAnotherWindow(QWidget& other) {
    other.show();
    other.activateWindow();
    // In a void helper a failing QVERIFY returns only from the helper, so the calling test goes on
    // running.
    QVERIFY(QTest::qWaitForWindowActive(&other));
}

} // namespace

class TestFloatingPanel : public QObject {
    Q_OBJECT
    Installed<GlobalHotkeyService> m_installedHotkeys{UserDefaults::standard(), nullptr,
                                                      HotkeyNames::withDefaults()};
private slots:
    // Runs after every row: removing the record makes the next row start as "nothing stored", and
    // resetting the palette undoes the colours the appearance tests set.
    void cleanup() {
        UserDefaults::standard().remove(QStringLiteral("appSettings"));
        QApplication::setPalette(QPalette());
    }

    void presentingCentresActivatesAndResumesRouting();
    void losingFocusHidesOnlyOnceOnboardingIsDone_data();
    void losingFocusHidesOnlyOnceOnboardingIsDone();
    void resigningActiveCreatesThePanelAndHidesItOnceDone();
    void visiblePreviewKeepsThePanelUp();
    void hidingClosesThePreviewEvenWhenNotShowing();
    void thePreviewStandsAboveThePanelAndHandsTheKeyboardBack_data();
    void thePreviewStandsAboveThePanelAndHandsTheKeyboardBack();
    void launchShowsThePanelOnlyDuringOnboarding_data();
    void launchShowsThePanelOnlyDuringOnboarding();
    void borderFollowsTheAppearanceAtCreationOnly_data();
    void borderFollowsTheAppearanceAtCreationOnly();
    void cornersStayClearWhereTheMaskDoesNotClip_data();
    void cornersStayClearWhereTheMaskDoesNotClip();
    void textBehindThePanelCannotBeRead_data();
    void textBehindThePanelCannotBeRead();
};

// Routing is paused first so the test can show that presenting the launcher resumes it. Presenting
// must also show and activate the panel, post became-key, centre it on the primary screen and give
// it the expected size, flags, translucency and name.
void TestFloatingPanel::presentingCentresActivatesAndResumesRouting() {
    BrindlequayAppDelegate delegate;
    QSignalSpy posted(&NotificationCenter::defaultCenter(), &NotificationCenter::posted);
    KeyboardMonitor::shared().isMonitoringPaused = true;

    delegate.presentLauncher();
    FloatingPanel& panel = delegate.launcher();
    QVERIFY(panel.isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    QVERIFY(posted.contains(QVariantList{kBecameKey}));
    QVERIFY(!KeyboardMonitor::shared().isMonitoringPaused);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(panel.frameGeometry().center(), screen.center());
    QCOMPARE(panel.size(), QSize(800, 500 + 16 + 8));
    QVERIFY(panel.windowFlags().testFlags(Qt::Tool | Qt::FramelessWindowHint |
                                          Qt::WindowStaysOnTopHint));
    QVERIFY(panel.testAttribute(Qt::WA_TranslucentBackground));
    // Never fully opaque (the window system keeps the alpha in 8 bits).
    QVERIFY(panel.windowOpacity() < 1.0 && panel.windowOpacity() > 0.98);
    QCOMPARE(panel.objectName(), QStringLiteral("Launcher"));
}

// Only the "done" row hides the panel; the earlier steps, an undecodable record and the unknown
// step all keep it up.
void TestFloatingPanel::losingFocusHidesOnlyOnceOnboardingIsDone_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("hides");
    QTest::newRow("start") << recordWithOnboarding(1) << false;
    QTest::newRow("preferences") << recordWithOnboarding(2) << false;
    QTest::newRow("demo") << recordWithOnboarding(4) << false;
    QTest::newRow("done") << recordWithOnboarding(5) << true;
    QTest::newRow("undecodable record") << QByteArray("{not json") << false;
    QTest::newRow("unknown step") << recordWithOnboarding(3) << false;
}

void TestFloatingPanel::losingFocusHidesOnlyOnceOnboardingIsDone() {
    QFETCH(QByteArray, record);
    QFETCH(bool, hides);
    storeOnboarding(record);
    BrindlequayAppDelegate delegate;
    delegate.presentLauncher();
    FloatingPanel& panel = delegate.launcher();
    QVERIFY(QTest::qWaitForWindowActive(&panel));

    // The spy starts after the panel is active, so only posts caused by the loss of focus are
    // recorded.
    QSignalSpy posted(&NotificationCenter::defaultCenter(), &NotificationCenter::posted);
    QWidget other;
    focusAnotherWindow(other);

    // QTRY because the focus change and the post that follows arrive through the event loop.
    QTRY_VERIFY(posted.contains(QVariantList{kResigned}));
    QCOMPARE(panel.isVisible(), !hides);
    // Routing pauses exactly when the panel hides, and stays on while it remains visible.
    QCOMPARE(KeyboardMonitor::shared().isMonitoringPaused, hides);

    // Coming back resumes the routing and tells the views again.
    posted.clear();
    delegate.presentLauncher();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    QVERIFY(posted.contains(QVariantList{kBecameKey}));
    QVERIFY(!KeyboardMonitor::shared().isMonitoringPaused);
}

// The launcher is created on demand: resigning active builds it when none exists yet. Resigning
// again while it is shown hides it and pauses routing, since onboarding is done.
void TestFloatingPanel::resigningActiveCreatesThePanelAndHidesItOnceDone() {
    storeOnboarding(recordWithOnboarding(5));
    BrindlequayAppDelegate delegate;
    QVERIFY(!delegate.hasLauncher());
    delegate.applicationDidResignActive();
    QVERIFY(delegate.hasLauncher());

    delegate.presentLauncher();
    QVERIFY(delegate.launcher().isVisible());
    delegate.applicationDidResignActive();
    QVERIFY(!delegate.launcher().isVisible());
    QVERIFY(KeyboardMonitor::shared().isMonitoringPaused);
}

void TestFloatingPanel::visiblePreviewKeepsThePanelUp() {
    storeOnboarding(recordWithOnboarding(5));
    // The fake preview exists before the delegate, and showPreview makes it visible.
    FakePreviewPanel preview;
    BrindlequayAppDelegate delegate;
    delegate.presentLauncher();
    FloatingPanel& panel = delegate.launcher();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    panel.previewPanelManager().showPreview(
        File::make(QStringLiteral("tmp"), QStringLiteral("/tmp"), true, std::nullopt, std::nullopt),
        false);
    QVERIFY(preview.isVisible());

    QSignalSpy posted(&NotificationCenter::defaultCenter(), &NotificationCenter::posted);
    QWidget other;
    focusAnotherWindow(other);
    // The resign post is still sent, yet a visible preview keeps both windows up and keeps the
    // preview file.
    QTRY_VERIFY(posted.contains(QVariantList{kResigned}));
    QVERIFY(panel.isVisible());
    QVERIFY(preview.isVisible());
    QVERIFY(panel.previewPanelManager().previewFile());

    // Without a preview, the next time the launcher is left it goes.
    preview.orderOut();
    delegate.presentLauncher();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    focusAnotherWindow(other);
    QTRY_VERIFY(!panel.isVisible());
}

void TestFloatingPanel::hidingClosesThePreviewEvenWhenNotShowing() {
    storeOnboarding(recordWithOnboarding(5));
    FakePreviewPanel preview;
    BrindlequayAppDelegate delegate;
    FloatingPanel& panel = delegate.launcher();
    // The preview file is set but the preview is never shown, and the log is cleared so only the
    // calls made by hidePanel are recorded.
    panel.previewPanelManager().setPreviewFile(File::make(
        QStringLiteral("tmp"), QStringLiteral("/tmp"), true, std::nullopt, std::nullopt));
    preview.log.clear();

    panel.hidePanel();
    QVERIFY(!panel.previewPanelManager().previewFile());
    // Hiding clears the file and still calls reload then out on the preview, leaving no shown
    // item.
    QCOMPARE(preview.log, (QStringList{"reload", "out"}));
    QVERIFY(!preview.shownItem);
}

void TestFloatingPanel::thePreviewStandsAboveThePanelAndHandsTheKeyboardBack_data() {
    QTest::addColumn<bool>("escapeInThePreview");
    QTest::newRow("Escape in the preview") << true;
    QTest::newRow("toggled from the panel") << false;
}

// Both rows open the real PreviewPanelWindow and then close it, either with Escape in the preview
// or with a second toggle from the panel. Each way must hand the keyboard back: the panel is
// active and visible again and routing runs.
void TestFloatingPanel::thePreviewStandsAboveThePanelAndHandsTheKeyboardBack() {
    QFETCH(bool, escapeInThePreview);
    storeOnboarding(recordWithOnboarding(5));
    PreviewPanelWindow preview;
    BrindlequayAppDelegate delegate;
    delegate.presentLauncher();
    FloatingPanel& panel = delegate.launcher();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    const FilePtr file =
        File::make(QStringLiteral("tmp"), QStringLiteral("/tmp"), true, std::nullopt, std::nullopt);
    // Toggling with no preview showing opens it, and the preview takes the keyboard.
    QuickLook::toggle(panel.previewPanelManager(), file);
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    // What window managers honour to stack it above a panel that stays on top.
    QCOMPARE(preview.windowHandle()->transientParent(), panel.windowHandle());

    if (escapeInThePreview)
        QTest::keyClick(&preview, Qt::Key_Escape);
    else
        QuickLook::toggle(panel.previewPanelManager(), file);
    QVERIFY(!preview.isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    QVERIFY(panel.isVisible());
    QVERIFY(!KeyboardMonitor::shared().isMonitoringPaused);
}

void TestFloatingPanel::launchShowsThePanelOnlyDuringOnboarding_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("shown");
    // An empty row stores nothing, and that counts as onboarding not yet done, so the launcher is
    // shown.
    QTest::newRow("nothing stored") << QByteArray() << true;
    QTest::newRow("onboarding at demo") << recordWithOnboarding(4) << true;
    QTest::newRow("onboarding done") << recordWithOnboarding(5) << false;
}

void TestFloatingPanel::launchShowsThePanelOnlyDuringOnboarding() {
    QFETCH(QByteArray, record);
    QFETCH(bool, shown);
    if (!record.isEmpty())
        storeOnboarding(record);
    BrindlequayAppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    // Shown from the event loop after the delay, never during the launch itself.
    QVERIFY(!delegate.hasLauncher());
    if (shown) {
        QTRY_VERIFY(delegate.hasLauncher() && delegate.launcher().isVisible());
        QVERIFY(QTest::qWaitForWindowActive(&delegate.launcher()));
    } else {
        // Waiting three times the delay leaves time for a launcher that would wrongly be scheduled
        // to appear.
        QTest::qWait(3 * BrindlequayAppDelegate::kShowLauncherDelayMs);
        QVERIFY(!delegate.hasLauncher());
    }
}

void TestFloatingPanel::borderFollowsTheAppearanceAtCreationOnly_data() {
    QTest::addColumn<QColor>("window");
    QTest::addColumn<double>("width");
    QTest::addColumn<QColor>("border");
    // A light window colour gives a 0.5 border and a dark one a 1.0 border, each with its own
    // grey.
    QTest::newRow("light") << QColor(236, 236, 236) << 0.5 << QColor::fromRgbF(0.9f, 0.9f, 0.9f);
    QTest::newRow("dark") << QColor(40, 40, 40) << 1.0 << QColor::fromRgbF(0.5f, 0.5f, 0.5f);
}

void TestFloatingPanel::borderFollowsTheAppearanceAtCreationOnly() {
    QFETCH(QColor, window);
    QFETCH(double, width);
    QFETCH(QColor, border);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    QApplication::setPalette(palette);

    BrindlequayAppDelegate delegate;
    // Calling launcher() creates the panel now, under the palette just set, which fixes its
    // border.
    FloatingPanel& panel = delegate.launcher();
    QCOMPARE(panel.borderWidth(), width);
    QCOMPARE(panel.borderColor(), border);

    // A later switch of appearance keeps the border chosen at start.
    palette.setColor(QPalette::Window,
                     QColor(255 - window.red(), 255 - window.green(), 255 - window.blue()));
    // Inverting each channel, e.g. 236 to 19, flips light to dark, yet the border already chosen
    // stays.
    QApplication::setPalette(palette);
    QCOMPARE(panel.borderWidth(), width);
    QCOMPARE(panel.borderColor(), border);
}

void TestFloatingPanel::textBehindThePanelCannotBeRead_data() {
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("text");
    QTest::newRow("light") << QColor(236, 236, 236) << QColor(Qt::black);
    QTest::newRow("dark") << QColor(40, 40, 40) << QColor(230, 230, 230);
}

// Without a blur, a compositor shows the panel as it paints it, at the window's alpha,
// over whatever window lies behind. Black text on white behind it must not show
// through: every pixel of the panel, over black and over white, differs too little to
// be told apart.
void TestFloatingPanel::textBehindThePanelCannotBeRead() {
    QFETCH(QColor, window);
    QFETCH(QColor, text);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    // Base is set slightly lighter than Window so input fields differ from the face, as they would
    // with a real palette.
    palette.setColor(QPalette::Base, window.lighter(105));
    QApplication::setPalette(palette);
    storeOnboarding(recordWithOnboarding(5));

    BrindlequayAppDelegate delegate;
    delegate.presentLauncher();
    FloatingPanel& panel = delegate.launcher();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Rendering through the panel's mask into a transparent image leaves every pixel outside the
    // mask at alpha 0.
    QImage painted(panel.size(), QImage::Format_ARGB32);
    painted.fill(Qt::transparent);
    panel.render(&painted, QPoint(), panel.mask(), QWidget::DrawChildren);

    // The window opacity stands for the compositor's alpha; the presenting test holds it just
    // under 1.
    const double alpha = panel.windowOpacity();
    const auto seen = [alpha](QRgb pixel, int behind) {
        // The window's pixel over `behind`, the whole at the window's alpha.
        const auto channel = [&](int value) {
            // e.g. an opaque pixel with channel 236 at an alpha of 0.99 is seen as 234 over black
            // (233.64) and 236 over white (236.19).
            const double cover = qAlpha(pixel) / 255.0;
            const double over = cover * value + (1 - cover) * behind;
            return qRound(alpha * over + (1 - alpha) * behind);
        };
        return QColor(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)));
    };
    // The panel's face, without the antialiased pixel or two of its rounded edge.
    QPainterPath face;
    face.addRoundedRect(QRectF(panel.rect()).adjusted(2, 2, -2, -2),
                        FloatingPanel::kCornerRadius - 2, FloatingPanel::kCornerRadius - 2);
    // Starts at 1, the ratio of two equal colours, so a face whose pixels look the same over black
    // and over white reports 1 : 1.
    double worst = 1;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            // Each pixel is tested at its centre, so a pixel counts only when its middle falls
            // inside the inset face.
            if (!face.contains(QPointF(x + 0.5, y + 0.5)))
                continue;
            const QRgb pixel = painted.pixel(x, y);
            // The same pixel is composed over black and over white; the largest ratio found is the
            // most legible text could become.
            worst = std::max(worst, Colors::contrastRatio(seen(pixel, 0), seen(pixel, 255)));
        }
    qInfo("black text on white behind the panel: contrast %.3f : 1", worst);
    // The test fails at a ratio of 1.06 : 1 or more.
    QVERIFY2(worst < 1.06, qPrintable(QString::number(worst)));
}

QTEST_MAIN(TestFloatingPanel)
#include "FloatingPanelTest.moc"

void TestFloatingPanel::cornersStayClearWhereTheMaskDoesNotClip_data() {
    // Runs once after onboarding is done and once at its first step, so the same clear corners are
    // checked in both states.
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("search") << recordWithOnboarding(5);
    QTest::newRow("onboarding") << recordWithOnboarding(0);
}

// On Wayland a window mask shapes only the input: the panel's painting itself must leave
// the rounded corners clear, as drawing with the mask ignored shows.
void TestFloatingPanel::cornersStayClearWhereTheMaskDoesNotClip() {
    QFETCH(QByteArray, record);
    storeOnboarding(record);
    BrindlequayAppDelegate delegate;
    FloatingPanel& panel = delegate.launcher();
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An empty region with IgnoreMask paints the whole widget, unclipped by the mask, so any alpha
    // in the corners comes from the panel's own painting.
    panel.render(&image, QPoint(), QRegion(),
                 QWidget::RenderFlags(QWidget::DrawChildren | QWidget::IgnoreMask));
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    // The four outer corner pixels, plus one pixel inward at each top corner, must stay fully
    // transparent.
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom),
                                QPoint(right, bottom), QPoint(1, 1), QPoint(right - 1, 1)})
        QVERIFY2(qAlpha(image.pixel(corner)) == 0,
                 qPrintable(QStringLiteral("painted at %1,%2").arg(corner.x()).arg(corner.y())));
    // A painted pixel near the top middle shows that the render drew the face and did not just
    // leave the image empty.
    QVERIFY(qAlpha(image.pixel(image.width() / 2, 5)) > 0);
    // Hides the panel shown here directly, not through presentLauncher.
    delegate.launcher().hide();
}
