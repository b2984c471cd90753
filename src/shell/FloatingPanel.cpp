#include "shell/FloatingPanel.h"

#include "core/PreviewPanelManager.h"
#include "launcher/ThemeBackgroundModifier.h"
#include "platform/NotificationCenter.h"
#include "platform/widgets/PreviewPanelWindow.h"
#include "shell/windowing/ElsewhereWatcher.h"
#include "shell/windowing/MainScreen.h"
#include "shell/windowing/PanelWindowHints.h"
#include "shell/windowing/WindowActivation.h"
#include "ui/KeyboardMonitor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Stands in for the blurred material behind the panel. Without a blur, whatever shows
// through is the windows' text itself (at 0.85 it could be read on GNOME and xfwm4), so
// the material is the window colour, opaque: only the window's own alpha lets through,
// too little to tell text from its background.
constexpr double kMaterialOpacity = 1.0;

class EffectView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = palette().color(QPalette::Window);
        color.setAlphaF(float(kMaterialOpacity));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), FloatingPanel::kCornerRadius,
                            FloatingPanel::kCornerRadius);
        painter.fillPath(path, color);
    }
    // Presses that no control took move the panel.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }
};

// Drawn above the content, as a layer border is.
class BorderView : public QWidget {
public:
    BorderView(QWidget* parent, double width, QColor color)
        : QWidget(parent), m_width(width), m_color(color) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_color, m_width));
        const double inset = m_width / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                FloatingPanel::kCornerRadius, FloatingPanel::kCornerRadius);
    }

private:
    double m_width;
    QColor m_color;
};

bool isLightAppearance(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() >= 0.5;
}

} // namespace

FloatingPanel::FloatingPanel(const QString& identifier,
                             const std::function<QWidget*()>& makeRootView)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_previewPanelManager(std::make_unique<PreviewPanelManager>()) {
    setObjectName(identifier);
    setWindowTitle(QStringLiteral("Brindlequay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowOpacity(kAlpha);

    m_effectView = new EffectView(this);
    m_rootView = makeRootView();
    auto* background = new ThemeBackgroundModifier(m_rootView, kRootViewBackgroundOpacity);
    background->setWindowCornerRadius(kCornerRadius);
    auto* hosting = new QVBoxLayout(m_effectView);
    hosting->setContentsMargins(0, 0, 0, 0);
    hosting->addWidget(m_rootView);

    auto* content = new QVBoxLayout(this);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSizeConstraint(QLayout::SetFixedSize);
    content->addWidget(m_effectView);

    if (isLightAppearance(palette())) {
        m_borderWidth = 0.5;
        m_borderColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
    } else {
        m_borderWidth = 1.0;
        m_borderColor = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    }
    m_borderView = new BorderView(this, m_borderWidth, m_borderColor);
    m_borderView->raise();
    adjustSize();

    // Shown without the keyboard, the panel never loses it either: the user turning to
    // another program is the same cue.
    m_elsewhere = new ElsewhereWatcher(this);
    connect(m_elsewhere, &ElsewhereWatcher::userTurnedElsewhere, this, [this] {
        if (isVisible() && !isActiveWindow())
            resignKeyWindow();
    });
    attachPreviewWindow();
}

FloatingPanel::~FloatingPanel() = default;

void FloatingPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_borderView->setGeometry(rect());
    // Clips the content to the rounded shape even where no compositor blends the corners.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

bool FloatingPanel::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // Still unmapped: Qt maps the window after the show event.
        if (!event->spontaneous())
            keepOffTaskbar(this);
        break;
    case QEvent::Hide:
        m_activationAsked = false;
        break;
    case QEvent::WindowActivate:
        m_elsewhere->stop();
        becomeKeyWindow();
        break;
    case QEvent::WindowDeactivate:
        resignKeyWindow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void FloatingPanel::keyPressEvent(QKeyEvent* event) {
    // Escape that no screen took (nothing to clear, no palette to leave) leaves the panel
    // as losing the focus does, keeping the same state for the next showing; a preview
    // goes first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        m_appSettings.wrappedValue().onboarding == OnboardingStep::done) {
        event->accept();
        if (isPreviewWindowVisible())
            closePreviewWindow();
        else
            resignKeyWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FloatingPanel::becomeKeyWindow() {
    m_isKey = true;
    NotificationCenter::defaultCenter().post(didBecomeKeyNotification);
    KeyboardMonitor::shared().isMonitoringPaused = false;
    // Activation comes after this returns, as the window system expects.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !isActiveWindow() && !m_activationAsked) {
            m_activationAsked = true;
            activateWindowNow(this);
        }
    });
}

void FloatingPanel::resignKeyWindow() {
    // Once per showing: a panel dismissed with Escape is deactivated when it hides.
    if (!m_isKey)
        return;
    m_isKey = false;
    NotificationCenter::defaultCenter().post(didResignKeyNotification);
    if (!isPreviewWindowVisible())
        hidePanel();
}

void FloatingPanel::hidePanel() {
    if (m_appSettings.wrappedValue().onboarding != OnboardingStep::done)
        return; // the onboarding never goes away by itself
    closePreviewWindow();
    KeyboardMonitor::shared().isMonitoringPaused = true;
    m_elsewhere->stop();
    hide();
}

void FloatingPanel::centerOnScreen() {
    QScreen* screen = mainScreen();
    if (!screen)
        return;
    const QRect frame = screen->geometry();
    const QSize size = frameGeometry().size();
    move(frame.x() + int((frame.width() - size.width()) * 0.5),
         frame.y() + int((frame.height() - size.height()) * 0.5));
}

void FloatingPanel::orderFrontAndMakeKey() {
    m_activationAsked = true;
    showActivated(this);
    m_elsewhere->watch(this);
}

bool FloatingPanel::isPreviewWindowVisible() const {
    const PreviewPanel* preview = PreviewPanel::shared();
    return preview && preview->isVisible();
}

// Even when it is not showing: a preview never outlives the hidden launcher.
void FloatingPanel::closePreviewWindow() {
    m_previewPanelManager->setPreviewFile(nullptr);
    if (PreviewPanel* preview = PreviewPanel::shared()) {
        preview->reloadData();
        preview->orderOut();
    }
}

void FloatingPanel::attachPreviewWindow() {
    auto* preview = dynamic_cast<PreviewPanelWindow*>(PreviewPanel::shared());
    if (!preview)
        return;
    preview->setOwner(this);
    // Window managers hand the keyboard to no window, or to the one below, when the
    // preview goes. Queued: a preview closed by hiding the panel finds it hidden.
    connect(
        preview, &PreviewPanelWindow::orderedOut, this,
        [this] {
            if (isVisible() && !isActiveWindow())
                activateWindowNow(this);
        },
        Qt::QueuedConnection);
}
