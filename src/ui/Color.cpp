#include "ui/Color.h"

#include <limits>

namespace {

QString trimmedToLettersAndDigits(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !text.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !text.at(end - 1).isLetterOrNumber())
        --end;
    return text.mid(begin, end - begin);
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Leading blanks skipped, an optional 0x prefix, then hex digits up to the first other
// character; a number too large for 64 bits saturates.
quint64 scanHex(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i + 2 < text.size() && text.at(i) == u'0' &&
        (text.at(i + 1) == u'x' || text.at(i + 1) == u'X') && hexDigit(text.at(i + 2)) >= 0)
        i += 2;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            break;
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            value = std::numeric_limits<quint64>::max();
        else
            value = (value << 4) | quint64(digit);
    }
    return value;
}

} // namespace

QColor colorFromHex(const QString& hex) {
    const QString trimmed = trimmedToLettersAndDigits(hex);
    const quint64 n = scanHex(trimmed);
    quint64 a = 255, r = 0, g = 0, b = 0;
    switch (trimmed.size()) {
    case 3:
        r = (n >> 8) * 17;
        g = ((n >> 4) & 0xF) * 17;
        b = (n & 0xF) * 17;
        break;
    case 6:
        r = n >> 16;
        g = (n >> 8) & 0xFF;
        b = n & 0xFF;
        break;
    case 8:
        a = n >> 24;
        r = (n >> 16) & 0xFF;
        g = (n >> 8) & 0xFF;
        b = n & 0xFF;
        break;
    default:
        break;
    }
    // At most eight digits are read for any accepted length, so every part fits 0-255.
    return QColor(int(r), int(g), int(b), int(a));
}
