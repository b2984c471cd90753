/*
 * Talks to the desktop file manager over the session bus, either by running a fixed script or
 * through its application object's window list. It turns the paths it gets back into File objects
 * on listing-pool threads via filesOffThread, so a path on a hung mount cannot stall the calling
 * thread. The selection and window reads reset lastError when they start and set it through fail
 * when a bus call fails. The closing calls only print their failures.
 */
#include "core/FinderManager.h"

#include "core/FolderListing.h"
#include "core/ListingPool.h"
#include "platform/FileManagerScripting.h"
#include "platform/FileUrl.h"
#include "platform/Log.h"

#include <QCoro/QCoroFuture>
#include <QSet>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Gives the value of a digit in 0-9, a-f or A-F, and -1 for any other character, which the decoder
// treats as a failed escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decoding that refuses what it cannot decode: a "%" without two hex digits, or
// bytes that are no UTF-8 text (a name that no path text could hold).
std::optional<QString> removingPercentEncoding(const QString& text) {
    const QByteArray encoded = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            bytes += encoded[i];
            continue;
        }
        // An escape needs two characters after the "%", so a "%2" at the end of the text, or a
        // lone "%", makes the whole decoding fail.
        if (i + 2 >= encoded.size())
            return std::nullopt;
        const int high = hexValue(encoded[i + 1]);
        const int low = hexValue(encoded[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Example: "%20" gives high 2 and low 0, which is byte 32, a space; the index then skips
        // both digits.
        bytes += char(high * 16 + low);
        i += 2;
    }
    // A stateless decoder reports an incomplete sequence at the end as an error instead of holding
    // it back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// The folder a window shows, as a path without a trailing "/" (except the root).
std::optional<QString> folderPathOf(const FileManagerWindow& window) {
    if (!window.target())
        return std::nullopt;
    const std::optional<QString> url = window.targetUrl();
    if (!url)
        return std::nullopt;
    // A URL that fails percent-decoding makes the window count as unreadable, so its caller prints
    // a failure and leaves it out.
    const std::optional<QString> decoded = removingPercentEncoding(*url);
    if (!decoded)
        return std::nullopt;
    // "file://" before the path.
    return FileUrl::path(FileUrl::fromPath(decoded->mid(7), true));
}

// The files, made on a listing thread: a path on a hung mount must not stall the caller.
QCoro::Task<FileList> filesOffThread(QStringList paths, bool once) {
    // Named, as every awaited value here: GCC 12 destroys a temporary in co_await twice.
    QFuture<FileList> reading = QtConcurrent::run(&listingPool(), [paths, once] {
        const ListingJob job;
        // Window folders go through filesFromPaths, which drops repeats, while a selection keeps
        // every path in order, duplicates included.
        if (once)
            return FinderManager::filesFromPaths(paths);
        FileList files;
        for (const QString& path : paths)
            if (FilePtr file = makeFile(FileUrl::fromPathText(path)))
                files << file;
        return files;
    });
    co_return co_await reading;
}

} // namespace

const QString FinderManager::GET_SELECTED_FILES_SCRIPT =
    QStringLiteral("tell application \"Finder\"\n"
                   "    set theSelection to selection as alias list\n"
                   "    set thePaths to {}\n"
                   "    repeat with anItem in theSelection\n"
                   "        set end of thePaths to POSIX path of anItem\n"
                   "    end repeat\n"
                   "    return thePaths\n"
                   "end tell");

const QString FinderManager::CLOSE_ALL_WINDOWS_SCRIPT =
    QStringLiteral("tell application \"Finder\"\n"
                   "    close every window\n"
                   "end tell");

FinderManager::FinderManager(QDBusConnection bus) : m_bus(std::move(bus)) {}

FinderManager& FinderManager::shared() {
    static FinderManager manager;
    return manager;
}

FinderManager& finderManager() {
    return FinderManager::shared();
}

void FinderManager::fail(const QString& printed, const QString& message) const {
    printLine(printed);
    m_lastError = message;
}

