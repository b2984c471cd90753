#pragma once

#include <QObject>
#include <QString>

// Whether this desktop shows a tray, as far as the program has found out: the shell
// learns it, the settings say it beside "Show Tray Icon", since the icon's menu is the
// usual way to quit and without a tray the user needs another.
class TrayStatus : public QObject {
    Q_OBJECT
public:
    static TrayStatus& shared();

    using QObject::QObject;

    // A look found no tray host; false while nobody has looked and once one is there.
    bool isMissing() const { return m_missing; }
    void setMissing(bool missing);

    // What to do without a tray, for the settings and standard output.
    static QString missingText();

signals:
    void changed();

private:
    bool m_missing = false;
};
