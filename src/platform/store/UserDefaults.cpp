/*
 * Backs the process-wide key-value store with one QSettings INI file, opened when standard() is
 * first called. Before QSettings sees the path, the path is checked: anything other than a regular
 * file there is moved aside and reported. If it cannot be moved, an empty path is handed over
 * instead. Every setter writes the value, syncs the file at once and only then emits changed with
 * the key, so an observer reacting to the signal already reads the new value.
 */
#include "platform/store/UserDefaults.h"

#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/store/AppPaths.h"
#include "platform/store/DamagedFile.h"

#include <QSettings>

UserDefaults& UserDefaults::standard() {
    // A function-local static, built once on first use and shared by every caller from then on.
    static UserDefaults instance;
    return instance;
}

namespace {
// The settings file's path, once anything else in its place (a FIFO would block the
// first read for good) has been reported and moved aside.
QString usableSettingsPath() {
    const QString path = AppPaths::configDir() + QStringLiteral("/defaults.ini");
    // Checked before QSettings is constructed, because its first read of a FIFO would never
    // return.
    if (RegularFile::isSomethingElse(path)) {
        const QString aside = DamagedFile::moveAside(path);
        if (aside.isEmpty()) {
            printErrorLine(QStringLiteral("Error: The settings file %1 is not a regular file "
                                          "and cannot be moved aside: settings are kept in "
                                          "memory for this session")
                               .arg(path));
            // An empty path tells the constructor below that no settings file is usable.
            return {};
        }
        printErrorLine(
            QStringLiteral("Error: The settings file %1 is not a regular file: moved it to %2")
                .arg(path, aside));
    }
    return path;
}
} // namespace

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(usableSettingsPath(), QSettings::IniFormat)) {}

UserDefaults::~UserDefaults() = default;

std::optional<QByteArray> UserDefaults::data(const QString& key) const {
    const QVariant v = m_settings->value(key);
    // A missing key gives an invalid QVariant, so absence is told apart from a stored empty byte
    // array.
    if (!v.isValid())
        return std::nullopt;
    // Hand-edited files may hold the value as text; take its bytes as they are.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

void UserDefaults::setData(const QString& key, const QByteArray& bytes) {
    m_settings->setValue(key, bytes);
    // Syncing before the signal means the file already holds the value when observers run.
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
    emit changed(key);
}

QString UserDefaults::filePath() const {
    // The path QSettings was built with, so empty when the settings file had to be given up.
    return m_settings->fileName();
}
