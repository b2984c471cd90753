#pragma once

#include <QDateTime>
#include <QString>

// Says how far one moment lies from another in words, the largest unit that fits
// ("5 min. ago", "in 2 hr."). The abbreviated style is the only one the program uses.
class RelativeDateFormatter {
public:
    enum class UnitsStyle { Full = 0, Short = 2, Abbreviated = 3 };

    UnitsStyle unitsStyle = UnitsStyle::Full;

    QString localizedString(const QDateTime& date, const QDateTime& relativeTo) const;
};
