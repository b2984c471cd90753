#pragma once

#include "actions/ActionsContext.h"
#include "actions/AppAction.h"
#include "core/AppSettings.h"
#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "core/FinderManager.h"
#include "core/PersistenceController.h"
#include "core/PreviewPanelManager.h"
#include "core/TypedPathLookup.h"
#include "support/HomeFiles.h"
#include "ui/FocusState.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// A window standing in for the launcher: a search box on top, the screen under test
// below, one model, one focus state and one selected home row, as the root view has.
// Favourites and recent searches live in the given store.
struct ActionsFixture {
    explicit ActionsFixture(ManagedObjectContext& store) : store(store), model(store) {
        searchBox->setObjectName(QStringLiteral("searchBox"));
        layout->addWidget(searchBox);
        focus->registerArea(searchBox, FocusArea::search);
        window.resize(800, 500);
    }

    ManagedObjectContext& store;
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QLineEdit* searchBox = new QLineEdit(&window);
    FileBrowserModel model;
    AppSettings settings;
    FocusState* focus = new FocusState(&window);
    TypedPathLookup typedPaths;
    FileSearchService searchService{nullptr, typedPaths};
    // No session bus in the tests: the file manager answers nothing.
    FinderManager finder{QDBusConnection(QStringLiteral("none"))};
    // The one to use instead, when a test runs a file manager of its own.
    FinderManager* finderOverride = nullptr;
    PreviewPanelManager previewManager;
    AppActionSelection selection;
    bool updateAvailable = false;
    std::optional<QString> newVersion;
    int updateChecks = 0;
    std::optional<KeyboardShortcut> finderWindowsHotkey;

    ActionsContext context() {
        FinderManager& finderManager = finderOverride ? *finderOverride : finder;
        ActionsContext c{model, settings, *focus, searchService, finderManager, store};
        c.previewPanelManager = [this]() -> PreviewPanelManager& { return previewManager; };
        c.updateAvailable = [this] { return updateAvailable; };
        c.newVersion = [this] { return newVersion; };
        c.checkForUpdates = [this] { ++updateChecks; };
        c.hotkey = [this](const QString& name) -> std::optional<KeyboardShortcut> {
            return name == u"browseFinderWindows" ? finderWindowsHotkey : std::nullopt;
        };
        return c;
    }

    // Shows the window and waits until it has the keyboard, so that focus moves count.
    bool show() {
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }

    QWidget* focusWidget() const { return window.focusWidget(); }

    static FilePtr makeFile(const QString& relativePath, bool folder = false) {
        const QString path = makeHomeEntry(relativePath, folder, "x");
        return File::make(QFileInfo(path).fileName(), path, folder,
                          folder ? std::nullopt : std::optional<qint64>(1), std::nullopt);
    }
};
