// Measures the UI thread's longest stall (an event-loop latency probe: a zero-time timer
// re-armed continuously, its worst gap) while the panel waits on what may never answer:
// a file manager that takes the call and stays silent, a favourite on a hung mount, and
// the preview of a 50-page PDF. Beside each, its peer: the same work done on the UI
// thread, as it was before.
//   bq_waits_bench [work dir, default /tmp/bq-bench]
#include "EventLoop.h"
#include "actions/AppActionsView.h"
#include "core/AppSettings.h"
#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "core/FinderManager.h"
#include "core/FinderResults.h"
#include "core/FolderListing.h"
#include "core/ListingPool.h"
#include "core/PersistenceController.h"
#include "platform/widgets/PreviewView.h"
#include "support/FakeFileManager.h"
#include "support/PrivateSessionBus.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>

namespace {

// Lists the file manager's windows through a fake service on a private bus that accepts the call
// but never replies, timing how long the model takes to give up and the probe's worst gap, then
// times the same property read as a blocking call.
void hungFileManager(LatencyProbe& probe) {
    PrivateSessionBus bus;
    // Without a running private bus daemon the measure is skipped with a message.
    if (!bus.isRunning()) {
        std::printf("hung file manager: no dbus-daemon\n");
        return;
    }
    FakeFileManager fileManager(bus.address());
    fileManager.start();
    // The fake reports one window showing the redirected home folder; setAnswers(false) keeps it
    // silent.
    fileManager.setWindows({{QStringLiteral("/org/example/Files/window/1"),
                             {QUrl::fromLocalFile(QDir::homePath()).toString()}}});
    fileManager.setAnswers(false);
    const QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), "bench");
    FinderManager finder(connection);
    FileBrowserModel model(nullptr);
    probe.reset();
    QElapsedTimer clock;
    clock.start();
    FinderResults::listWindows(finder, model);
    // The read is over when the model no longer has a child object named "fileManagerRead";
    // runUntil allows up to 120 s.
    runUntil([&] { return !model.findChild<QObject*>(QStringLiteral("fileManagerRead")); });
    std::printf("hung file manager, windows listed: given up after %.0f ms; UI thread worst "
                "gap %.1f ms\n",
                ms(clock.nsecsElapsed()), probe.worstMs());
    // The peer: the same property read, blocking, with the bus's default timeout.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.FileManager1")
         << QStringLiteral("OpenWindowsWithLocations");
    clock.restart();
    // The reply is discarded; only the time the call holds this thread is printed.
    connection.call(call);
    std::printf("  peer: the blocking call on the UI thread %.0f ms\n", ms(clock.nsecsElapsed()));
}

// Sets up the home screen with a favourite whose reads block, then sends 200 down-arrow keys with
// an action rebuild after each, reading the probe's worst gap over the whole stretch.
void hungFavourite(LatencyProbe& probe, ManagedObjectContext& store, const QString& dir) {
    QWidget window;
    FileBrowserModel model(&store);
    AppSettings settings;
    FocusState focus(&window);
    // A search service without an index and a manager on a connection named "none" that nothing
    // here opens fill the context.
    FileSearchService search(nullptr);
    FinderManager finder(QDBusConnection(QStringLiteral("none")));
    AppActionSelection selection;
    ActionsContext context{model, settings, focus, search, finder, &store};
    QSemaphore mount;
    const QString hung = dir + QStringLiteral("/hung.txt");
    // Creates the file empty so the favourite points at something on disk; the temporary QFile
    // closes it at the end of the statement.
    QFile(hung).open(QIODevice::WriteOnly);
    model.toggleFavorite(makeFile(QUrl::fromLocalFile(hung)));
    AppActionsView home(QStringLiteral("AppActionsView"), context, selection, &window);
    // Only reads of hung.txt block on the semaphore, which starts with no permits; other paths are
    // made straight away.
    home.setFavoriteReader([&](const QString& path) {
        if (path == hung)
            mount.acquire(); // the mount stopped answering
        return makeFile(QUrl::fromLocalFile(path));
    });
    probe.reset();
    window.show();
    int keys = 0;
    QElapsedTimer clock;
    clock.start();
    // The work is done inside the predicate: each check sends one key and rebuilds the actions,
    // and runUntil processes events between checks, so the probe measures the gaps between keys.
    runUntil([&] {
        // What each key passing the home screen asks of it.
        home.handleKeyEvent(KeyEvent{KeyEvent::DownArrow, 0, QString()});
        home.buildActions();
        return ++keys >= 200;
    });
    std::printf("hung favourite, home screen shown and %d keys: UI thread worst gap %.1f ms "
                "(%.0f ms in all)\n",
                keys, probe.worstMs(), ms(clock.nsecsElapsed()));
    std::printf("  peer: reading it on the UI thread waits as long as the mount\n");
    // Sixteen permits free up to sixteen reads waiting on the hung path, and waitForDone on the
    // listing pool lets them end before the locals they use go out of scope.
    mount.release(16);
    listingPool().waitForDone();
    // Toggled a second time, undoing the toggle above in the store.
    model.toggleFavorite(makeFile(QUrl::fromLocalFile(hung)));
}

