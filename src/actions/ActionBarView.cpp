#include "actions/ActionBarView.h"

#include "actions/Action.h"
#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "core/FinderManager.h"
#include "core/FinderResults.h"
#include "platform/Workspace.h"
#include "settings/SettingsButton.h"
#include "ui/FocusState.h"
#include "ui/KeyboardMonitor.h"
#include "ui/QuickLook.h"
#include "ui/ShortcutText.h"
#include "ui/TextStyles.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const KeyboardShortcut kRightArrow{QString(QChar(0xF703)), 0};

enum class Shortening { none, additions, all };

// A borderless bar button as wide as its label and a little padding: the style's
// minimum width for framed buttons would leave the panel no room for the key hints.
class BarButton : public QPushButton {
public:
    static constexpr int kPadding = 6;
    using QPushButton::QPushButton;

    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(text()) + 2 * kPadding,
                QPushButton::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// A button text followed by its shortcut: "More... Ctrl+K".
QString withShortcut(const QString& title, quint64 flags, const QString& key) {
    return title + QLatin1Char(' ') + ShortcutText::text(flags, key);
}

// "More... Ctrl+K" → "More...": a label without the keys it ends with, when they take a
// modifier ("Open ↵" keeps its key).
QString withoutKeys(const QString& label) {
    const qsizetype space = label.lastIndexOf(QLatin1Char(' '));
    return space > 0 && label.indexOf(QLatin1Char('+'), space) > space ? label.left(space) : label;
}

void browseFavorite(const ActionsContext& context, const AppAction& row) {
    const FilePtr file = row.file();
    if (!file)
        return;
    const QString text = file->displayPath();
    context.model.setSearchText(text);
    // The search may end after the launcher has gone.
    const auto focus = [state = QPointer<FocusState>(&context.focusedArea)] {
        if (state)
            state->setFocusedArea(FocusArea::results);
    };
    // Replaces a running search; the typed-path lookup lists the folder.
    context.fileSearchService.startSearch(text, &context.model, focus, focus);
}

void removeFavorite(const ActionsContext& context, const AppAction& row) {
    const FilePtr file = row.file();
    // A selection kept from before the removal must not add the favourite back.
    if (file && isFavorite(context.model, *file))
        context.model.toggleFavorite(file);
}

void closeFinderWindow(const ActionsContext& context, const FilePtr& folder) {
    FinderResults::closeWindowAndList(context.finderManager, context.model, folder->path());
}

} // namespace

ActionBarView::ActionBarView(ActionsContext context, AppActionSelection& selectedAction,
                             QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_selectedAction(selectedAction) {
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(kSpacing);
    layout->setContentsMargins(16, 0, 16, 0);
    // One row of buttons, and a second where the first has no room for every key hint.
    m_buttonsLayout = new QVBoxLayout;
    m_buttonsLayout->setSpacing(0);
    m_buttonsLayout->setContentsMargins(0, 0, 0, 0);
    for (QHBoxLayout*& row : m_rows) {
        row = new QHBoxLayout;
        row->setSpacing(kSpacing);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1); // buttons go before it, from the leading edge
        m_buttonsLayout->addLayout(row);
    }
    layout->addLayout(m_buttonsLayout);
    layout->addStretch(1);

    m_settingsButton = new SettingsButton(m_context.settings, QStringLiteral("Settings"), true,
                                          SettingsTab::general, this);
    m_settingsButton->setFlat(true);
    m_settingsButton->setFocusPolicy(Qt::NoFocus);
    const QString settingsHelp =
        withShortcut(QStringLiteral("Settings"), KeyEvent::Command, QStringLiteral(","));
    m_settingsButton->setToolTip(settingsHelp);
    m_settingsButton->setAccessibleName(settingsHelp);
    layout->addWidget(m_settingsButton);

    FileBrowserModel& model = m_context.model;
    for (auto signal :
         {&FileBrowserModel::searchStatusChanged, &FileBrowserModel::selectedFileChanged,
          &FileBrowserModel::resultTypeChanged, &FileBrowserModel::rootChanged,
          &FileBrowserModel::favoritesChanged})
        connect(&model, signal, this, &ActionBarView::reload);
    connect(&m_selectedAction, &AppActionSelection::changed, this, &ActionBarView::reload);
    connect(&m_context.focusedArea, &FocusState::focusedAreaChanged, this, &ActionBarView::reload);

    KeyboardMonitor::shared().addKeyEquivalents(
        this, [this](const KeyEvent& event) { return performKeyEquivalent(event); });
    reload();
}

