#include "platform/NaturalOrder.h"

#include <algorithm>

QCollator NaturalOrder::makeCollator(const QLocale& locale) {
    // Qt collates the C locale by code points alone (no numbers, case first); a user
    // without a language setting gets ICU's root order, which English uses unchanged.
    QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
    collator.setNumericMode(true);
    // ICU's second level: base letters first, then accents; case never counts.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    return collator;
}

NaturalOrder::NaturalOrder(const QLocale& locale) : m_collator(makeCollator(locale)) {}

int NaturalOrder::compare(const QString& a, const QString& b) const {
    return m_collator.compare(a, b);
}

std::vector<qsizetype> NaturalOrder::sortedPositions(const QList<QString>& names) const {
    std::vector<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (const QString& name : names)
        keys.push_back(m_collator.sortKey(name));
    return positionsByKeys(std::move(keys));
}

std::vector<qsizetype> NaturalOrder::positionsByKeys(std::vector<QCollatorSortKey> keys) {
    // Key and position side by side: the sort moves them together.
    std::vector<Keyed> keyed;
    keyed.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        keyed.push_back({std::move(keys[i]), qsizetype(i)});
    std::sort(keyed.begin(), keyed.end());
    std::vector<qsizetype> positions;
    positions.reserve(keyed.size());
    for (const Keyed& k : keyed)
        positions.push_back(k.position);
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
