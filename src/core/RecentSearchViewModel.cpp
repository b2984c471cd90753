/*
 * Loads recent searches from a context into a list that signals each change, and when constructed
 * against an empty store, first seeds it with two default searches.
 */
#include "core/RecentSearchViewModel.h"

#include "platform/Log.h"
#include "platform/store/ManagedObjectContext.h"

RecentSearchViewModel::RecentSearchViewModel(ManagedObjectContext& context, QObject* parent)
    : QObject(parent), m_context(&context) {
    seedDefaultSearches();
}

void RecentSearchViewModel::fetchRecentSearches(qint64 limit) {
    auto fetched = m_context->fetchAs<FileSearch>(FileSearch::fetchRequest(limit));
    if (fetched.error) {
        printLine(QStringLiteral("Error fetching file searches: ") +
                  fetched.error->localizedDescription());
        return;
    }
    m_fileSearches = fetched.value;
    emit fileSearchesChanged();
}

void RecentSearchViewModel::seedDefaultSearches() {
    // Seeding runs only when the count succeeds and is zero; a failed count or save is logged, and
    // the list stays as it was.
    const auto count = m_context->count(FileSearch::entityName);
    std::optional<Error> error = count.error;
    if (!error) {
        if (count.value != 0)
            return;
        // Both seeded searches get the same date, one minute before now.
        const QDateTime date = QDateTime::currentDateTimeUtc().addSecs(-60);
        for (const QString& text : {QStringLiteral("~/Downloads"), QStringLiteral("~/Desktop")}) {
            FileSearchPtr search = m_context->insert<FileSearch>(FileSearch::entityName);
            search->setSearchText(text);
            search->setSearchDate(date);
        }
        error = m_context->save();
        if (!error) {
            // The store held no searches before this, so a limit of 2 loads exactly the two just
            // saved.
            fetchRecentSearches(2);
            return;
        }
    }
    printLine(QStringLiteral("Error checking/saving default searches: ") +
              error->localizedDescription());
}
