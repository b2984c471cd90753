#include "settings/OnboardingMainView.h"

#include "core/AppSettings.h"
#include "core/FileAccessManager.h"
#include "core/PersistenceController.h"
#include "launcher/LauncherView.h"
#include "platform/Installed.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/store/UserDefaults.h"
#include "settings/LoginItemToggle.h"
#include "settings/OnboardingDoneView.h"
#include "settings/OnboardingPreferencesView.h"
#include "settings/OnboardingStartView.h"
#include "settings/OnboardingStepView.h"
#include "settings/ShortcutRecorder.h"
#include "support/TabOrder.h"
#include "ui/NiceButton.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

// Counts the events of one type its object receives.
class EventCounter : public QObject {
public:
    EventCounter(QEvent::Type type, int* count) : m_type(type), m_count(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            ++*m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int* m_count;
};

class OnboardingTest : public QObject {
    Q_OBJECT
    Installed<GlobalHotkeyService> m_installedHotkeys{UserDefaults::standard(), nullptr,
                                                      HotkeyNames::withDefaults()};

    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<FileAccessManager> access;
    std::unique_ptr<OnboardingMainView> view;

    // Opacities as the view came on screen, before any animation frame could run (the
    // wait for the window may take long on a busy machine).
    double stepOpacityAtShow = -1;
    double startOpacityAtShow = -1;

