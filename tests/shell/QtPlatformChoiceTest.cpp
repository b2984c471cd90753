/*
 * Checks which Qt platform plugin preferredQtPlatform picks for a given set of environment
 * variables. Each data row builds an environment from scratch and states the expected choice. The
 * rows expect "xcb" only when a Wayland session, recognised by its session type, its desktop name
 * or a compositor socket next to a Wayland display, also offers an X display. They expect an empty
 * result for X11 sessions, for Wayland without an X display, and when QT_QPA_PLATFORM is already
 * set.
 */
#include "shell/windowing/QtPlatformChoice.h"

#include <QTest>

class TestQtPlatformChoice : public QObject {
    Q_OBJECT
private slots:
    // Each row is a list of NAME=VALUE strings plus the expected result, where an empty QByteArray
    // means no platform is chosen.
    void choice_data() {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QByteArray>("platform");
        const QStringList gnomeWayland{"XDG_SESSION_TYPE=wayland",
                                       "XDG_CURRENT_DESKTOP=ubuntu:GNOME",
                                       "WAYLAND_DISPLAY=wayland-0"};
        QTest::newRow("GNOME Wayland with Xwayland")
            << gnomeWayland + QStringList{"DISPLAY=:0"} << QByteArray("xcb");
        // Without DISPLAY there is no X server to fall back on, so nothing is chosen even in a
        // Wayland session.
        QTest::newRow("GNOME Wayland without Xwayland") << gnomeWayland << QByteArray();
        // The same Wayland session with an X display as the first row, but QT_QPA_PLATFORM is
        // already set, so the expected result is empty, not "xcb".
        QTest::newRow("the user's choice stands")
            << gnomeWayland + QStringList{"DISPLAY=:0", "QT_QPA_PLATFORM=wayland"} << QByteArray();
        const QStringList kdeWayland{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=KDE",
                                     "WAYLAND_DISPLAY=wayland-0"};
        QTest::newRow("KDE Wayland with Xwayland")
            << kdeWayland + QStringList{"DISPLAY=:1"} << QByteArray("xcb");
        QTest::newRow("KDE Wayland without Xwayland") << kdeWayland << QByteArray();
        QTest::newRow("KDE Xorg") << QStringList{"XDG_SESSION_TYPE=x11", "XDG_CURRENT_DESKTOP=KDE",
                                                 "DISPLAY=:0"}
                                  << QByteArray();
        // sway started from a console: the session type says tty.
        const QStringList sway{"XDG_SESSION_TYPE=tty", "WAYLAND_DISPLAY=wayland-1",
                               "SWAYSOCK=/run/user/1000/sway-ipc.1000.42.sock"};
        QTest::newRow("sway with Xwayland")
            << sway + QStringList{"DISPLAY=:0"} << QByteArray("xcb");
        QTest::newRow("sway named only by the desktop")
            << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=sway",
                           "WAYLAND_DISPLAY=wayland-1", "DISPLAY=:0"}
            << QByteArray("xcb");
        QTest::newRow("sway without Xwayland") << sway << QByteArray();
        // Here the session type is x11, and it outweighs a leftover compositor socket variable, so
        // nothing is chosen.
        QTest::newRow("sway's socket left in an X11 session")
            << QStringList{"XDG_SESSION_TYPE=x11", "SWAYSOCK=/tmp/stale.sock", "DISPLAY=:0"}
            << QByteArray();
        QTest::newRow("GNOME Xorg")
            << QStringList{"XDG_SESSION_TYPE=x11", "XDG_CURRENT_DESKTOP=GNOME", "DISPLAY=:0"}
            << QByteArray();
    }
    void choice() {
        QFETCH(QStringList, variables);
        QFETCH(QByteArray, platform);
        // A default-constructed QProcessEnvironment starts empty, so no variable from the real
        // environment reaches the function under test.
        QProcessEnvironment environment;
        // Splits at the first '=': section(0, 0) is the name and section(1) is everything after
        // it, so "DISPLAY=:0" gives "DISPLAY" and ":0", and a value that itself holds '=' stays
        // whole.
        for (const QString& variable : variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0),
                               variable.section(QLatin1Char('='), 1));
        QCOMPARE(preferredQtPlatform(environment), platform);
    }
};

// No QApplication is created, since the function only reads the environment it is given.
QTEST_APPLESS_MAIN(TestQtPlatformChoice)
#include "QtPlatformChoiceTest.moc"
