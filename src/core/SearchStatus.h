#pragma once

#include <QMetaType>

// The state of the last search: results with their number, none, or running.
struct SearchStatus {
    enum class Kind { results, noResults, searching };
    Kind kind = Kind::noResults;
    qsizetype count = 0; // meaningful for `results` only

    static SearchStatus results(qsizetype count) { return {Kind::results, count}; }
    static SearchStatus noResults() { return {Kind::noResults, 0}; }
    static SearchStatus searching() { return {Kind::searching, 0}; }

    bool isResults() const { return kind == Kind::results; }
    bool operator==(const SearchStatus& other) const {
        return kind == other.kind && (kind != Kind::results || count == other.count);
    }
};

// What the top-level list holds.
enum class ResultType { search, favorites, selectedFilesFromFinder, browseFinderWindows };

Q_DECLARE_METATYPE(SearchStatus)
Q_DECLARE_METATYPE(ResultType)
