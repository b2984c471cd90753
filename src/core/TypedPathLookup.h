#pragma once

#include "core/File.h"
#include "core/SettingsTypes.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

// Lists typed "/" and "~" paths on the listing threads, in the order in which browsing
// shows a folder (the entries come off the disk in hash order). A path on a hung mount never
// returns, so the caller waits at most `timeout`: the folder then shows as empty for
// now, and the listing goes on. The same text typed again (the next keystroke that
// gives it) joins the listing under way instead of pinning another thread, and a late
// result is handed to whoever still wants it. Main thread only.
//
// The time-out is the one this program sets on its own: without it, a hung mount would
// hold every typed-path search for good.
class TypedPathLookup : public QObject {
    Q_OBJECT
public:
    // How a typed text is listed: the seam that lets tests make a path hang.
    using Reader = std::function<FileList(const QString& text)>;

    static TypedPathLookup& shared();
    // Long enough for a big folder on a healthy disk, short enough that typing goes on.
    static constexpr std::chrono::milliseconds kTimeout{1000};

    explicit TypedPathLookup(Reader reader = {}, std::chrono::milliseconds timeout = kTimeout,
                             QObject* parent = nullptr);

    // The files for `text` sorted by `order` as a folder's contents are, or none when its
    // listing outlasts the time-out.
    QCoro::Task<std::optional<FileList>> lookup(QString text, SortOption order = SortOption::name);
    // Once the listing of `text` in `order` under way is read, `apply` gets its files on
    // this thread, unless `context` has gone. Never called when no such listing is under way.
    void whenRead(const QString& text, SortOption order, QObject* context,
                  std::function<void(const FileList&)> apply);

private:
    QFuture<FileList> listing(const QString& text, SortOption order);

    Reader m_reader;
    std::chrono::milliseconds m_timeout;
    QHash<QString, QFuture<FileList>> m_running;
};
