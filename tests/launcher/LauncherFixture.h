#pragma once

// A launcher root view over a small indexed tree, in a window of its own, with a
// file manager on the test's own bus and a preview panel that only keeps its state.
// Keys are pressed on the window, as the window system delivers them, so they pass
// through the keyboard monitor first.
#include "core/AppSettings.h"
#include "core/FakePreviewPanel.h"
#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "core/FinderManager.h"
#include "core/IndexRulesSync.h"
#include "core/PersistenceController.h"
#include "core/PreviewPanelManager.h"
#include "core/TypedPathLookup.h"
#include "launcher/FileBrowserView.h"
#include "launcher/FileSearchView.h"
#include "launcher/LauncherView.h"
#include "platform/IndexFixture.h"
#include "platform/NotificationCenter.h"
#include "support/FakeFileManager.h"
#include "support/PrivateSessionBus.h"
#include "support/RecordingApplication.h"
#include "ui/FocusState.h"
#include "ui/KeyboardMonitor.h"
#include "ui/NotificationNames.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// Counts the searches started: each one moves the status from something else to searching.
struct SearchCounter {
    explicit SearchCounter(FileBrowserModel& model) {
        QObject::connect(&model, &FileBrowserModel::searchStatusChanged, &context, [&model, this] {
            const bool now = model.searchStatus().kind == SearchStatus::Kind::searching;
            if (now && !searching)
                ++count;
            searching = now;
        });
    }
    QObject context;
    bool searching = false;
    int count = 0;
};

struct LauncherFixture {
    IndexFixture tree;
    std::unique_ptr<PrivateSessionBus> bus;
    std::unique_ptr<FakeFileManager> fileManager;
    std::unique_ptr<FinderManager> finder;
    std::unique_ptr<PersistenceController> store;
    TypedPathLookup typedPaths;
    std::unique_ptr<IndexRulesSync> indexRules;
    std::unique_ptr<FileSearchService> service;
    FakePreviewPanel preview;
    PreviewPanelManager manager;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<LauncherView> view;
    RecordingApplication opened;

    // The tree: a few files and folders, indexed. Call once, from initTestCase.
    void makeTree() {
        tree.make(QStringLiteral("alpha.txt"), "alpha text");
        tree.make(QStringLiteral("alpine/peak.txt"), "peak");
        tree.make(QStringLiteral("alpine/valley/river.txt"), "river");
        tree.make(QStringLiteral("alpine/base.md"), "# base");
        tree.make(QStringLiteral("beta.txt"), "beta");
        tree.make(QStringLiteral("écrit.txt"), "accents");
        tree.open();
        bus = std::make_unique<PrivateSessionBus>();
        QVERIFY2(bus->isRunning(), "dbus-daemon did not start");
        bus->makeSessionBus();
        fileManager = std::make_unique<FakeFileManager>(bus->address());
        QVERIFY(fileManager->start());
        finder = std::make_unique<FinderManager>();
        CodableAppStorage<SearchFiltersSettingsData>().setWrappedValue(
            SearchFiltersSettingsData::fromRules({{tree.root(), true}}));
    }

    // A fresh view with onboarding done; call from init().
    void build(StartupBehavior behavior = StartupBehavior::restorePreviousSession) {
        static int number = 0;
        store = std::make_unique<PersistenceController>(
            tree.temp.filePath(QStringLiteral("store%1.sqlite").arg(++number)));
        indexRules = std::make_unique<IndexRulesSync>(*tree.index);
        service = std::make_unique<FileSearchService>(tree.index.get(), typedPaths);
        settings = std::make_unique<AppSettings>();
        settings->setOnboarding(OnboardingStep::done);
        settings->setStartupBehavior(behavior);
        preview.visible = false;
        preview.fullScreen = false;
        preview.log.clear();
        opened.clear();
        KeyboardMonitor::shared().isMonitoringPaused = false;
        LauncherEnvironment environment;
        environment.settings = settings.get();
        environment.fileSearchService = service.get();
        environment.finderManager = finder.get();
        environment.managedObjectContext = &store->viewContext();
        environment.previewPanelManager = [this]() -> PreviewPanelManager& { return manager; };
        view = std::make_unique<LauncherView>(std::move(environment));
        view->show();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        settle();
    }

    void tearDown() {
        view.reset();
        service.reset();
        indexRules.reset();
        store.reset();
        settings.reset();
        KeyboardMonitor::shared().appLevelHandler = nullptr;
        KeyboardMonitor::shared().setFocusedHandler(nullptr);
    }

    FileBrowserModel& model() const { return view->model(); }
    FileSearchView& searchView() const { return *view->searchView(); }
    FileBrowserView& browser() const { return *view->browserView(); }
    QLineEdit& field() const { return *searchView().field(); }
    OptionalFocusArea focusedArea() const { return view->focusedArea(); }
    QWidget* focusWidget() const { return view->window()->focusWidget(); }

    // Lets queued reactions and details loads run.
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               const QString& text = QString()) const {
        QTest::sendKeyEvent(QTest::Press, view->windowHandle(), key, text, modifiers);
        QTest::sendKeyEvent(QTest::Release, view->windowHandle(), key, text, modifiers);
        settle();
    }
    // The letters follow each other without the event loop turning in between, so no
    // timer can fire between two of them however busy the machine is.
    void type(const QString& letters) const {
        for (const QChar c : letters) {
            const auto key = Qt::Key(QChar(c).toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, view->windowHandle(), key, QString(c), {});
            QTest::sendKeyEvent(QTest::Release, view->windowHandle(), key, QString(c), {});
        }
        settle();
    }

    // Shows the results of a search for `text` and waits for them.
    void searchFor(const QString& text) {
        model().setSearchText(text);
        service->startSearch(text, &model());
        QTRY_VERIFY_WITH_TIMEOUT(model().searchStatus().isResults(), 10000);
        settle();
    }

    FilePtr fileNamed(const QString& name) const {
        for (const FilePtr& file : model().files())
            if (file->fileName() == name)
                return file;
        return nullptr;
    }

    void select(const QString& name) {
        FilePtr file = fileNamed(name);
        QVERIFY2(file, qPrintable(name));
        model().setSelectedFile(file);
        settle();
    }

    void becomeKey() const {
        NotificationCenter::defaultCenter().post(NotificationNames::floatingPanelDidBecomeKey);
        settle();
    }
    void resignKey() const {
        NotificationCenter::defaultCenter().post(NotificationNames::floatingPanelDidResignKey);
        settle();
    }
};

// The base of every launcher test class: the tree once, a fresh view for each test.
class LauncherTestCase : public QObject {
    Q_OBJECT
protected:
    LauncherFixture f;

private slots:
    void initTestCase() { f.makeTree(); }
    void init() { f.build(); }
    void cleanup() { f.tearDown(); }
};
