#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QList>
#include <QLocale>
#include <QString>
#include <vector>

// The file manager's name order, by the locale's collation (ICU): runs of digits compared
// by their value ("9" before "10"), letter case and accents ignored at the first level
// and weighed only between names that are equal without them, letters placed where the
// locale's language puts them (Swedish "å" after "z", German "ä" with "a"). Names the
// collation finds equal are ordered by their code points, so the order never depends on
// the order a listing gave.
//
// One object per thread: a QCollator must not be shared between threads.
class NaturalOrder {
public:
    explicit NaturalOrder(const QLocale& locale = QLocale());

    // <0, 0 or >0.
    int compare(const QString& a, const QString& b) const;
    bool less(const QString& a, const QString& b) const { return compare(a, b) < 0; }

    // The positions of `names` in ascending order; each name's collation key is made
    // once, which is what makes long lists quick to sort.
    std::vector<qsizetype> sortedPositions(const QList<QString>& names) const;
    // A name's collation key; keys of one locale compare as their names do (before the
    // code-point tiebreak).
    QCollatorSortKey key(const QString& name) const { return m_collator.sortKey(name); }
    // The positions of `names` in ascending order, from their keys (made by any
    // NaturalOrder of the same locale, perhaps on several threads).
    static std::vector<qsizetype> positionsByKeys(const QList<QString>& names,
                                                  std::vector<QCollatorSortKey> keys);

    const QCollator& collator() const { return m_collator; }

    // The collator the order is made of, for a locale.
    static QCollator makeCollator(const QLocale& locale);

private:
    QCollator m_collator;
};

// The order for the user's current locale, on the calling thread.
int naturalCompare(const QString& a, const QString& b);
inline bool naturalLess(const QString& a, const QString& b) {
    return naturalCompare(a, b) < 0;
}
