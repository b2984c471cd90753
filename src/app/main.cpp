#include "platform/Log.h"
#include "shell/BrindlequayApp.h"
#include "shell/QtPlatformChoice.h"
#include "shell/SingleInstance.h"
#include "ui/ReadablePalette.h"
#include "ui/SingleFocusAccessibility.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    if (const QByteArray platform = preferredQtPlatform(QProcessEnvironment::systemEnvironment());
        !platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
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

    const LaunchArguments arguments = LaunchArguments::parse(QApplication::arguments());
    if (!arguments.request) {
        (arguments.exitStatus == 0 ? printLine : printErrorLine)(arguments.message.trimmed());
        return arguments.exitStatus;
    }
    LaunchRequest request = *arguments.request;
    // Meant for this launch's window only, not for programs started from the panel.
    request.activationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    qunsetenv("XDG_ACTIVATION_TOKEN");

    SingleInstance instance;
    switch (instance.claim(request)) {
    case SingleInstance::Claim::instance:
        break;
    case SingleInstance::Claim::handedOver:
        return 0; // the running program carries it out
    case SingleInstance::Claim::unanswered:
        printErrorLine(QStringLiteral("Brindlequay is running but does not answer"));
        return 1;
    }
    if (request.kind == LaunchRequest::Kind::quit)
        return 0; // nothing was running

    BrindlequayApp brindlequay;
    QObject::connect(&instance, &SingleInstance::requestReceived, &brindlequay,
                     &BrindlequayApp::handle);
    brindlequay.launch(request);
    return QApplication::exec();
}
