#include "core/PersistenceController.h"
#include "platform/Log.h"
#include "platform/QuitSignals.h"
#include "shell/BrindlequayApp.h"
#include "shell/SingleInstance.h"
#include "shell/windowing/QtPlatformChoice.h"
#include "ui/ReadablePalette.h"
#include "ui/SingleFocusAccessibility.h"

#include <QApplication>
#include <QIcon>
#include <QLocalServer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("Brindlequay"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BQ_VERSION));

    // Arguments and the hand-over come before any connection to the window system: they
    // must work with no display (over SSH, in a logout script), and a launch that only
    // hands over has no use for one.
    QStringList argumentList;
    for (int i = 0; i < argc; ++i)
        argumentList << QString::fromLocal8Bit(argv[i]);
    const LaunchArguments arguments = LaunchArguments::parse(argumentList);
    if (!arguments.request) {
        (arguments.exitStatus == 0 ? printLine : printErrorLine)(arguments.message.trimmed());
        return arguments.exitStatus;
    }
    LaunchRequest request = *arguments.request;
    // Meant for this launch's window only, not for programs started from the panel.
    request.activationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    qunsetenv("XDG_ACTIVATION_TOKEN");

    SingleInstance instance;
    switch (instance.lockOrHandOver(request)) {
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

    if (const QByteArray platform = preferredQtPlatform(QProcessEnvironment::systemEnvironment());
        !platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("brindlequay"));
    // Window titles name the program after the window ("General — Brindlequay"), so the
    // taskbar says whose window it is.
    QApplication::setApplicationDisplayName(QStringLiteral("Brindlequay"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/AppIcon.svg")));
    // A tray program: it runs on with no window open, until "Quit".
    QApplication::setQuitOnLastWindowClosed(false);
    installSingleFocusAccessibility();
    keepPaletteReadable();
    // As soon as it is the program: a logout may come while it is still coming up.
    QuitSignals quitSignals;
    instance.listen();

    BrindlequayApp brindlequay;
    QObject::connect(&instance, &SingleInstance::requestReceived, &brindlequay,
                     &BrindlequayApp::handle);
    // A signal taken while launching (a nested event loop may read it) ends the program
    // before its loop starts, where a Quit alone would go unheard.
    bool quitRequested = quitSignals.hasReceived();
    QObject::connect(&quitSignals, &QuitSignals::received, &brindlequay, [&] {
        quitRequested = true;
        brindlequay.quit();
    });
    if (!quitRequested)
        brindlequay.launch(request);
    const int status = quitRequested ? 0 : QApplication::exec();

    // What the program keeps is on disk now: settings and the store save each change as
    // it comes, and the index was saved, or left as last saved, as the loop ended. The
    // rest of an orderly exit would only wait: on threads stuck on a hung mount or on a
    // file manager, and on tearing every window down, which a Quit must not. The locks
    // go with the process.
    PersistenceController::closeShared();
    QLocalServer::removeServer(instance.socketPath());
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}
