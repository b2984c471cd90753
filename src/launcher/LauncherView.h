#pragma once

#include "core/File.h"
#include "core/SearchStatus.h"
#include "platform/keys/KeyEvent.h"
#include "ui/FocusArea.h"
#include "ui/LauncherEnvironment.h"

#include <QWidget>
#include <memory>

class FileBrowserModel;
class FailureLine;
class FileBrowserView;
class FileSearchView;
class FocusState;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The launcher panel's root view: an 800 by 500 stack that shows, by state, the
// onboarding, the search screen (search box, then the home screen or the result browser,
// then the action bar) or the actions palette. It owns the panel's browsing model and the
// focus area every screen follows, remembers the focus across hiding and showing, brings
// in the file manager's selection and windows, keeps the preview window on the selected
// file, takes the keyboard back from it when typing there goes to the search box, and
// handles Command-N and Command-F for the whole panel.
//
// The home screen, action bar, actions palette and onboarding are built by the layers
// above and installed with the set...() calls; until then their places stay empty.
class LauncherView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 500;
    static constexpr int kTopPadding = 16;
    static constexpr int kBottomPadding = 8;

    explicit LauncherView(LauncherEnvironment environment, QWidget* parent = nullptr);
    ~LauncherView() override;

    const LauncherEnvironment& environment() const { return m_environment; }
    AppSettings* settings() const { return m_environment.settings; }
    FileBrowserModel& model() const { return *m_model; }
    FocusState& focusState() const { return *m_focus; }
    OptionalFocusArea focusedArea() const;
    void setFocusedArea(OptionalFocusArea area);
    FocusArea lastFocusedArea() const { return m_lastFocusedArea; }

    // The screens of the layers above. Each is reparented into its place; a screen that
    // takes the keyboard registers its focus widget with focusState() for its area.
    void setOnboardingView(QWidget* view);
    void setHomeScreen(QWidget* view);
    void setActionBar(QWidget* view);
    void setActionsPalette(QWidget* palette, QWidget* selectedFiles);

    FileSearchView* searchView() const { return m_searchView; }
    FileBrowserView* browserView() const { return m_browserView; }
    // The page shown now: onboarding, search screen or actions palette.
    QWidget* currentScreen() const;
    QWidget* onboardingPage() const { return m_onboardingPage; }
    QWidget* searchPage() const { return m_searchPage; }
    QWidget* palettePage() const { return m_palettePage; }
    QWidget* homeScreenSlot() const { return m_homeSlot; }
    FailureLine* failureLine() const { return m_failureLine; }

    // The reactions, in the order the panel's life calls them.
    void selectedFileChanged();
    void restoreFocus();
    void panelResigned();
    // A key pressed in the preview sent the keyboard to the search box (a letter typed,
    // Command-N, Command-F): the panel asks for the keyboard back.
    void searchFocusedFromPreview();
    void loadSelectedFilesFromFinder();
    void browseFinderWindows();
    void focusFinderResults(const FileList& files);
    void setInitialFocus();
    void onAppear();
    std::optional<KeyEvent> launcherKeyHandler(const KeyEvent& event);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateContent();
    void runOnMain(std::function<void()> work);
    static void install(QWidget* slot, QWidget* view);

    LauncherEnvironment m_environment;
    std::unique_ptr<FileBrowserModel> m_model;
    FocusState* m_focus;
    FocusArea m_lastFocusedArea = FocusArea::search;
    // Set while the panel waits for the keyboard that typing in the preview asked back.
    bool m_typingFromPreview = false;

    QStackedWidget* m_pages;
    QWidget* m_onboardingPage;
    QWidget* m_searchPage;
    QWidget* m_palettePage;
    QStackedWidget* m_middle;
    FailureLine* m_failureLine;
    QWidget* m_homeSlot;
    QWidget* m_actionBarSlot;
    QWidget* m_paletteSlot;
    QWidget* m_selectedFilesSlot;
    FileSearchView* m_searchView;
    FileBrowserView* m_browserView;
};
