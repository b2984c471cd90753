// Renders every registered screen off-screen to PNG files, once in a light and once in a
// dark palette: bq_screenshots OUTPUT_FOLDER [NAME_FILTER]
// With --grab X Y WIDTH HEIGHT FILE it saves that part of the X screen instead, as the
// real windows' run (real-windows.sh) captures them.
#include "Shot.h"

#include "core/FileSearchService.h"
#include "core/FinderManager.h"
#include "core/PersistenceController.h"
#include "core/TrayStatus.h"
#include "core/TypedPathLookup.h"
#include "platform/Installed.h"
#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/hotkeys/SessionHotkeyBackend.h"
#include "platform/store/UserDefaults.h"
#include "shell/updates/UpdateStatusManager.h"
#include "ui/ReadablePalette.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

std::vector<Shot>& allShots() {
    static std::vector<Shot> shots;
    return shots;
}

ShotRegistration::ShotRegistration(std::vector<Shot> shots) {
    for (Shot& shot : shots)
        allShots().push_back(std::move(shot));
}

namespace {

QPalette darkPalette() {
    QPalette p;
    const QColor window(0x1e, 0x1e, 0x1e), base(0x2a, 0x2a, 0x2a), text(0xe8, 0xe8, 0xe8);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x8a, 0x8a));
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, QColor(0x44, 0x44, 0x44));
    p.setColor(QPalette::Mid, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::Dark, QColor(0x15, 0x15, 0x15));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x70));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x70));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x70, 0x70, 0x70));
    return p;
}

void settle(QWidget* widget, const std::function<bool(QWidget*)>& ready) {
    // Generous: a busy machine may take a while to stream results or load a preview.
    QDeadlineTimer deadline(10000);
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    } while (ready && !ready(widget) && !deadline.hasExpired());
    if (ready && !ready(widget))
        std::fprintf(stderr, "warning: not settled, rendered as is\n");
    // Let deferred reactions (0 ms timers, queued calls) run once more.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// Reports each text of the screen that reads below its figure; returns how many do.
int checkContrast(const QString& screen, QWidget* widget, const QImage& image, const Shot& shot) {
    QList<TextArea> areas = widgetTexts(widget);
    if (shot.texts)
        areas += shot.texts(widget);
    int low = 0;
    for (const TextArea& area : areas) {
        const std::optional<double> contrast = measuredContrast(image, area.rect);
        if (contrast && *contrast < area.minimum) {
            std::fprintf(stderr, "%s: \"%s\" reads %.2f:1, below %.1f:1\n", qPrintable(screen),
                         qPrintable(area.what.left(60)), *contrast, area.minimum);
            ++low;
        }
    }
    return low;
}

int grabScreen(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s --grab X Y WIDTH HEIGHT FILE\n", argv[0]);
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot =
        screen->grabWindow(0, atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[6]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[6]);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && qstrcmp(argv[1], "--grab") == 0)
        return grabScreen(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlequay"));
    // What the application delegate owns in the program, for the screens that reach it.
    Installed<PersistenceController> store(PersistenceController::defaultStorePath());
    Installed<TypedPathLookup> typedPaths;
    Installed<FileSearchService> search(nullptr, *typedPaths);
    Installed<FinderManager> finder;
    Installed<TrayStatus> tray;
    Installed<UpdateStatusManager> updates;
    // The session's backend, as the program has: GNOME's words when the shots run there.
    Installed<GlobalHotkeyService> hotkeys(UserDefaults::standard(), SessionHotkeyBackend::create(),
                                           HotkeyNames::withDefaults());
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [NAME_FILTER]\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette light = QApplication::style()->standardPalette();
    // As the program does: the palettes set below come out with readable faint texts.
    keepPaletteReadable();

    int written = 0, unreadable = 0;
    for (const Shot& shot : allShots()) {
        if (!filter.isEmpty() && !shot.name.contains(filter))
            continue;
        for (const bool dark : {false, true}) {
            QApplication::setPalette(dark ? darkPalette() : light);
            std::unique_ptr<QWidget> widget = shot.make();
            widget->show();
            settle(widget.get(), shot.ready);
            const QString screen = QStringLiteral("%1-%2").arg(shot.name, dark ? "dark" : "light");
            const QString file = out.filePath(screen + QStringLiteral(".png"));
            const QPixmap image = widget->grab();
            unreadable += checkContrast(screen, widget.get(), image.toImage(), shot);
            if (!image.save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
            ++written;
        }
    }
    if (unreadable > 0)
        std::fprintf(stderr, "%d text(s) read below their contrast figure\n", unreadable);
    return written > 0 && unreadable == 0 ? 0 : 1;
}
