/*
 * Keeps the program's settings in one INI file in the config folder, behind one shared instance.
 * Each write is synced to disk at once and then announced with changed(key).
 */
#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"

#include <QSettings>

UserDefaults& UserDefaults::standard() {
    static UserDefaults instance;
    return instance;
}

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(
          AppPaths::configDir() + QStringLiteral("/defaults.ini"), QSettings::IniFormat)) {}

UserDefaults::~UserDefaults() = default;

std::optional<QByteArray> UserDefaults::data(const QString& key) const {
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    // Hand-edited files may hold the value as text; take its bytes as they are.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

void UserDefaults::setData(const QString& key, const QByteArray& bytes) {
    m_settings->setValue(key, bytes);
    // Synced before the signal, so a listener that reads the key or the file sees the new value.
    m_settings->sync();
    emit changed(key);
}

QVariant UserDefaults::value(const QString& key, const QVariant& fallback) const {
    return m_settings->value(key, fallback);
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    m_settings->setValue(key, value);
    m_settings->sync();
    emit changed(key);
}

bool UserDefaults::contains(const QString& key) const {
    return m_settings->contains(key);
}

void UserDefaults::remove(const QString& key) {
    m_settings->remove(key);
    m_settings->sync();
    // changed is emitted even when the key was not there.
    emit changed(key);
}

QString UserDefaults::filePath() const {
    return m_settings->fileName();
}
