#pragma once

#include "core/SettingsRecords.h"
#include "platform/store/UserDefaults.h"

#include <QObject>
#include <functional>

// One settings record kept as JSON bytes under one user-defaults key. Nothing is
// cached: every read decodes what is stored now, so a write through any holder of
// the key is seen by every other holder at its next read.
template <typename T> class CodableAppStorage {
public:
    explicit CodableAppStorage(T defaultValue = defaultRecord<T>(), QString key = T::key)
        : m_key(std::move(key)), m_defaultValue(std::move(defaultValue)) {}

    const QString& key() const { return m_key; }
    const T& defaultValue() const { return m_defaultValue; }

    // The stored record, or the default when nothing usable is stored.
    T wrappedValue() const {
        const auto bytes = UserDefaults::standard().data(m_key);
        if (!bytes)
            return m_defaultValue;
        Decoded<T> decoded = T::decode(*bytes);
        return decoded.value ? *decoded.value : m_defaultValue;
    }

    void setWrappedValue(const T& value) const {
        const QByteArray bytes = value.encode();
        if (!bytes.isEmpty())
            UserDefaults::standard().setData(m_key, bytes);
    }

    // Reads, lets `change` edit the copy, writes it back.
    template <typename Change> void modify(Change change) const {
        T value = wrappedValue();
        change(value);
        setWrappedValue(value);
    }

    // Runs `onChange` after every write to this key, while `context` lives.
    QMetaObject::Connection observe(QObject* context, std::function<void()> onChange) const {
        return QObject::connect(
            &UserDefaults::standard(), &UserDefaults::changed, context,
            [key = m_key, onChange = std::move(onChange)](const QString& changed) {
                if (changed == key)
                    onChange();
            });
    }

private:
    QString m_key;
    T m_defaultValue;
};
