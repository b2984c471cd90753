// The launcher panel's search screen: empty, searching, a text file's preview, a folder's
// entries, and inside a folder. A small tree in the throw-away HOME is indexed first.
#include "Shot.h"

#include "core/AppSettings.h"
#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "core/FinderManager.h"
#include "core/IndexRulesSync.h"
#include "core/PersistenceController.h"
#include "core/PreviewPanelManager.h"
#include "core/TypedPathLookup.h"
#include "launcher/FileBrowserView.h"
#include "launcher/FileDetailsView.h"
#include "launcher/LauncherView.h"
#include "launcher/ThemeBackgroundModifier.h"
#include "platform/index/FileIndex.h"
#include "platform/widgets/PreviewView.h"
#include "shell/FloatingPanel.h"
#include "shell/LauncherScreens.h"
#include "ui/Colors.h"
#include "ui/FileHeaderView.h"
#include "ui/FilePreviewView.h"
#include "ui/FocusState.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Writes `content` at a path relative to HOME, creating parent folders; if the file cannot be
// opened nothing is written.
void write(const QString& relative, const QByteArray& content) {
    const QString path = QDir::home().filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// A one-page PDF with a few lines of text and no background of its own.
void writeReport(const QString& relative) {
    const QString path = QDir::home().filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QPdfWriter works at 1200 dots per inch by default, so the rectangles below are in those
    // units: 400 is a third of an inch.
    QPdfWriter pdf(path);
    // Declared after the writer so it is destroyed first, finishing the page before the writer
    // closes the file.
    QPainter painter(&pdf);
    QFont font = painter.font();
    font.setPointSize(28);
    painter.setFont(font);
    painter.drawText(QRect(400, 400, 8000, 1600), QStringLiteral("Project report"));
    font.setPointSize(14);
    painter.setFont(font);
    painter.drawText(QRect(400, 2200, 8000, 4000), Qt::TextWordWrap,
                     QStringLiteral("The launcher's screens were measured at scale 1 and 2, "
                                    "in light and dark, and every text reads."));
}

// The tree the screens show, indexed once.
struct World {
    // Declared first so it is destroyed last, after the rule sync and search service that are
    // built from it.
    std::unique_ptr<FileIndex> index;
    TypedPathLookup typedPaths;
    std::unique_ptr<IndexRulesSync> indexRules;
    std::unique_ptr<FileSearchService> service;
    std::unique_ptr<AppSettings> settings;
    // The preview manager that every launcher view's environment lambda returns by reference.
    PreviewPanelManager manager;

    World() {
        // The names give each search below something to match: "project", "notes" and "report"
        // each find several entries.
        write("Documents/Project Notes/notes.txt",
              "Project notes\n=============\n\n- Ship the launcher screens\n- Measure the first "
              "paint\n- Look at every screenshot in light and dark\n\nThe search box debounces "
              "typing by 300 ms; the list answers at once.\n");
        write("Documents/Project Notes/plan.md", "# Plan\n\n1. Build\n2. Test\n3. Ship\n");
        write("Documents/Project Notes/budget.json", "{\"total\": 1200}\n");
        write("Documents/Project Notes/archive/old-notes.txt", "older");
        write("Documents/Project Notes/drafts/draft-1.txt", "draft");
        write("Documents/project-brief.txt", "A brief.");
        write("Downloads/project-photo.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
        write("Music/project-theme.ogg", "");
        writeReport("Documents/Reports/project-report.pdf");
        settings = std::make_unique<AppSettings>();
        settings->setOnboarding(OnboardingStep::done);
        settings->setPathRules({{QDir::homePath(), true}});
        // The index file lives in a hidden folder under HOME, inside the very tree it indexes.
        index = std::make_unique<FileIndex>(QDir::home().filePath(".cache-shots/index.sqlite"));
        indexRules = std::make_unique<IndexRulesSync>(*index);
        service = std::make_unique<FileSearchService>(index.get(), typedPaths);
        // Blocks construction until the index reports its crawl finished or twenty seconds pass,
        // whichever comes first, so shots search a filled index.
        QEventLoop loop;
        QObject::connect(index.get(), &FileIndex::crawlFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

// Built on first use and then shared, so the files are written and crawled once for all launcher
// shots.
World& world() {
    static World w;
    return w;
}

// The panel's rounded, nearly opaque window background around the root view.
class PanelFrame : public QWidget {
public:
    explicit PanelFrame(LauncherView* view) : m_view(view) {
        // Corners outside the rounded rectangle stay transparent in the capture.
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        // Gives the root view its partly transparent theme background at the panel's own opacity.
        new ThemeBackgroundModifier(view, FloatingPanel::kRootViewBackgroundOpacity);
        // Sized to the layout's hint, which follows the view's own.
        resize(sizeHint());
    }
    LauncherView& view() const { return *m_view; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), FloatingPanel::kCornerRadius,
                             FloatingPanel::kCornerRadius);
        // Only the rounded shape is painted, in the palette's window colour.
        painter.fillPath(shape, palette().color(QPalette::Window));
    }

private:
    LauncherView* m_view;
};

// Valid only for widgets made by panel(), which are PanelFrames.
LauncherView& viewOf(QWidget* widget) {
    return static_cast<PanelFrame*>(widget)->view();
}

// The layout reparents the view into the frame; `setUp` runs on the view only after the frame
// exists.
std::unique_ptr<QWidget> panel(const std::function<void(LauncherView&)>& setUp = {}) {
    World& w = world();
    LauncherEnvironment environment;
    environment.settings = w.settings.get();
    environment.fileSearchService = w.service.get();
    environment.finderManager = &finderManager();
    environment.managedObjectContext = &PersistenceController::shared().viewContext();
    environment.previewPanelManager = [&w]() -> PreviewPanelManager& { return w.manager; };
    auto* view = new LauncherView(std::move(environment));
    installActionScreens(*view);
    auto frame = std::make_unique<PanelFrame>(view);
    if (setUp)
        setUp(*view);
    return frame;
}

// Starts the search on the service at once, so results fill the model without any typing in the
// box.
void searchFor(LauncherView& view, const QString& text) {
    view.model().setSearchText(text);
    view.environment().fileSearchService->startSearch(text, &view.model());
}

// The first file in the model's list with exactly this name, or null.
FilePtr named(const FileBrowserModel& model, const QString& name) {
    for (const FilePtr& file : model.files())
        if (file->fileName() == name)
            return file;
    return nullptr;
}

// Once the search has ended, selects `name` (and runs `then`), once.
std::function<bool(QWidget*)> selectWhenFound(const QString& name,
                                              std::function<bool(LauncherView&)> then) {
    // Returns false at each step that still waits or that changes state: no results yet, file not
    // listed, or a selection or focus just set; only a call finding both already in place runs
    // `then` and returns its result.
    return [name, then](QWidget* widget) {
        LauncherView& view = viewOf(widget);
        FileBrowserModel& model = view.model();
        if (!model.searchStatus().isResults())
            return false;
        const FilePtr file = named(model, name);
        if (!file)
            return false;
        // Browsing happens in the list: with the keyboard in the box it would search.
        if (model.selectedFile() != file || view.focusedArea() != FocusArea::results) {
            model.setSelectedFile(file);
            view.setFocusedArea(FocusArea::results);
            return false;
        }
        return then(view);
    };
}

// The result rows' path lines, and the selected row's name line as well: painted by the
// list, so no label of theirs is found.
QList<TextArea> rowTexts(QWidget* widget) {
    QList<TextArea> areas;
    const FileListView* list = viewOf(widget).browserView()->list();
    const QRect shown = list->viewport()->rect();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QRect rect = list->visualRect(index);
        // Rows cut off by the viewport's edge are skipped; only wholly visible rows are measured.
        if (!shown.contains(rect))
            continue;
        // visualRect is in viewport coordinates, and this offset moves the areas into the frame's.
        const QPoint offset = list->viewport()->mapTo(widget, QPoint(0, 0));
        // The path line's rect within the row, as the header view lays it out.
        const QRect path = FileHeaderView::pathRect(rect);
        const QString name = index.data().toString();
        areas.append(
            {name + QStringLiteral(" (path)"), path.translated(offset), Colors::kReadableContrast});
        // For the selected row the name line is the band from the row's top down to the path line:
        // a row at y 40 with its path at y 62 gives a band 22 pixels high.
        if (list->selectionModel()->isSelected(index))
            areas.append(
                {name + QStringLiteral(" (selected)"),
                 QRect(rect.x(), rect.y(), rect.width(), path.y() - rect.y()).translated(offset),
                 Colors::kReadableContrast});
    }
    return areas;
}

bool previewLoaded(LauncherView& view) {
    // Loaded once a preview view exists and shows a kind other than None.
    const FilePreviewView* preview = view.browserView()->detailsView()->preview();
    return preview->previewView() && preview->previewView()->kind() != PreviewView::Kind::None;
}

const ShotRegistration registration({
    {QStringLiteral("launcher-empty"), [] { return panel(); }, {}},
    {QStringLiteral("launcher-searching"),
     [] {
         return panel([](LauncherView& view) {
             // The status is set by hand and no search is started, so the searching state stays on
             // screen.
             view.model().setSearchText(QStringLiteral("proj"));
             view.model().setSearchStatus(SearchStatus::searching());
         });
     },
     {}},
    {QStringLiteral("launcher-no-results"),
     [] { return panel([](LauncherView& view) { searchFor(view, QStringLiteral("zqxj")); }); },
     [](QWidget* widget) { return viewOf(widget).model().searchStatus().isResults(); }},
    {QStringLiteral("launcher-failure-line"),
     [] { return panel([](LauncherView& view) { searchFor(view, QStringLiteral("notes")); }); },
     [](QWidget* widget) {
         // Said once a row is selected, as after a favourite that could not be saved: a
         // new selection takes the line away.
         FileBrowserModel& model = viewOf(widget).model();
         // Waits for results and a selected row; the message is set only while empty, so later
         // checks leave it alone.
         if (!model.searchStatus().isResults() || !model.selectedFile())
             return false;
         if (model.failureMessage().isEmpty())
             model.setFailureMessage(
                 QStringLiteral("The favorite could not be added: Cannot save: database or "
                                "disk is full"));
         return true;
     }},
    {QStringLiteral("launcher-results-text-preview"),
     [] { return panel([](LauncherView& view) { searchFor(view, QStringLiteral("notes")); }); },
     selectWhenFound(QStringLiteral("notes.txt"), previewLoaded), rowTexts},
    {QStringLiteral("launcher-results-pdf-preview"),
     [] { return panel([](LauncherView& view) { searchFor(view, QStringLiteral("report")); }); },
     selectWhenFound(QStringLiteral("project-report.pdf"), previewLoaded), rowTexts},
    {QStringLiteral("launcher-folder-entries"),
     [] { return panel([](LauncherView& view) { searchFor(view, QStringLiteral("project")); }); },
     selectWhenFound(QStringLiteral("Project Notes"),
                     [](LauncherView& view) { return !view.model().details().isEmpty(); }),
     rowTexts},
    {QStringLiteral("launcher-inside-folder"),
     [] { return panel([](LauncherView& view) { searchFor(view, QStringLiteral("project")); }); },
     [](QWidget* widget) {
         LauncherView& view = viewOf(widget);
         FileBrowserModel& model = view.model();
         // At the top level, waits for Project Notes to be selected with its entries listed,
         // enters it, and returns false so the next check sees the folder's contents.
         if (model.root()) {
             // Enters the folder once its entries are listed.
             if (selectWhenFound(QStringLiteral("Project Notes"), [](LauncherView& found) {
                     return !found.model().details().isEmpty();
                 })(widget))
                 model.enterFolder();
             return false;
         }
         // Inside the folder, notes.txt is selected, and the shot is ready once its preview has
         // loaded.
         const FilePtr notes = named(model, QStringLiteral("notes.txt"));
         if (notes && model.selectedFile() != notes)
             model.setSelectedFile(notes);
         return notes && model.selectedFile() == notes && previewLoaded(view);
     }},
});

} // namespace
