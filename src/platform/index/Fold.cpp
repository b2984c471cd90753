#include "platform/index/Fold.h"

#include <QChar>
#include <QList>
#include <string>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unordered_map>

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

// Unicode's full case folding ("ß" to "ss", "ﬁ" to "fi"), not only one character for one.
QString fullCaseFold(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    UChar buffer[32];
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    int32_t length =
        u_strFoldCase(buffer, 32, source, int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_SUCCESS(status))
        return QString(reinterpret_cast<const QChar*>(buffer), length);
    if (status != U_BUFFER_OVERFLOW_ERROR)
        return text;
    QString out(length, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    length = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), length, source,
                           int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    return U_SUCCESS(status) ? out.left(length) : text;
}

// One character: decomposed, fully folded, without its marks. Full folding may bring
// marks of its own ("İ" becomes "i" and a dot above).
QByteArray foldCharacter(const QString& character) {
    const QString decomposed = fullCaseFold(character.normalized(QString::NormalizationForm_D))
                                   .normalized(QString::NormalizationForm_D);
    std::u32string kept;
    for (uint code : decomposed.toUcs4())
        if (!isMark(code))
            kept.push_back(char32_t(code));
    return QString::fromUcs4(kept.data(), qsizetype(kept.size())).toUtf8();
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
    // ASCII stays on the fast path; each other character is folded on its own
    // (decomposition and folding are per character; only the order of marks, dropped
    // here, depends on neighbours).
    QByteArray out;
    out.reserve(text.size() + 8);
    // Each character's fold is the same every time: kept per thread, so long texts pay
    // for normalising and folding once per distinct character.
    thread_local std::unordered_map<char32_t, QByteArray> known;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out.append((c >= 'A' && c <= 'Z') ? char(c + 32) : char(c));
            continue;
        }
        qsizetype length = 1;
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            length = 2;
            code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
        }
        auto found = known.find(code);
        if (found == known.end())
            found = known.emplace(code, foldCharacter(text.mid(i, length).toString())).first;
        out.append(found->second);
        i += length - 1;
    }
    return out;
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