// Writes a 50-page PDF of 60 lines per page, shows it 5 times in a PreviewView until
// contentChanged fires, and each time also loads it and renders its first page directly on this
// thread.
void longPdf(LatencyProbe& probe, const QString& dir) {
    const QString path = dir + QStringLiteral("/fifty.pdf");
    {
        QPdfWriter pdf(path);
        QPainter painter(&pdf);
        for (int page = 0; page < 50; ++page) {
            // The writer starts on its first page, so a new one is added only before pages 2 to
            // 50.
            if (page > 0)
                pdf.newPage();
            for (int line = 0; line < 60; ++line)
                painter.drawText(200, 200 + line * 200,
                                 QStringLiteral("Page %1, line %2: the quick brown fox jumps "
                                                "over the lazy dog")
                                     .arg(page + 1)
                                     .arg(line + 1));
        }
    }
    std::vector<double> shown, worst, peer;
    for (int run = 0; run < 5; ++run) {
        PreviewView view;
        view.resize(400, 500);
        view.show();
        bool done = false;
        QObject::connect(&view, &PreviewView::contentChanged, [&] { done = true; });
        probe.reset();
        QElapsedTimer clock;
        clock.start();
        view.setPreviewItem(PreviewItem{QUrl::fromLocalFile(path), QStringLiteral("fifty.pdf")});
        runUntil([&] { return done; });
        runUntil([] { return false; }, 50);
        shown.push_back(ms(clock.nsecsElapsed()));
        worst.push_back(probe.worstMs());
        // The peer: the document loaded and its first page drawn on this thread.
        clock.restart();
        QPdfDocument document;
        document.load(path);
        // Rendered at twice the page's point size in each direction.
        document.render(0, (document.pagePointSize(0) * 2).toSize());
        peer.push_back(ms(clock.nsecsElapsed()));
    }
    std::printf("50-page PDF previewed (5 runs): shown in %.1f ms (median); UI thread worst gap "
                "%.1f ms (median)\n",
                median(shown), median(worst));
    std::printf("  peer: load and first page on the UI thread %.1f ms (median)\n", median(peer));
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(var, QFile::encodeName(home.path() + u'/' + QString::fromLatin1(var)));
    // hungFavourite writes its file into this folder.
    QDir().mkpath(home.path() + QStringLiteral("/HOME"));
    // Falls back to the offscreen platform so the widgets can be shown without a display, unless a
    // platform is already chosen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PersistenceController store(home.filePath(QStringLiteral("store.sqlite")));
    LatencyProbe probe;
    hungFileManager(probe);
    hungFavourite(probe, store.viewContext(), home.path() + QStringLiteral("/HOME"));
    longPdf(probe, home.path());
    return 0;
}
