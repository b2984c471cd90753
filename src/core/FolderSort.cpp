/*
 * Orders a listing by name or by kind on a copy, and returns the listing unchanged for the other
 * options. Both sorts reduce names to positions in natural name order through namePositions. It
 * sorts a short list with the caller's collator. It cuts a long list into four runs keyed on the
 * listing threads, each run with its own NaturalOrder on the same locale, then merges the runs
 * pairwise. byKind turns that order into a rank per file and stable-sorts indices: folders first,
 * then type description, then name rank.
 */
#include "core/FolderSort.h"

#include "core/ListingPool.h"
#include "platform/NaturalOrder.h"

#include <numeric>
#include <optional>
#include <vector>

namespace {

// The positions of `names` in order. A long list is cut in four runs, one per listing
// thread (idle ones help, this thread does the rest), each keyed and sorted by a collator
// of its own; the runs are then merged.
std::vector<qsizetype> namePositions(const QList<QString>& names, const NaturalOrder& order) {
    constexpr qsizetype kLong = 8192;
    constexpr qsizetype kRuns = 4;
    // Up to 8192 names are sorted on this thread alone.
    if (names.size() <= kLong)
        return order.sortedPositions(names);
    using Keyed = NaturalOrder::Keyed;
    // Rounds up so four runs cover every name: for example 8193 names give runs of 2049, 2049,
    // 2049 and 2046.
    const qsizetype runLength = (names.size() + kRuns - 1) / kRuns;
    std::vector<std::vector<Keyed>> runs(kRuns);
    const QLocale locale = order.collator().locale();
    shareWork(size_t(kRuns), [&](size_t run) {
        // A collator of this run's own, because collators must not be shared between threads.
        const NaturalOrder local(locale);
        const qsizetype begin = qsizetype(run) * runLength;
        const qsizetype end = std::min(names.size(), begin + runLength);
        std::vector<Keyed>& keyed = runs[run];
        keyed.reserve(size_t(std::max<qsizetype>(end - begin, 0)));
        for (qsizetype i = begin; i < end; ++i)
            keyed.push_back({local.key(names.at(i)), i});
        std::sort(keyed.begin(), keyed.end());
    });
    // Moves the keys out of both inputs, so each run is merged once only.
    const auto merged = [&](std::vector<Keyed>& a, std::vector<Keyed>& b) {
        std::vector<Keyed> out;
        out.reserve(a.size() + b.size());
        std::merge(std::make_move_iterator(a.begin()), std::make_move_iterator(a.end()),
                   std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()),
                   std::back_inserter(out));
        return out;
    };
    // Runs 0 and 1, then 2 and 3, are merged, and the two halves merged last, giving one list in
    // key order.
    std::vector<Keyed> left = merged(runs[0], runs[1]);
    std::vector<Keyed> right = merged(runs[2], runs[3]);
    std::vector<qsizetype> positions;
    positions.reserve(size_t(names.size()));
    for (const Keyed& k : merged(left, right))
        positions.push_back(k.position);
    return positions;
}

FileList byName(const FileList& files, const NaturalOrder& order) {
    QList<QString> names;
    names.reserve(files.size());
    for (const FilePtr& file : files)
        names << file->fileName();
    FileList out;
    out.reserve(files.size());
    for (qsizetype i : namePositions(names, order))
        out << files.at(i);
    return out;
}

// The kind data for one file, taken once before sorting, so the comparator does not compute a
// description per comparison.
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
    const std::vector<qsizetype> inNameOrder = namePositions(names, order);
    std::vector<qsizetype> nameRank(files.size());
    // Inverts the name order into a rank per file: for example positions {2, 0, 1} give ranks {1,
    // 2, 0}.
    for (size_t rank = 0; rank < inNameOrder.size(); ++rank)
        nameRank[inNameOrder[rank]] = qsizetype(rank);

    std::vector<qsizetype> positions(files.size());
    std::iota(positions.begin(), positions.end(), 0);
    // Sorts indices rather than files and keeps the listing order among equal keys.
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
        return byName(files, order);
    case SortOption::kind:
        return byKind(files, order);
    case SortOption::relevance:
    case SortOption::foldersFirst:
        // Relevance and folders-first keep the listing order; the copy is returned as given.
        break;
    }
    return files;
}

FileList sortedByContents(const FileList& files, SortOption option) {
    // A NaturalOrder made for this one call, so callers without one of their own can use it.
    return sortedByContents(files, option, NaturalOrder());
}
