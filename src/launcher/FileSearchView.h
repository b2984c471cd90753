#pragma once

#include "core/SearchStatus.h"
#include "ui/FocusArea.h"
#include "ui/KeyboardHandling.h"
#include "ui/LauncherEnvironment.h"

#include <QTimer>
#include <QWidget>

class BusyIndicator;
class FileBrowserModel;
class FocusState;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

// The row at the top of the launcher: a mode icon (or a back button while a folder is
// browsed), the search field bound to the model's search text, and a progress indicator
// or a clear button. Text typed into the field, or completed there with Tab and
// Shift-Tab, is searched 300 ms after the last change (the last text wins; searches may
// overlap, the service drops stale ones). Text that others write into the model, such as
// a browsed folder's path, is shown and never searched: it may arrive after the keyboard
// has moved here.
class FileSearchView : public QWidget, public KeyboardHandling {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 300;
    static constexpr int kElementSize = 20;
    static constexpr int kFieldFontSize = 15;

    FileSearchView(FileBrowserModel& model, FocusState& focus, LauncherEnvironment environment,
                   QWidget* parent = nullptr);

    QString id() const override { return QStringLiteral("FileSearchView"); }
    std::optional<KeyEvent> handleKeyEvent(const KeyEvent& event) override;

    // The placeholder for what the list holds.
    static QString placeholder(ResultType type);
    static QString modeSymbol(ResultType type);

    void setupSearchPipeline();
    void searchTextChanged(const QString& text);
    // Writes a text of the field's own (typed or completed) and searches it.
    void searchOwnText(const QString& text);
    void performSearch(const QString& text);
    void clearSearch();
    void focusedAreaChanged(OptionalFocusArea area);
    void placeCaret();
    // Escape while the clear button shows or a search runs: what the button does.
    bool cancelAction();

    QLineEdit* field() const { return m_field; }
    QToolButton* backButton() const { return m_backButton; }
    QToolButton* clearButton() const { return m_clearButton; }
    BusyIndicator* progressIndicator() const { return m_progress; }
    QLabel* modeIcon() const { return m_modeIcon; }
    bool isSearchPending() const { return m_debounce.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Text typed while the preview keeps the keyboard goes into the field; true when taken.
    bool typeFromPreview(const KeyEvent& event);
    void syncText();
    void syncLeading();
    void syncTrailing();

    FileBrowserModel& m_model;
    FocusState& m_focus;
    LauncherEnvironment m_environment;
    QTimer m_debounce;
    QString m_pendingText;
    QString m_lastText;

    QLabel* m_modeIcon;
    QToolButton* m_backButton;
    QLineEdit* m_field;
    QStackedWidget* m_trailing;
    BusyIndicator* m_progress;
    QToolButton* m_clearButton;
    QWidget* m_spacer;
};