    void open(bool waitForWindow = true) {
        view = std::make_unique<OnboardingMainView>(*settings, *access);
        view->resize(LauncherView::kWidth, LauncherView::kHeight);
        view->show();
        stepOpacityAtShow = view->stepOpacity();
        auto* start = qobject_cast<OnboardingStartView*>(view->currentScreen());
        startOpacityAtShow = start ? start->opacity() : -1;
        if (waitForWindow)
            QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    void press(const QString& title) {
        NiceButton* button = view->currentScreen()->findChild<NiceButton*>();
        QVERIFY(button);
        QCOMPARE(button->text(), title);
        button->click();
    }
    OnboardingStepView* item(int index) const { return view->stepViews().at(index); }
    void clickItem(int index) {
        QTest::mouseClick(item(index), Qt::LeftButton, {}, item(index)->rect().center());
    }
    static bool fits(QWidget* screen) {
        const QSize room(LauncherView::kWidth,
                         LauncherView::kHeight - OnboardingMainView::kIndicatorHeight - 1);
        const QSize needed = screen->minimumSizeHint();
        return needed.width() <= room.width() && needed.height() <= room.height();
    }

private slots:
    void init() {
        UserDefaults::standard().remove(QStringLiteral("appSettings"));
        settings = std::make_unique<AppSettings>();
        access = std::make_unique<FileAccessManager>(false);
    }
    void cleanup() { view.reset(); }

    // Nothing stored: the welcome screen fades in; the indicator waits 1 s, then fades in,
    // showing Welcome as current and the other two as upcoming.
    void firstLaunchShowsTheWelcomeScreen() {
        QElapsedTimer clock;
        clock.start();
        open();
        auto* start = qobject_cast<OnboardingStartView*>(view->currentScreen());
        QVERIFY(start);
        QCOMPARE(startOpacityAtShow, 0.0);
        QCOMPARE(stepOpacityAtShow, 0.0);
        QTRY_VERIFY(view->stepOpacity() > 0);
        QVERIFY(clock.elapsed() >= OnboardingMainView::kRevealDelayMs);
        QTRY_COMPARE_WITH_TIMEOUT(view->stepOpacity(), 1.0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(start->opacity(), 1.0, 10000);

        QCOMPARE(view->stepViews().size(), 3);
        QCOMPARE(item(0)->title(), QStringLiteral("Welcome"));
        QCOMPARE(item(1)->title(), QStringLiteral("Setup"));
        QCOMPARE(item(2)->title(), QStringLiteral("Finish"));
        QCOMPARE(item(0)->symbolName(), QStringLiteral("1.circle.fill"));
        QCOMPARE(item(1)->symbolName(), QStringLiteral("2.circle.fill"));
        QCOMPARE(item(2)->symbolName(), QStringLiteral("3.circle.fill"));
        QVERIFY(!item(0)->isUpcoming() && !item(0)->isCompleted());
        QVERIFY(item(1)->isUpcoming() && item(2)->isUpcoming());
        QCOMPARE(item(0)->drawnOpacity(), 1.0);
        QCOMPARE(item(1)->drawnOpacity(), OnboardingStepView::kUpcomingOpacity);
        // "→" between the items, not after the last.
        int arrows = 0;
        for (QLabel* label : view->findChildren<QLabel*>())
            arrows += label->text() == QStringLiteral("→");
        QCOMPARE(arrows, 2);
        // Without the program's icon among the resources, the rest still shows.
        QVERIFY(!start->showsIcon());
        QCOMPARE(start->button()->text(), QStringLiteral("Get Started"));
    }

    // Each move is stored at once; the screens slide with both alive during the slide.
    void buttonsMoveThroughTheSteps() {
        open();
        QWidget* welcome = view->currentScreen();
        press("Get Started");
        QCOMPARE(settings->onboarding(), OnboardingStep::preferences);
        QVERIFY(qobject_cast<OnboardingPreferencesView*>(view->currentScreen()));
        QVERIFY(view->isSliding());
        QCOMPARE(view->leavingScreen(), welcome);
        QVERIFY(welcome->isVisible() && view->currentScreen()->isVisible());
        QVERIFY(view->currentScreen()->x() < 0); // coming in from the leading edge
        QTRY_VERIFY(!view->isSliding());
        QCOMPARE(view->currentScreen()->pos(), QPoint(0, 0));
        QTRY_VERIFY(!view->leavingScreen());
        QVERIFY(item(0)->isCompleted());
        QCOMPARE(item(0)->symbolName(), QStringLiteral("checkmark.circle.fill"));

        press("Next");
        QCOMPARE(settings->onboarding(), OnboardingStep::demo);
        QVERIFY(qobject_cast<OnboardingDoneView*>(view->currentScreen()));
        press("Let's Go!");
        QCOMPARE(settings->onboarding(), OnboardingStep::done);
        QVERIFY(!view->currentScreen());
        QVERIFY(!view->shownStep());
        QTRY_VERIFY(!view->leavingScreen());
    }

    // Quitting on the setup screen and starting again: the setup screen at once, with
    // the indicator at once and Welcome checked.
    void positionSurvivesARestart() {
        open();
        press("Get Started");
        view.reset();
        settings = std::make_unique<AppSettings>(); // a new run reads what is stored
        open();
        QVERIFY(qobject_cast<OnboardingPreferencesView*>(view->currentScreen()));
        QCOMPARE(stepOpacityAtShow, 1.0);
        QVERIFY(item(0)->isCompleted());
        QVERIFY(!item(1)->isUpcoming() && !item(1)->isCompleted());
    }

    void indicatorGoesBackOnlyToCompletedSteps() {
        settings->setOnboarding(OnboardingStep::preferences);
        open();
        clickItem(2); // upcoming: nothing
        QCOMPARE(settings->onboarding(), OnboardingStep::preferences);
        settings->setOnboarding(OnboardingStep::demo);
        clickItem(2); // current: nothing
        QCOMPARE(settings->onboarding(), OnboardingStep::demo);
        clickItem(1);
        QCOMPARE(settings->onboarding(), OnboardingStep::preferences);
        QVERIFY(qobject_cast<OnboardingPreferencesView*>(view->currentScreen()));

        // Back to the welcome screen: its fade-in plays again, the indicator stays.
        clickItem(0);
        QCOMPARE(settings->onboarding(), OnboardingStep::start);
        auto* start = qobject_cast<OnboardingStartView*>(view->currentScreen());
        QVERIFY(start);
        QVERIFY(start->opacity() < 1);
        QCOMPARE(view->stepOpacity(), 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(start->opacity(), 1.0, 10000);
    }

    // After a click on a completed step the keyboard is on the screen it brought back:
    // the next Return moves on at once. The press stays with the step: one passed on
    // would start a move of the whole panel, and the window manager's grab with it.
    void clickOnACompletedStepLeavesTheKeyboardOnTheScreen() {
        settings->setOnboarding(OnboardingStep::demo);
        open();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        item(2)->setFocus(Qt::TabFocusReason); // even from the indicator
        int passedOn = 0;
        EventCounter counter(QEvent::MouseButtonPress, &passedOn);
        item(1)->parentWidget()->installEventFilter(&counter);
        clickItem(1);
        QCOMPARE(passedOn, 0);
        QCOMPARE(settings->onboarding(), OnboardingStep::preferences);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, Qt::Key_Return);
        QTRY_COMPARE(settings->onboarding(), OnboardingStep::demo);
    }

    // The indicator as a row of tabs: the current and the completed steps take the
    // keyboard, arrows move between them, Return goes back; a screen reader hears which
    // tab is current and which are completed.
    void indicatorWorksByKeyboard() {
        settings->setOnboarding(OnboardingStep::demo);
        open();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        item(2)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(item(2), Qt::Key_Right); // nothing beyond the last
        QVERIFY(item(2)->hasFocus());
        QTest::keyClick(item(2), Qt::Key_Left);
        QVERIFY(item(1)->hasFocus());
        QTest::keyClick(item(1), Qt::Key_Left);
        QVERIFY(item(0)->hasFocus());
        QTest::keyClick(item(0), Qt::Key_Right);
        QVERIFY(item(1)->hasFocus());
        QCOMPARE(settings->onboarding(), OnboardingStep::demo); // moving does not go back

        QAccessibleInterface* completed = QAccessible::queryAccessibleInterface(item(1));
        QAccessibleInterface* current = QAccessible::queryAccessibleInterface(item(2));
        QCOMPARE(completed->role(), QAccessible::PageTab);
        QCOMPARE(completed->text(QAccessible::Name), QStringLiteral("Setup"));
        QCOMPARE(completed->text(QAccessible::Description), QStringLiteral("Completed"));
        QVERIFY(completed->state().focusable && completed->state().focused);
        QVERIFY(!completed->state().selected);
        QVERIFY(current->state().selected);
        QCOMPARE(QAccessible::queryAccessibleInterface(item(0)->parentWidget())->role(),
                 QAccessible::PageTabList);

        QTest::keyClick(item(1), Qt::Key_Return);
        QCOMPARE(settings->onboarding(), OnboardingStep::preferences);
        QCOMPARE(item(2)->focusPolicy(), Qt::NoFocus); // upcoming again
        QTest::keyClick(item(1), Qt::Key_Right);
        QVERIFY(!item(2)->hasFocus());
    }

    // The setup screen is read top to bottom, and Tab takes the same way.
    void setupStepTabOrderFollowsReadingOrder() {
        settings->setOnboarding(OnboardingStep::preferences);
        open();
        const QString fault = TabOrder::readingOrderFault(view.get());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        auto* setup = qobject_cast<OnboardingPreferencesView*>(view->currentScreen());
        const QList<QWidget*> chain = TabOrder::chain(view.get());
        QVERIFY(chain.indexOf(setup->loginItemToggle()) <
                chain.indexOf(setup->recorder()->recordButton()));
    }

    void hoverShowsOnUpcomingItemsToo() {
        open();
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(item(2), &enter);
        QVERIFY(item(2)->isHover());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(item(2), &leave);
        QVERIFY(!item(2)->isHover());
    }

    // Going away before the pause is over cuts it short: the indicator appears anyway.
    void hiddenBeforeTheRevealStillReveals() {
        open(false);
        QCOMPARE(stepOpacityAtShow, 0.0);
        view->hide();
        QTRY_COMPARE_WITH_TIMEOUT(view->stepOpacity(), 1.0, 10000);
    }

    void everyScreenFitsThePanel() {
        for (const OnboardingStep step :
             {OnboardingStep::start, OnboardingStep::preferences, OnboardingStep::demo}) {
            settings->setOnboarding(step);
            open();
            QVERIFY2(fits(view->currentScreen()), qPrintable(view->currentScreen()->objectName()));
            // Nothing is squeezed: every label of the screen gets at least the room it asks.
            for (QLabel* label : view->currentScreen()->findChildren<QLabel*>())
                QVERIFY2(label->height() >= label->minimumSizeHint().height(),
                         qPrintable(label->text()));
        }
    }

    // The hotkey's warning wraps in full in the narrow column of the setup step.
    void setupStepShowsTheWholeHotkeyWarning() {
        // As the program does: a handler makes the launch hotkey bound, and here (no
        // display, no portal) the recorder says that nothing lets a program bind it.
        QObject handler;
        GlobalHotkeyService::shared().onKeyDown(HotkeyNames::launchBrindlequay(), &handler, [] {});
        settings->setOnboarding(OnboardingStep::preferences);
        open();
        auto* warning = view->currentScreen()->findChild<QLabel*>(QStringLiteral("hotkeyProblem"));
        QVERIFY(warning && warning->isVisible());
        QVERIFY(warning->text().endsWith(QStringLiteral("in the desktop's keyboard settings")));
        QVERIFY2(warning->height() >= warning->heightForWidth(warning->width()),
                 qPrintable(QStringLiteral("%1 px tall, needs %2 at %3 px wide")
                                .arg(warning->height())
                                .arg(warning->heightForWidth(warning->width()))
                                .arg(warning->width())));
        // No parent cuts it off either.
        for (QWidget* w = warning; w != view->currentScreen(); w = w->parentWidget()) {
            const QRect inParent = w->geometry();
            QVERIFY2(w->parentWidget()->rect().contains(inParent),
                     qPrintable(w->metaObject()->className()));
        }
    }

    // The root view shows the onboarding until it is done, then the search screen.
    void rootViewShowsTheSearchScreenWhenDone() {
        PersistenceController store(PersistenceController::defaultStorePath());
        LauncherEnvironment environment;
        environment.settings = settings.get();
        environment.fileAccessManager = access.get();
        environment.managedObjectContext = &store.viewContext();
        LauncherView root(environment);
        auto* onboarding = new OnboardingMainView(*settings, *access);
        root.setOnboardingView(onboarding);
        root.show();
        QCOMPARE(root.currentScreen(), root.onboardingPage());
        settings->setOnboarding(OnboardingStep::demo);
        onboarding->currentScreen()->findChild<NiceButton*>()->click();
        QCOMPARE(root.currentScreen(), root.searchPage());
    }
};

QTEST_MAIN(OnboardingTest)
#include "OnboardingTest.moc"
