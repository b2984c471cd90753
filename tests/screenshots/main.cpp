// Renders every registered screen off-screen to PNG files, once in a light and once in a
// dark palette: bq_screenshots OUTPUT_FOLDER [NAME_FILTER]
#include "Shot.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QWidget>
#include <cstdio>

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

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlequay"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [NAME_FILTER]\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette light = QApplication::style()->standardPalette();

    int written = 0;
    for (const Shot& shot : allShots()) {
        if (!filter.isEmpty() && !shot.name.contains(filter))
            continue;
        for (const bool dark : {false, true}) {
            QApplication::setPalette(dark ? darkPalette() : light);
            std::unique_ptr<QWidget> widget = shot.make();
            widget->show();
            settle(widget.get(), shot.ready);
            const QString file =
                out.filePath(QStringLiteral("%1-%2.png").arg(shot.name, dark ? "dark" : "light"));
            if (!widget->grab().save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
            ++written;
        }
    }
    return written > 0 ? 0 : 1;
}
