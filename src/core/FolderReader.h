#pragma once

#include "core/File.h"
#include "core/SettingsTypes.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>

// Reads the browsing model's folders on the listing threads, so that a big, slow or hung
// folder never holds the UI thread. A folder being read is read once: asking for it
// again joins the running read. A read that is no longer wanted is cancelled (it stops
// at its next check, or never starts) and delivers nothing. Main thread only; deliveries
// come from the event loop, never from inside `read`.
class FolderReader : public QObject {
    Q_OBJECT
public:
    // How one folder's entries are read: the seam that lets tests make a folder slow.
    // `cancelled` says when to stop; `firstEntries` may be called once with the entries
    // read so far, so that a long folder shows something early.
    using Lister =
        std::function<FileList(const FilePtr& folder, const std::function<bool()>& cancelled,
                               const std::function<void(const FileList&)>& firstEntries)>;

    struct Contents {
        FileList entries;      // in listing order
        FileList sorted;       // in the order asked for
        bool complete = false; // false: the first entries only, the rest follows
    };
    using Delivery = std::function<void(const Contents&)>;

    explicit FolderReader(QObject* parent = nullptr);
    ~FolderReader() override;

    // Reads on the real disk by default.
    void setLister(Lister lister);
    // The entries read before the first ones are shown.
    static constexpr qsizetype kFirstEntries = 2000;

    // Reads `folder` in `order`; `deliver` gets the first entries (maybe) and then all of
    // them. While the same folder is being read in the same order, the running read goes
    // on and this call's `deliver` is not used: the first caller's delivery is the one.
    void read(const FilePtr& folder, SortOption order, Delivery deliver);
    // Cancels every read but those of the given folders.
    void keepOnly(const QList<FilePtr>& folders);

private:
    struct Job;
    void finished(const std::shared_ptr<Job>& job);

    Lister m_lister;
    QList<std::shared_ptr<Job>> m_jobs;
};
