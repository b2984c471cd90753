/*
 * Turns an XML property list into nested QVariants by recursive descent over one stream reader.
 * document checks the plist root and reads the first value inside it. value dispatches on the
 * current element's name, giving qlonglong, double, bool, QVariantList or QVariantMap, and
 * recurses into array and dict members found through nextElement. fail keeps only the first
 * message it is given, and callers see it through parse's optional error out-parameter.
 */
#include "platform/updates/PropertyList.h"

#include <QXmlStreamReader>

namespace PropertyList {
namespace {

class Reader {
public:
    explicit Reader(const QByteArray& xml) : m_xml(xml) {}

    std::optional<QVariant> document() {
        if (!nextElement() || m_xml.name() != QLatin1String("plist"))
            return fail(QStringLiteral("no <plist> element"));
        if (!nextElement())
            return fail(QStringLiteral("empty <plist>"));
        return value();
    }

    // The reader's own error wins, because a malformed document usually also produces a message
    // through fail.
    QString error() const { return m_xml.hasError() ? m_xml.errorString() : m_error; }

private:
    // Moves to the next start element; false at the end of the enclosing element.
    bool nextElement() {
        // Text, comments and other tokens between elements are skipped; reaching an end element
        // means the enclosing element has closed.
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement)
                return false;
        }
        return false;
    }

    std::optional<QVariant> fail(const QString& message) {
        // Keeps the first message only.
        if (m_error.isEmpty())
            m_error = message;
        return std::nullopt;
    }

    // The value whose start element is current.
    std::optional<QVariant> value() {
        const QString name = m_xml.name().toString();
        if (name == QLatin1String("string"))
            return QVariant(m_xml.readElementText());
        if (name == QLatin1String("integer")) {
            bool ok = false;
            // Surrounding whitespace is allowed, so " 42\n" becomes 42, while "4.2" fails as a bad
            // integer.
            const qlonglong n = m_xml.readElementText().trimmed().toLongLong(&ok);
            return ok ? std::optional<QVariant>(n) : fail(QStringLiteral("bad <integer>"));
        }
        if (name == QLatin1String("real")) {
            bool ok = false;
            const double x = m_xml.readElementText().trimmed().toDouble(&ok);
            return ok ? std::optional<QVariant>(x) : fail(QStringLiteral("bad <real>"));
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            // Skipping moves the reader to the element's end, so the next nextElement continues
            // after it.
            m_xml.skipCurrentElement();
            return QVariant(name == QLatin1String("true"));
        }
        if (name == QLatin1String("array")) {
            QVariantList list;
            while (nextElement()) {
                std::optional<QVariant> item = value();
                if (!item)
                    return std::nullopt;
                list << *item;
            }
            // nextElement also returns false on a reader error, so this check tells a closed array
            // from damage.
            return m_xml.hasError() ? std::nullopt : std::optional<QVariant>(list);
        }
        if (name == QLatin1String("dict")) {
            QVariantMap map;
            while (nextElement()) {
                // Dict members must alternate key and value elements.
                if (m_xml.name() != QLatin1String("key"))
                    return fail(QStringLiteral("<dict> member without <key>"));
                const QString key = m_xml.readElementText();
                if (!nextElement())
                    return fail(QStringLiteral("<key> %1 without a value").arg(key));
                std::optional<QVariant> item = value();
                if (!item)
                    return std::nullopt;
                // A repeated key replaces the earlier value.
                map.insert(key, *item);
            }
            return m_xml.hasError() ? std::nullopt : std::optional<QVariant>(map);
        }
        // Any other element name, including date or data, fails the parse.
        return fail(QStringLiteral("unsupported element <%1>").arg(name));
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

} // namespace

std::optional<QVariant> parse(const QByteArray& xml, QString* error) {
    Reader reader(xml);
    std::optional<QVariant> result = reader.document();
    // On success the caller's error string is left untouched.
    if (!result && error)
        *error = reader.error();
    return result;
}

} // namespace PropertyList
