#include "platform/NaturalOrder.h"

#include <QCollatorSortKey>

QCollator NaturalOrder::makeCollator(const QLocale& locale) {
    // Qt collates the C locale by code points alone (no numbers, case first); a user
    // without a language setting gets ICU's root order, which English uses unchanged.
    QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
    collator.setNumericMode(true);
    // Case-sensitive keeps ICU's third level: case still breaks ties between names that
    // are otherwise equal, after base letters (first level) and accents (second).
    collator.setCaseSensitivity(Qt::CaseSensitive);
    collator.setIgnorePunctuation(false);
    return collator;
}

NaturalOrder::NaturalOrder(const QLocale& locale) : m_collator(makeCollator(locale)) {}

int NaturalOrder::compare(const QString& a, const QString& b) const {
    if (const int byCollation = m_collator.compare(a, b))
        return byCollation;
    return a.compare(b);
}

std::vector<qsizetype> NaturalOrder::sortedPositions(const QList<QString>& names) const {
    std::vector<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (const QString& name : names)
        keys.push_back(m_collator.sortKey(name));
    std::vector<qsizetype> positions(names.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        if (const int byKey = keys[a].compare(keys[b]))
            return byKey < 0;
        return names.at(a).compare(names.at(b)) < 0;
    });
    return positions;
}

int naturalCompare(const QString& a, const QString& b) {
    // The locale can change while the program runs; the collator follows it.
    thread_local QLocale locale;
    thread_local NaturalOrder order(locale);
    if (QLocale() != locale) {
        locale = QLocale();
        order = NaturalOrder(locale);
    }
    return order.compare(a, b);
}
