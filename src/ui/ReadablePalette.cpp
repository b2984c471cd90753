#include "ui/ReadablePalette.h"

#include "ui/Colors.h"

#include <QApplication>
#include <QEvent>

namespace {

class PaletteWatcher : public QObject {
public:
    using QObject::QObject;

    // Setting the adjusted palette announces a change once more; that one finds
    // nothing left to adjust.
    static void adjust() {
        const QPalette current = QApplication::palette();
        const QPalette readable = Colors::readablePalette(current);
        if (readable != current)
            QApplication::setPalette(readable);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            adjust();
        return false;
    }
};

} // namespace

void keepPaletteReadable() {
    auto* watcher = new PaletteWatcher(qApp);
    qApp->installEventFilter(watcher);
    PaletteWatcher::adjust();
}
