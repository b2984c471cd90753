#include "settings/ShortcutRecorder.h"

#include "platform/GlobalHotkeyService.h"
#include "platform/HotkeyNames.h"
#include "platform/KeyEvent.h"
#include "ui/ShortcutText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool isFunctionKey(int key) {
    return key >= Qt::Key_F1 && key <= Qt::Key_F12;
}

} // namespace

ShortcutRecorder::ShortcutRecorder(const QString& name, QWidget* parent)
    : ShortcutRecorder(name, GlobalHotkeyService::shared(), parent) {}

ShortcutRecorder::ShortcutRecorder(const QString& name, GlobalHotkeyService& service,
                                   QWidget* parent)
    : QWidget(parent), m_name(name), m_service(service), m_field(new QPushButton(this)),
      m_clear(new QToolButton(this)), m_problem(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    column->addLayout(layout);
    m_problem->setObjectName(QStringLiteral("hotkeyProblem"));
    m_problem->setWordWrap(true);
    // Wide enough that the line reads as sentences, not a column of two words a line.
    m_problem->setMinimumWidth(kProblemMinimumWidth);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problem->hide();
    column->addWidget(m_problem);
    m_field->setMinimumWidth(130);
    m_field->installEventFilter(this);
    m_clear->setText(QStringLiteral("×"));
    m_clear->setToolTip(QStringLiteral("Clear Shortcut"));
    m_clear->setAutoRaise(true);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_clear);
    setFocusProxy(m_field);

    connect(m_field, &QPushButton::clicked, this, [this] {
        if (m_recording)
            stopRecording();
        else
            startRecording();
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        stopRecording();
        m_service.setShortcut(m_name, std::nullopt);
    });
    const auto refreshFor = [this](const QString& changed) {
        if (changed == m_name)
            refresh();
    };
    connect(&m_service, &GlobalHotkeyService::shortcutChanged, this, refreshFor);
    connect(&m_service, &GlobalHotkeyService::problemChanged, this, refreshFor);
    refresh();
}

ShortcutRecorder::~ShortcutRecorder() {
    if (m_recording)
        m_service.setPaused(false);
}

QString ShortcutRecorder::displayText() const {
    return m_field->text();
}

QString ShortcutRecorder::problemText() const {
    return m_problem->isHidden() ? QString() : m_problem->text();
}

void ShortcutRecorder::startRecording() {
    if (m_recording)
        return;
    m_recording = true;
    m_service.setPaused(true);
    m_field->setFocus(Qt::OtherFocusReason);
    // On X11 the desktop's own passive grabs (and other programs') would take their
    // combinations before us; an active grab brings every key here, as desktops'
    // shortcut editors do, so the taken check can speak after the recording.
    m_field->grabKeyboard();
    refresh();
}

void ShortcutRecorder::stopRecording() {
    if (!m_recording)
        return;
    m_recording = false;
    m_field->releaseKeyboard();
    m_service.setPaused(false);
    refresh();
}

void ShortcutRecorder::refresh() {
    const std::optional<Shortcut> shortcut = m_service.shortcut(m_name);
    m_clear->setVisible(shortcut.has_value() && !m_recording);
    const std::optional<HotkeyProblem> problem = m_service.problem(m_name);
    m_problem->setVisible(shortcut && problem && !m_recording);
    if (shortcut && problem)
        m_problem->setText(problem->text(m_name, *shortcut));
    if (m_recording) {
        m_field->setText(QStringLiteral("Press Shortcut"));
        return;
    }
    if (!shortcut) {
        m_field->setText(QStringLiteral("Record Shortcut"));
        return;
    }
    m_field->setText(ShortcutText::text(*shortcut));
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && m_recording) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            event->accept(); // the program's own shortcuts must not fire while recording
            return true;
        case QEvent::KeyPress:
            return handleKey(static_cast<QKeyEvent*>(event));
        case QEvent::FocusOut:
            stopRecording();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ShortcutRecorder::handleKey(QKeyEvent* event) {
    const quint64 flags = KeyEvent::flagsForQtModifiers(event->modifiers());
    const int key = event->key();
    if (flags == 0 && key == Qt::Key_Escape) {
        stopRecording();
        return true;
    }
    if (flags == 0 && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        stopRecording();
        m_service.setShortcut(m_name, std::nullopt);
        return true;
    }
    const std::optional<quint16> code = KeyEvent::keyCodeForQtKey(key);
    if (!code)
        return true; // a lone modifier or a key without a code: keep listening
    // Without Command, Option or Control a hotkey would swallow ordinary typing.
    if ((flags & ~quint64(KeyEvent::Shift)) == 0 && !isFunctionKey(key)) {
        QApplication::beep();
        return true;
    }
    stopRecording();
    const Shortcut recorded{*code, flags};
    // One combination can start only one hotkey: keep ours and say who has it.
    if (const QString other = m_service.nameUsing(recorded, m_name); !other.isEmpty()) {
        const HotkeyProblem usedBy{
            HotkeyProblem::Kind::UsedByHotkey, {}, HotkeyNames::title(other)};
        m_problem->setText(usedBy.text(m_name, recorded));
        m_problem->show();
        return true;
    }
    m_service.setShortcut(m_name, recorded);
    return true;
}