QList<ActionBarView::Button> ActionBarView::buttons() const {
    if (m_context.model.searchStatus().kind == SearchStatus::Kind::noResults)
        return homeButtons();
    return fileButtons();
}

QList<ActionBarView::Button> ActionBarView::fileButtons() const {
    const FilePtr file = m_context.model.selectedFile();
    if (!file)
        return {};
    const ActionsContext& context = m_context;
    const auto command = KeyEvent::Command;
    const QString showInFileManager =
        withShortcut(QStringLiteral("Show in File Manager"), command, QStringLiteral("↵"));
    const QString preview = withShortcut(QStringLiteral("Preview"), command, QStringLiteral("Y"));
    QList<Button> buttons{
        {QStringLiteral("Open ↵"), QStringLiteral("Open File/Folder ↵"), std::nullopt,
         QStringLiteral("open"), [file] { Workspace::openUrl(QUrl::fromLocalFile(file->path())); }},
        {showInFileManager, showInFileManager, std::nullopt, QStringLiteral("show_in_finder"),
         [file] { file->showInFinder(); }},
        {preview,
         context.focusedArea.focusedArea() == FocusArea::search
             ? preview
             : withShortcut(QStringLiteral("Preview ⎵ or"), command, QStringLiteral("Y")),
         std::nullopt, QStringLiteral("quick_look"),
         [context, file] { QuickLook::toggle(context.previewPanelManager(), file); }},
    };
    if (context.model.resultType() == ResultType::browseFinderWindows && context.model.root() &&
        file->isDirectory())
        buttons << Button{
            withShortcut(QStringLiteral("Close Window"), command, QStringLiteral("W")),
            withShortcut(QStringLiteral("Close File Manager Window"), command, QStringLiteral("W")),
            std::nullopt, QStringLiteral("close_window"),
            [context, file] { closeFinderWindow(context, file); }};
    // Its shortcut works wherever the bar shows it, the search box included, where the
    // result list's own handler does not see the key.
    const quint64 favoriteFlags = KeyEvent::Command | KeyEvent::Control;
    const bool favorite = isFavorite(context.model, *file);
    buttons << Button{
        withShortcut(favorite ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite"),
                     favoriteFlags, QStringLiteral("T")),
        withShortcut(favorite ? QStringLiteral("Remove from Favorites")
                              : QStringLiteral("Add to Favorites"),
                     favoriteFlags, QStringLiteral("T")),
        KeyboardShortcut{QStringLiteral("T"), favoriteFlags},
        favorite ? QStringLiteral("remove_favorite") : QStringLiteral("add_favorite"),
        [context, file] { context.model.toggleFavorite(file); },
        true};
    buttons << Button{withShortcut(QStringLiteral("More..."), command, QStringLiteral("K")),
                      withShortcut(QStringLiteral("More Actions"), command, QStringLiteral("K")),
                      KeyboardShortcut{QStringLiteral("K"), KeyEvent::Command},
                      QStringLiteral("more"), [context] { context.model.setShowActions(true); }};
    return buttons;
}

QList<ActionBarView::Button> ActionBarView::homeButtons() const {
    const std::optional<AppAction>& selected = m_selectedAction.value();
    if (!selected || m_context.focusedArea.focusedArea() != FocusArea::results)
        return {};
    const AppAction row = *selected;
    const ActionsContext& context = m_context;
    const auto run = [row] { row.action(); };
    const quint64 removeFlags = KeyEvent::Command | KeyEvent::Control;
    switch (row.category) {
    case AppActionCategory::favorites:
        if (row.id == u"more_favorites")
            return {{QStringLiteral("Browse ↵"), QStringLiteral("Browse Favorites ↵"), kRightArrow,
                     QStringLiteral("favorite_") + row.id + QStringLiteral("_browse"), run}};
        return {
            {QStringLiteral("Open ↵"), QStringLiteral("Open File/Folder ↵"), std::nullopt,
             QStringLiteral("favorite_") + row.id + QStringLiteral("_open"), run},
            {QStringLiteral("Browse →"), QStringLiteral("Browse File/Folder →"), kRightArrow,
             QStringLiteral("favorite_") + row.id + QStringLiteral("_browse"),
             [context, row] { browseFavorite(context, row); }},
            {withShortcut(QStringLiteral("Remove"), removeFlags, QStringLiteral("T")),
             withShortcut(QStringLiteral("Remove from Favorite"), removeFlags, QStringLiteral("T")),
             KeyboardShortcut{QStringLiteral("T"), removeFlags},
             QStringLiteral("favorite_") + row.id + QStringLiteral("_remove"),
             [context, row] { removeFavorite(context, row); }},
        };
    case AppActionCategory::recentSearches:
        return {{QStringLiteral("Search ↵"), QStringLiteral("Search ↵"), kRightArrow,
                 QStringLiteral("recentSearch_") + row.id, run}};
    case AppActionCategory::finder:
        return {{QStringLiteral("Browse ↵"), QString(), kRightArrow,
                 QStringLiteral("finder") + row.id + QStringLiteral("_browse"), run}};
    case AppActionCategory::appUpdate:
        return {};
    }
    return {};
}

