#include "ui/KeyboardMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

KeyboardMonitor& KeyboardMonitor::shared() {
    // Owned by the application object, so it goes (and removes its filter) before it.
    static QPointer<KeyboardMonitor> instance;
    if (!instance)
        instance = new KeyboardMonitor();
    return *instance;
}

KeyboardMonitor::KeyboardMonitor() : QObject(QCoreApplication::instance()) {
    startMonitoring();
}

KeyboardMonitor::~KeyboardMonitor() {
    stopMonitoring();
}

void KeyboardMonitor::startMonitoring() {
    stopMonitoring();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        m_monitoring = true;
    }
}

void KeyboardMonitor::stopMonitoring() {
    if (!m_monitoring)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_monitoring = false;
}

void KeyboardMonitor::setFocusedHandler(KeyboardHandling* handler) {
    if (m_focusedHandler == handler)
        return;
    m_focusedHandler = handler;
    m_focusedId = handler ? handler->id() : QString();
    emit focusedHandlerChanged();
}

void KeyboardMonitor::clearFocusedHandler(const QString& id) {
    if (m_focusedHandler && m_focusedId == id)
        setFocusedHandler(nullptr);
}

std::optional<KeyEvent> KeyboardMonitor::handleEvent(const KeyEvent& event) {
    if (isMonitoringPaused)
        return event;
    if (m_focusedHandler) {
        std::optional<KeyEvent> passed = m_focusedHandler->handleKeyEvent(event);
        if (!passed)
            return std::nullopt;
        if (!appLevelHandler)
            return passed;
        // The app-level handler may replace the event but never swallows it.
        std::optional<KeyEvent> replaced = appLevelHandler(*passed);
        return replaced ? replaced : passed;
    }
    if (!appLevelHandler)
        return event;
    std::optional<KeyEvent> replaced = appLevelHandler(event);
    return replaced ? replaced : event;
}

bool KeyboardMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || m_delivering)
        return false;
    // A press reaches its window first, then the focus widget and its parents; the
    // first receiver routes it and delivers it itself, so that the later steps pass.
    if (!watched->isWindowType() && !watched->isWidgetType())
        return false;
    // An open menu tracks its keys by itself, as menus do everywhere.
    if (QApplication::activePopupWidget())
        return false;
    return route(watched, static_cast<QKeyEvent*>(event));
}

namespace {

bool sameEvent(const KeyEvent& a, const KeyEvent& b) {
    return a.keyCode == b.keyCode && a.modifierFlags == b.modifierFlags &&
           a.characters == b.characters;
}

} // namespace

void KeyboardMonitor::addKeyEquivalents(QWidget* owner, KeyEquivalentHandler handler) {
    m_keyEquivalents.push_back({owner, std::move(handler)});
    connect(owner, &QObject::destroyed, this, [this] {
        std::erase_if(m_keyEquivalents, [](const KeyEquivalents& k) { return !k.owner; });
    });
}

bool KeyboardMonitor::performKeyEquivalent(QObject* receiver, const KeyEvent& event) {
    QWindow* window = receiver->isWindowType() ? static_cast<QWindow*>(receiver) : nullptr;
    QWidget* widgetWindow =
        receiver->isWidgetType() ? static_cast<QWidget*>(receiver)->window() : nullptr;
    // A handler may show or hide views and so change the list: walk a copy.
    const std::vector<KeyEquivalents> candidates = m_keyEquivalents;
    for (const KeyEquivalents& k : candidates) {
        if (!k.owner || !k.owner->isVisible())
            continue;
        QWidget* ownerWindow = k.owner->window();
        if (ownerWindow != widgetWindow && (!window || ownerWindow->windowHandle() != window))
            continue;
        if (k.handler(event))
            return true;
    }
    return false;
}

bool KeyboardMonitor::route(QObject* receiver, QKeyEvent* event) {
    const std::optional<KeyEvent> key = KeyEvent::fromQt(*event);
    if (!key || isMonitoringPaused)
        return false;
    const std::optional<KeyEvent> result = handleEvent(*key);
    if (!result || performKeyEquivalent(receiver, *result)) {
        event->accept();
        return true;
    }

    QPointer<KeyboardMonitor> self(this);
    QPointer<QObject> target(receiver);
    m_delivering = true;
    if (sameEvent(*result, *key)) {
        QCoreApplication::instance()->notify(receiver, event);
    } else {
        QKeyEvent replacement(QEvent::KeyPress, KeyEvent::qtKeyForKeyCode(result->keyCode),
                              KeyEvent::qtModifiersForFlags(result->modifierFlags),
                              result->characters, event->isAutoRepeat());
        if (target)
            QCoreApplication::sendEvent(receiver, &replacement);
    }
    if (self)
        m_delivering = false;
    // Delivered in full here: a widget's parents must not be offered it once more.
    if (receiver->isWidgetType() || !target)
        event->accept();
    return true;
}
