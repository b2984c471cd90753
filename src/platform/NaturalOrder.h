#pragma once

#include <QString>

// The file manager's name order: letter case and accents ignored at first, runs of
// digits compared by their value ("9" before "10"). Returns <0, 0 or >0. Texts that
// differ only in accents are then ordered by code point; texts that differ only in
// letter case compare equal, so a stable sort keeps their order.
int naturalCompare(const QString& a, const QString& b);
inline bool naturalLess(const QString& a, const QString& b) {
    return naturalCompare(a, b) < 0;
}
