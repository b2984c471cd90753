#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The outcome of reading a stored record: the value, or why it could not be read.
template <typename T> struct Decoded {
    std::optional<T> value;
    QString error;

    static Decoded failure(QString why) { return {std::nullopt, std::move(why)}; }
    explicit operator bool() const { return value.has_value(); }
};

// Reads the members of one JSON object into fields by the settings' tolerant rules:
// an absent or null member leaves the field at its default; a member of the wrong
// type, or a value the field rejects, fails the read with an error.
class JsonReader {
public:
    explicit JsonReader(QJsonObject object) : m_object(std::move(object)) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    void fail(const QString& why) {
        if (m_error.isEmpty())
            m_error = why;
    }

    // The member, or none when it is absent or null.
    std::optional<QJsonValue> member(const QString& key) const {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return v;
    }

    void read(const QString& key, bool& field) {
        if (auto v = member(key)) {
            if (v->isBool())
                field = v->toBool();
            else
                fail(typeMismatch(key, "Bool"));
        }
    }

    void read(const QString& key, qint64& field) {
        if (auto v = member(key)) {
            if (auto n = integer(*v))
                field = *n;
            else
                fail(typeMismatch(key, "Int"));
        }
    }

    // A count that a control offers only within [minimum, maximum]: anything outside
    // was never written by it, so the record counts as damaged.
    void read(const QString& key, qint64& field, qint64 minimum, qint64 maximum) {
        qint64 value = field;
        read(key, value);
        if (value < minimum || value > maximum)
            fail(QStringLiteral("The value %1 for key \"%2\" is outside %3...%4.")
                     .arg(value)
                     .arg(key)
                     .arg(minimum)
                     .arg(maximum));
        else
            field = value;
    }

    // A member read by a field type's own decoder: `decode(value, error)` gives the
    // value or none (and says why).
    template <typename T, typename Decode>
    void readWith(const QString& key, T& field, Decode decode) {
        if (auto v = member(key)) {
            QString why;
            if (auto decoded = decode(*v, why))
                field = *decoded;
            else
                fail(why.isEmpty() ? typeMismatch(key, "value") : why);
        }
    }

    static std::optional<qint64> integer(const QJsonValue& v) {
        if (!v.isDouble())
            return std::nullopt;
        const double d = v.toDouble();
        // Range first: converting a double outside qint64's range is undefined.
        if (!(d >= -9.2e18 && d <= 9.2e18) || d != static_cast<double>(static_cast<qint64>(d)))
            return std::nullopt;
        return static_cast<qint64>(d);
    }

    static QString typeMismatch(const QString& key, const char* expected) {
        return QStringLiteral("Expected to decode %1 for key \"%2\" but found another type.")
            .arg(QLatin1String(expected), key);
    }

private:
    QJsonObject m_object;
    QString m_error;
};
