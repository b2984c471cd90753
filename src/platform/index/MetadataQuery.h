#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class FileIndex;

// Attribute names of a query result, as the search reads them.
namespace MetadataAttribute {
inline const QString fsName = QStringLiteral("kMDItemFSName");           // QString
inline const QString fsSize = QStringLiteral("kMDItemFSSize");           // qint64 (files only)
inline const QString contentType = QStringLiteral("kMDItemContentType"); // QString identifier
inline const QString contentTypeTree = QStringLiteral("kMDItemContentTypeTree"); // QStringList
inline const QString path = QStringLiteral("kMDItemPath");                       // QString
inline const QString displayName = QStringLiteral("kMDItemDisplayName");         // QString
} // namespace MetadataAttribute

// The scope text that stands for every indexed folder.
inline const QString kMetadataQueryLocalComputerScope = QStringLiteral("kMDQueryScopeComputer");

// One hit of a query.
class MetadataItem {
public:
    virtual ~MetadataItem() = default;
    // The attribute's value; an invalid QVariant when the item has none.
    virtual QVariant value(const QString& attribute) const = 0;
};
using MetadataItemPtr = std::shared_ptr<const MetadataItem>;

// What a query matches: the display name contains `text`, ignoring case and
// diacritics, or (when `matchContent`) the indexed text content contains it.
struct MetadataPredicate {
    QString text;
    bool matchContent = false;
};

// A query over the file index, shaped like a desktop metadata query: configure,
// start, watch `results()` grow through `gatheringProgress`, then
// `didFinishGathering`. Results come best first, the only order there is. Signals are
// delivered on the thread that owns the query (the main thread). After `stop()` nothing
// more is emitted.
class MetadataQuery : public QObject {
    Q_OBJECT
public:
    explicit MetadataQuery(QObject* parent = nullptr); // queries FileIndex::shared()
    explicit MetadataQuery(FileIndex* index, QObject* parent = nullptr);
    ~MetadataQuery() override;

    void setPredicate(const MetadataPredicate& predicate);
    MetadataPredicate predicate() const;
    // Folder paths, or kMetadataQueryLocalComputerScope.
    void setSearchScopes(const QStringList& scopes);
    QStringList searchScopes() const;
    // How many results one gatheringProgress appends at most (default 100).
    void setBatchSize(int count);
    int batchSize() const;

    bool start();
    void stop();
    bool isGathering() const;
    bool isStopped() const;

    // Everything gathered so far, best first; grows until gathering finishes.
    const QList<MetadataItemPtr>& results() const;
    qsizetype resultCount() const;

signals:
    void gatheringProgress();
    void didFinishGathering();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
