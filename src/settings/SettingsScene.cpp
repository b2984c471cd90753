#include "settings/SettingsScene.h"

#include "platform/Log.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QScreen>

namespace SettingsScene {
namespace {

struct Scene {
    std::function<QWidget*()> makeWindow;
    QPointer<QWidget> window;
};

Scene& scene() {
    static Scene instance;
    return instance;
}

// In the middle of the screen the user works on: the panel's, when it has the keyboard,
// else the pointer's. Set before the first showing, so the window manager takes it as
// the program's choice rather than placing the window in a corner.
void centre(QWidget* window) {
    QScreen* screen = nullptr;
    if (const QWidget* active = QApplication::activeWindow())
        screen = active->screen();
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(), window->size());
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace

void declare(std::function<QWidget*()> makeWindow) {
    Scene& s = scene();
    delete s.window;
    s.makeWindow = std::move(makeWindow);
}

void open() {
    Scene& s = scene();
    if (!s.window) {
        if (!s.makeWindow) {
            printErrorLine(QStringLiteral("No settings window to open"));
            return;
        }
        s.window = s.makeWindow();
        centre(s.window);
    }
    s.window->show();
    s.window->raise();
    s.window->activateWindow();
}

QWidget* window() {
    return scene().window;
}

} // namespace SettingsScene
