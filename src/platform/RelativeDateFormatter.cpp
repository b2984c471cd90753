/*
 * Picks the largest unit that the distance reaches and writes the whole count of it, with "ago"
 * for a past date and "in" for a future one.
 */
#include "platform/RelativeDateFormatter.h"

#include <array>
#include <cstdlib>

namespace {

struct Unit {
    qint64 seconds;
    const char* full;
    const char* fullPlural;
    const char* abbreviated;
};

// Ordered largest first, since the loop takes the first that fits; months count as 30 days and
// years as 365.
constexpr std::array<Unit, 7> kUnits{{
    {365 * 86400, "year", "years", "yr."},
    {30 * 86400, "month", "months", "mo."},
    {7 * 86400, "week", "weeks", "wk."},
    {86400, "day", "days", "day"},
    {3600, "hour", "hours", "hr."},
    {60, "minute", "minutes", "min."},
    {1, "second", "seconds", "sec."},
}};

} // namespace

QString RelativeDateFormatter::localizedString(const QDateTime& date,
                                               const QDateTime& relativeTo) const {
    const qint64 delta = relativeTo.secsTo(date); // negative: in the past
    const qint64 magnitude = std::llabs(delta);
    const Unit* unit = &kUnits.back();
    for (const Unit& u : kUnits)
        if (magnitude >= u.seconds) {
            unit = &u;
            break;
        }
    // Example: a date 5400 seconds before relativeTo gives the hour unit and count 1, so "1 hr.
    // ago", or "1 hour ago" in full; a zero distance falls to seconds and gives "in 0 sec.".
    const qint64 count = magnitude / unit->seconds;
    QString word;
    if (unitsStyle == UnitsStyle::Full)
        word = QString::fromLatin1(count == 1 ? unit->full : unit->fullPlural);
    else if (unit->seconds == 86400)
        word = QString::fromLatin1(count == 1 ? "day" : "days");
    else
        word = QString::fromLatin1(unit->abbreviated);
    const QString amount = QStringLiteral("%1 %2").arg(count).arg(word);
    return delta < 0 ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}
