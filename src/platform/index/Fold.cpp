#include "platform/index/Fold.h"

#include <QChar>
#include <QList>

namespace {
bool isMark(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}
} // namespace

QByteArray foldText(QStringView text) {
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        QByteArray out(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            char c = char(text[i].unicode());
            out[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        }
        return out;
    }
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    const QList<uint> codes = decomposed.toUcs4();
    QString folded;
    folded.reserve(decomposed.size());
    for (uint code : codes) {
        if (isMark(code))
            continue;
        const char32_t lower = QChar::toCaseFolded(char32_t(code));
        if (QChar::requiresSurrogates(lower)) {
            folded.append(QChar(QChar::highSurrogate(lower)));
            folded.append(QChar(QChar::lowSurrogate(lower)));
        } else {
            folded.append(QChar(char16_t(lower)));
        }
    }
    return folded.toUtf8();
}

QByteArray foldName(std::string_view raw, bool* same) {
    bool ascii = true, upper = false;
    for (unsigned char c : raw) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'A' && c <= 'Z')
            upper = true;
    }
    if (ascii) {
        if (same)
            *same = !upper;
        QByteArray out(raw.data(), qsizetype(raw.size()));
        if (upper)
            for (char& c : out)
                if (c >= 'A' && c <= 'Z')
                    c = char(c + 32);
        return out;
    }
    QByteArray out = foldText(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
    if (same)
        *same = std::string_view(out.constData(), size_t(out.size())) == raw;
    return out;
}
