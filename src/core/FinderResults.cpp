/*
 * Fills a browsing model's result list from the file manager's answers, and drops an answer that
 * arrives after the model has moved on. Each request supersedes every read still pending on the
 * model, then hangs a fresh marker under the model as a child. The coroutine awaiting the read
 * checks that marker when the answer comes. If the model is gone, the marker is gone too; if the
 * model changed meanwhile, the marker is superseded. Only a still-wanted answer reaches setResults
 * and then `shown`.
 */
#include "core/FinderResults.h"

#include "core/FileBrowserModel.h"
#include "core/FinderManager.h"

#include <QPointer>

namespace {

// The object name by which beginWaiting finds every pending marker among the model's direct
// children.
const QString kWaitingName = QStringLiteral("fileManagerRead");

// The model's wait for one read, a child of the model: gone with it, and marked as
// superseded once the model has moved on.
class Waiting : public QObject {
public:
    explicit Waiting(FileBrowserModel& model) : QObject(&model) {
        setObjectName(kWaitingName);
        // A change to the search text, results, result type or files marks this read as no longer
        // wanted.
        for (auto changed :
             {&FileBrowserModel::searchTextChanged, &FileBrowserModel::resultsChanged,
              &FileBrowserModel::resultTypeChanged, &FileBrowserModel::filesChanged})
            connect(&model, changed, this, &Waiting::supersede);
    }
    void supersede() {
        superseded = true;
        disconnect();
    }
    bool superseded = false;
};

QPointer<Waiting> beginWaiting(FileBrowserModel& model) {
    // Only the newest read on a model is wanted: every older marker is superseded, and its
    // coroutine later deletes it without showing anything.
    for (QObject* older : model.findChildren<QObject*>(kWaitingName, Qt::FindDirectChildrenOnly))
        static_cast<Waiting*>(older)->supersede();
    // Owned by the model; deleted by showWhenAnswered, or with the model if that goes first.
    return new Waiting(model);
}

QCoro::Task<> showWhenAnswered(QCoro::Task<FileList> reading, QPointer<Waiting> waiting,
                               ResultType type, FinderResults::Shown shown) {
    // Suspends until the file manager answers; the model may change or be destroyed in the
    // meantime, which is what the marker records.
    const FileList files = co_await std::move(reading);
    if (!waiting)
        co_return; // the model is gone
    auto* model = static_cast<FileBrowserModel*>(waiting->parent());
    const bool wanted = !waiting->superseded;
    // Deleted before setResults, so the results change this read causes lands on no marker of its
    // own.
    delete waiting.data();
    if (!wanted)
        co_return;
    model->setResults(files, type);
    if (shown)
        shown(files);
}

QCoro::Task<FileList> closeThenList(const FinderManager& manager, std::optional<QString> folder) {
    // Named: GCC 12 destroys a temporary in co_await twice.
    QCoro::Task<> closing =
        folder ? manager.closeFinderWindow(*folder) : manager.closeAllFinderWindows();
    // The windows are read only once the close has finished, so the list is taken after it.
    co_await closing;
    QCoro::Task<FileList> reading = manager.getFinderWindows();
    co_return co_await reading;
}

void startWaiting(FileBrowserModel& model, QCoro::Task<FileList> reading, ResultType type,
                  FinderResults::Shown shown, bool emptyMeanwhile) {
    // A plain listing first empties the list and gives it the new type; close-and-list passes
    // false and keeps the current list until the answer comes.
    if (emptyMeanwhile)
        model.setResults({}, type);
    // Marked after the emptying above, which is this read's own change.
    QPointer<Waiting> waiting = beginWaiting(model);
    // Started and not awaited: the coroutine runs to its first suspension now and resumes when the
    // read answers.
    showWhenAnswered(std::move(reading), waiting, type, std::move(shown));
}

} // namespace

namespace FinderResults {

void listWindows(FinderManager& manager, FileBrowserModel& model, Shown shown) {
    startWaiting(model, manager.getFinderWindows(), ResultType::browseFinderWindows,
                 std::move(shown), true);
}

void listSelection(FinderManager& manager, FileBrowserModel& model, Shown shown) {
    startWaiting(model, manager.getSelectedFiles(), ResultType::selectedFilesFromFinder,
                 std::move(shown), true);
}

void closeWindowAndList(FinderManager& manager, FileBrowserModel& model,
                        const QString& folderPath) {
    startWaiting(model, closeThenList(manager, folderPath), ResultType::browseFinderWindows, {},
                 false);
}

void closeAllWindowsAndList(FinderManager& manager, FileBrowserModel& model) {
    startWaiting(model, closeThenList(manager, std::nullopt), ResultType::browseFinderWindows, {},
                 false);
}

} // namespace FinderResults
