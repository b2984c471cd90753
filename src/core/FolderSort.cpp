#include "core/FolderSort.h"

#include "platform/NaturalOrder.h"

#include <QCollatorSortKey>
#include <numeric>
#include <vector>

namespace {

struct KindKey {
    bool isDirectory;
    std::optional<ContentType> type;
    QString description;
};

FileList byKind(const FileList& files, const NaturalOrder& order) {
    QList<QString> names;
    std::vector<KindKey> kinds;
    names.reserve(files.size());
    kinds.reserve(files.size());
    for (const FilePtr& file : files) {
        names << file->fileName();
        const auto& type = file->contentType();
        kinds.push_back({file->isDirectory(), type, type ? type->description() : QString()});
    }
    // A position in the name order stands for the name: comparing two is one integer
    // comparison.
    const std::vector<qsizetype> byName = order.sortedPositions(names);
    std::vector<qsizetype> nameRank(files.size());
    for (size_t rank = 0; rank < byName.size(); ++rank)
        nameRank[byName[rank]] = qsizetype(rank);

    std::vector<qsizetype> positions(files.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        const KindKey& ka = kinds[a];
        const KindKey& kb = kinds[b];
        if (ka.isDirectory != kb.isDirectory)
            return ka.isDirectory;
        // Different types with the same description compare equal.
        if (ka.type && kb.type && !(*ka.type == *kb.type))
            return ka.description < kb.description;
        return nameRank[a] < nameRank[b];
    });
    FileList out;
    out.reserve(files.size());
    for (qsizetype i : positions)
        out << files.at(i);
    return out;
}

} // namespace

FileList sortedByContents(const FileList& files, SortOption option, const NaturalOrder& order) {
    switch (option) {
    case SortOption::name:
        return order.sorted(files, [](const FilePtr& f) { return f->fileName(); });
    case SortOption::kind:
        return byKind(files, order);
    case SortOption::relevance:
    case SortOption::foldersFirst:
        break;
    }
    return files;
}

FileList sortedByContents(const FileList& files, SortOption option) {
    return sortedByContents(files, option, NaturalOrder());
}
