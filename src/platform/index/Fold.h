#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

// Matching text: canonical decomposition, full case folding, combining marks dropped, as
// UTF-8. Names and queries go through the same fold, so "ete" meets "Été" whichever
// normalisation form the name was written in.
QByteArray foldText(QStringView text);

// The fold of a file name as stored on disk (any bytes; invalid UTF-8 is decoded with
// replacement characters). `same` tells whether the fold equals the bytes themselves.
QByteArray foldName(std::string_view raw, bool* same = nullptr);

// True when the byte before a match position does not continue a word.
inline bool isWordBoundary(unsigned char before) {
    if (before >= 0x80)
        return false;
    return !((before >= 'a' && before <= 'z') || (before >= '0' && before <= '9') ||
             (before >= 'A' && before <= 'Z'));
}
