#include "settings/SettingsScene.h"

#include "platform/Log.h"

#include <QPointer>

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
    }
    s.window->show();
    s.window->raise();
    s.window->activateWindow();
}

QWidget* window() {
    return scene().window;
}

} // namespace SettingsScene