void ActionBarView::reload() {
    for (QPushButton* button : m_buttonWidgets) {
        for (QHBoxLayout* row : m_rows)
            row->removeWidget(button);
        button->hide();
        // A button's own click may have caused this rebuild.
        button->deleteLater();
    }
    m_buttonWidgets.clear();
    m_labels.clear();
    m_keysFirstToGo.clear();
    for (const Button& button : buttons()) {
        auto* widget = new BarButton(button.label, this);
        widget->setObjectName(button.identity);
        widget->setFlat(true);
        widget->setFocusPolicy(Qt::NoFocus);
        widget->setFont(TextStyles::font(TextStyle::Body));
        widget->setToolTip(button.help);
        connect(widget, &QPushButton::clicked, this, [effect = button.effect] { effect(); });
        m_rows[0]->insertWidget(m_rows[0]->count() - 1, widget);
        m_buttonWidgets << widget;
        m_labels << button.label;
        m_keysFirstToGo << button.keysFirstToGo;
    }
    fitLabels();
}

void ActionBarView::fitLabels() {
    // Every label with its keys on one row when the bar is wide enough. Short of room,
    // the keys of the bar's own additions go to the tooltips first, then the buttons
    // take a second row, so the panel keeps every standard label's key hint; only a bar
    // narrower than the panel drops every key rather than cut a label.
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right() -
                     m_settingsButton->sizeHint().width() - kSpacing;
    struct Step {
        Shortening shortening;
        int rows;
    };
    for (const Step step : {Step{Shortening::none, 1}, Step{Shortening::additions, 1},
                            Step{Shortening::additions, 2}, Step{Shortening::all, 2}}) {
        QList<int> widths;
        for (qsizetype i = 0; i < m_buttonWidgets.size(); ++i) {
            const bool drop = step.shortening == Shortening::all ||
                              (step.shortening == Shortening::additions && m_keysFirstToGo[i]);
            m_buttonWidgets[i]->setText(drop ? withoutKeys(m_labels[i]) : m_labels[i]);
            widths << m_buttonWidgets[i]->sizeHint().width();
        }
        const qsizetype firstRow = buttonsInFirstRow(widths, room, step.rows);
        if (firstRow >= 0) {
            for (qsizetype i = 0; i < m_buttonWidgets.size(); ++i) {
                for (QHBoxLayout* row : m_rows)
                    row->removeWidget(m_buttonWidgets[i]);
                QHBoxLayout* row = m_rows[i < firstRow ? 0 : 1];
                row->insertWidget(row->count() - 1, m_buttonWidgets[i]);
            }
            break;
        }
    }
    // The buttons take their new widths now, not at the next layout pass.
    layout()->activate();
}

// How many of buttons this wide go on the first row, so that `rows` rows of `room`
// hold them all; -1 when they do not fit.
qsizetype ActionBarView::buttonsInFirstRow(const QList<int>& widths, int room, int rows) {
    const auto rowWidth = [&](qsizetype from, qsizetype to) {
        int total = 0;
        for (qsizetype i = from; i < to; ++i)
            total += widths[i] + (i > from ? kSpacing : 0);
        return total;
    };
    qsizetype first = 0;
    while (first < widths.size() && rowWidth(0, first + 1) <= room)
        ++first;
    if (first == widths.size())
        return first;
    return rows > 1 && rowWidth(first, widths.size()) <= room ? first : -1;
}

void ActionBarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitLabels();
}

bool ActionBarView::performKeyEquivalent(const KeyEvent& event) {
    for (const Button& button : buttons())
        if (button.shortcut && button.shortcut->matches(event)) {
            button.effect();
            return true;
        }
    return false;
}
