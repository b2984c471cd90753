#include "shell/BrindlequayApp.h"
#include "shell/SingleInstance.h"
#include "ui/ReadablePalette.h"
#include "ui/SingleFocusAccessibility.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlequay"));
    QApplication::setApplicationVersion(QStringLiteral(BQ_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("brindlequay"));
    // Window titles name the program after the window ("General — Brindlequay"), so the
    // taskbar says whose window it is.
    QApplication::setApplicationDisplayName(QStringLiteral("Brindlequay"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/AppIcon.svg")));
    // A tray program: it runs on with no window open, until "Quit".
    QApplication::setQuitOnLastWindowClosed(false);
    installSingleFocusAccessibility();
    keepPaletteReadable();

    SingleInstance instance;
    if (!instance.claim())
        return 0; // the running program shows its panel instead

    BrindlequayApp brindlequay;
    QObject::connect(&instance, &SingleInstance::reopenRequested, &brindlequay,
                     &BrindlequayApp::reopen);
    brindlequay.launch();
    return QApplication::exec();
}