QCoro::Task<FileList> FinderManager::getSelectedFiles() const {
    // The error is cleared first, so lastError is empty while this read runs and after it
    // succeeds.
    m_lastError.reset();
    const std::optional<FileManagerScript> script =
        FileManagerScript::make(GET_SELECTED_FILES_SCRIPT);
    // If the script cannot be made, the result is empty and lastError stays empty.
    if (!script)
        co_return FileList{};
    QCoro::Task<ScriptResult> running = script->execute(m_bus);
    const ScriptResult result = co_await running;
    // A failed script that carries no error object also gives an empty list without setting
    // lastError.
    if (!result.value) {
        if (result.error)
            fail(QStringLiteral("Error: ") + result.error->description(), result.error->message);
        co_return FileList{};
    }
    QStringList paths;
    // Empty entries in the script's answer are skipped; if none remain, no listing thread is used.
    for (const QString& path : *result.value)
        if (!path.isEmpty())
            paths << path;
    if (paths.isEmpty())
        co_return FileList{};
    QCoro::Task<FileList> making = filesOffThread(paths, false);
    co_return co_await making;
}

QCoro::Task<FileList> FinderManager::getFinderWindows() const {
    m_lastError.reset();
    QCoro::Task<std::optional<FileManagerApplication>> connecting =
        FileManagerApplication::connect(m_bus);
    const std::optional<FileManagerApplication> app = co_await connecting;
    if (!app) {
        const QString message = QStringLiteral("Failed to create file manager application object");
        fail(message, message);
        co_return FileList{};
    }
    QCoro::Task<FileManagerApplication::Windows> listing = app->windows();
    const FileManagerApplication::Windows listed = co_await listing;
    if (!listed.windows) {
        const QString message = QStringLiteral("Failed to get file manager windows");
        fail(message, message);
        co_return FileList{};
    }
    QStringList paths;
    for (const FileManagerWindow& window : *listed.windows) {
        // A window whose folder cannot be read is printed and skipped, and the other windows still
        // count.
        if (const std::optional<QString> path = folderPathOf(window))
            paths << *path;
        else
            printLine(QStringLiteral("Failed to process window properties"));
    }
    QCoro::Task<FileList> making = filesOffThread(paths, true);
    co_return co_await making;
}

QCoro::Task<> FinderManager::closeFinderWindow(QString folderPath) const {
    QCoro::Task<std::optional<FileManagerApplication>> connecting =
        FileManagerApplication::connect(m_bus);
    const std::optional<FileManagerApplication> app = co_await connecting;
    if (!app) {
        printLine(QStringLiteral("Failed to create file manager application object"));
        co_return;
    }
    QCoro::Task<FileManagerApplication::Windows> listing = app->windows();
    const FileManagerApplication::Windows listed = co_await listing;
    if (!listed.windows) {
        printLine(QStringLiteral("Failed to get file manager windows"));
        co_return;
    }
    for (const FileManagerWindow& window : *listed.windows) {
        // A window whose path cannot be read gives no value and so never matches. Only the first
        // matching window is closed, and the result of close is not examined.
        if (folderPathOf(window) == folderPath) {
            QCoro::Task<std::optional<QString>> closing = app->close(window);
            co_await closing;
            co_return;
        }
    }
}

QCoro::Task<> FinderManager::closeAllFinderWindows() const {
    const std::optional<FileManagerScript> script =
        FileManagerScript::make(CLOSE_ALL_WINDOWS_SCRIPT);
    if (!script)
        co_return;
    QCoro::Task<ScriptResult> running = script->execute(m_bus);
    const ScriptResult result = co_await running;
    // Only the error is examined here, and closing all windows never touches lastError.
    if (result.error)
        printLine(QStringLiteral("Error executing file manager script: ") +
                  result.error->description());
}

FileList FinderManager::filesFromPaths(const QStringList& paths) {
    FileList files;
    QSet<QString> seen;
    for (const QString& path : paths) {
        // Paths are compared as exact text, so "/a" and "/a/" are both kept; the first occurrence
        // of a path keeps its place.
        if (seen.contains(path))
            continue;
        seen.insert(path);
        // A path for which makeFile gives nothing is dropped, so the list can be shorter than the
        // number of distinct paths.
        if (FilePtr file = makeFile(FileUrl::fromPathText(path)))
            files << file;
    }
    return files;
}
