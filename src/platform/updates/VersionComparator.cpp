#include "platform/updates/VersionComparator.h"

#include <QStringList>

namespace {

enum class Kind { Number, Text, Separator };

struct Part {
    Kind kind;
    QString text;
};

Kind kindOf(QChar c) {
    if (c.isDigit())
        return Kind::Number;
    if (c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_') ||
        c == QLatin1Char('+') || c.isSpace())
        return Kind::Separator;
    return Kind::Text;
}

QList<Part> split(const QString& version) {
    QList<Part> parts;
    for (QChar c : version) {
        const Kind kind = kindOf(c);
        if (!parts.isEmpty() && parts.last().kind == kind && kind != Kind::Separator)
            parts.last().text.append(c);
        else
            parts.append(Part{kind, QString(c)});
    }
    return parts;
}

int compareNumbers(QString a, QString b) {
    // Digit runs of any length: compare without converting, so nothing overflows.
    while (a.size() > 1 && a.startsWith(QLatin1Char('0')))
        a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(QLatin1Char('0')))
        b.remove(0, 1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

int compareVersions(const QString& a, const QString& b) {
    const QList<Part> left = split(a.trimmed());
    const QList<Part> right = split(b.trimmed());
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const Part& l = left[i];
        const Part& r = right[i];
        if (l.kind == r.kind) {
            if (l.kind == Kind::Number) {
                if (const int c = compareNumbers(l.text, r.text))
                    return c < 0 ? -1 : 1;
            } else if (l.kind == Kind::Text) {
                if (const int c = l.text.compare(r.text, Qt::CaseInsensitive))
                    return c < 0 ? -1 : 1;
            }
            continue;
        }
        // Different kinds: a number beats a separator-led text ("1.0.1" > "1.0b"),
        // a separator beats text ("1.0.1" > "1.0b1"), a number beats text.
        if (l.kind == Kind::Text)
            return -1;
        if (r.kind == Kind::Text)
            return 1;
        return l.kind == Kind::Number ? 1 : -1;
    }
    // One ran out: trailing zeros change nothing, a trailing number is newer, a
    // trailing text marks a pre-release and is older.
    const QList<Part>& longer = left.size() > right.size() ? left : right;
    const int sign = left.size() > right.size() ? 1 : -1;
    for (qsizetype i = common; i < longer.size(); ++i) {
        const Part& p = longer[i];
        if (p.kind == Kind::Text)
            return -sign;
        if (p.kind == Kind::Number && compareNumbers(p.text, QStringLiteral("0")) != 0)
            return sign;
    }
    return 0;
}
