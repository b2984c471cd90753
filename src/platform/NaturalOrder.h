#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QList>
#include <QLocale>
#include <QString>
#include <vector>

// The file manager's name order, by the locale's collation (ICU): runs of digits compared
// by their value ("9" before "10"), letters placed where the locale's language puts them
// (Swedish "å" after "z", German "ä" with "a"), accents weighed only between names that
// are equal without them, and letter case not at all: names equal but for case compare
// equal, and a stable sort keeps them in the order it was given.
//
// One object per thread: a QCollator must not be shared between threads.
class NaturalOrder {
public:
    explicit NaturalOrder(const QLocale& locale = QLocale());

    // <0, 0 or >0.
    int compare(const QString& a, const QString& b) const;
    bool less(const QString& a, const QString& b) const { return compare(a, b) < 0; }

    // The positions of `names` in ascending order, equal names in their given order; each
    // name's collation key is made once, which is what makes long lists quick to sort.
    std::vector<qsizetype> sortedPositions(const QList<QString>& names) const;
    // A name's collation key; keys of one locale compare as their names do.
    QCollatorSortKey key(const QString& name) const { return m_collator.sortKey(name); }
    // The positions of names in ascending order, from their keys (made by any
    // NaturalOrder of the same locale, perhaps on several threads).
    static std::vector<qsizetype> positionsByKeys(std::vector<QCollatorSortKey> keys);

    // A name's key beside its position. By key, then position: a total order, so sorts
    // and merges keep equal names in their given order.
    struct Keyed {
        QCollatorSortKey key;
        qsizetype position;

        friend bool operator<(const Keyed& a, const Keyed& b) {
            if (const int byKey = a.key.compare(b.key))
                return byKey < 0;
            return a.position < b.position;
        }
    };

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
