#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

// The program's key-value store: one INI file under $XDG_CONFIG_HOME/Brindlequay/.
// Every holder of a key reads through the one shared instance, so a write is seen by
// the next read anywhere in the process; `changed` tells observers after each write.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    static UserDefaults& standard();

    std::optional<QByteArray> data(const QString& key) const;
    void setData(const QString& key, const QByteArray& bytes);

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);

    bool contains(const QString& key) const;
    void remove(const QString& key);

    QString filePath() const;

signals:
    void changed(const QString& key);

private:
    UserDefaults();
    ~UserDefaults() override;
    std::unique_ptr<QSettings> m_settings;
};
