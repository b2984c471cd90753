/*
 * Shows the global hotkey stored under one name in a GlobalHotkeyService and records a new one. A
 * click on the record button toggles recording: startRecording pauses the service and grabs the
 * keyboard. While recording, the event filter on the button sends key presses to handleKey, which
 * cancels, clears, beeps, reports a clash or stores the combination. The service's change signals
 * for this name call refresh, which redraws the widgets through showState and rebuilds the
 * button's accessible name. A factory installed once per process gives the record button an
 * accessibility interface labelled by the row's title.
 */
#include "settings/ShortcutRecorder.h"

#include "platform/hotkeys/GlobalHotkeyService.h"
#include "platform/hotkeys/HotkeyNames.h"
#include "platform/keys/KeyEvent.h"
#include "ui/ShortcutText.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Only F1 to F12 count here; any higher function key still needs a modifier, like an ordinary key.
bool isFunctionKey(int key) {
    return key >= Qt::Key_F1 && key <= Qt::Key_F12;
}

// Marks the one QPushButton that the factory below wraps; the constructor sets it on m_field.
const QString kRecordButtonName = QStringLiteral("recordShortcut");

// The recording button, labelled by the row's title: Qt finds a label only among the
// button's siblings, and the title sits outside the recorder.
class RecordButtonAccessible : public QAccessibleWidget {
public:
    RecordButtonAccessible(QPushButton* button, ShortcutRecorder* recorder)
        : QAccessibleWidget(button, QAccessible::Button), m_recorder(recorder) {}

    // Adds the title label as a Label relation when labels are asked for; m_titleLabel is a
    // QPointer, so this skips a label that has been destroyed.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto relations = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Label) && m_recorder->titleLabel())
            relations.append({QAccessible::queryAccessibleInterface(m_recorder->titleLabel()),
                              QAccessible::Label});
        return relations;
    }

    // Puts the press action ahead of the base widget's own actions.
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    // A press clicks the button, so it runs the same toggling slot as a mouse click.
    void doAction(const QString& name) override {
        if (name == pressAction())
            static_cast<QPushButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    ShortcutRecorder* m_recorder;
};

// Returns null for every object except a button named kRecordButtonName whose parent is a
// ShortcutRecorder, which leaves all other widgets to Qt's other factories.
QAccessibleInterface* recordButtonInterface(const QString& className, QObject* object) {
    if (className != QLatin1String("QPushButton") || object->objectName() != kRecordButtonName)
        return nullptr;
    auto* recorder = qobject_cast<ShortcutRecorder*>(object->parent());
    return recorder ? new RecordButtonAccessible(static_cast<QPushButton*>(object), recorder)
                    : nullptr;
}

} // namespace

ShortcutRecorder::ShortcutRecorder(const QString& name, QWidget* parent)
    : ShortcutRecorder(name, GlobalHotkeyService::shared(), parent) {}

ShortcutRecorder::ShortcutRecorder(const QString& name, GlobalHotkeyService& service,
                                   QWidget* parent)
    : QWidget(parent), m_name(name), m_service(service), m_field(new QPushButton(this)),
      m_clear(new QToolButton(this)), m_problem(new QLabel(this)) {
    // A function-local static is initialised once, so the factory is installed once however many
    // recorders are built.
    static const bool accessible = (QAccessible::installFactory(recordButtonInterface), true);
    Q_UNUSED(accessible)
    m_field->setObjectName(kRecordButtonName);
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
    // Lets the recorder see the button's ShortcutOverride, key and focus events before the button
    // does.
    m_field->installEventFilter(this);
    m_clear->setText(QStringLiteral("×"));
    m_clear->setToolTip(QStringLiteral("Clear Shortcut"));
    m_clear->setAccessibleName(QStringLiteral("Clear shortcut"));
    m_clear->setAutoRaise(true);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_clear);
    // Focusing the recorder, by Tab or by the title's buddy, focuses the record button.
    setFocusProxy(m_field);

    connect(m_field, &QPushButton::clicked, this, [this] {
        if (m_recording)
            stopRecording();
        else
            startRecording();
    });
    // Stops recording first, so the service is unpaused and the keyboard released before the
    // hotkey is removed.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        stopRecording();
        m_service.setShortcut(m_name, std::nullopt);
    });
    // Every recorder listens to the same service, whose signals carry a hotkey name, so each one
    // reacts only to its own name.
    const auto refreshFor = [this](const QString& changed) {
        if (changed == m_name)
            refresh();
    };
    connect(&m_service, &GlobalHotkeyService::shortcutChanged, this, refreshFor);
    connect(&m_service, &GlobalHotkeyService::problemChanged, this, refreshFor);
    refresh();
}

// A recorder destroyed mid-recording would otherwise leave the service's hotkeys paused.
ShortcutRecorder::~ShortcutRecorder() {
    if (m_recording)
        m_service.setPaused(false);
}

QString ShortcutRecorder::displayText() const {
    return m_field->text();
}

// The buddy lets the label's mnemonic focus the button; refresh then names the button with the
// label's text.
void ShortcutRecorder::setTitleLabel(QLabel* label) {
    m_titleLabel = label;
    if (label)
        label->setBuddy(m_field);
    refresh();
}

QLabel* ShortcutRecorder::titleLabel() const {
    return m_titleLabel;
}

// Empty while the line is hidden, even if text from an earlier problem remains in it.
QString ShortcutRecorder::problemText() const {
    return m_problem->isHidden() ? QString() : m_problem->text();
}

// Pauses the service before focusing and grabbing, so the combination being pressed cannot fire an
// existing hotkey.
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
    // Releases the grab before unpausing, so hotkeys are live again only once keys go back to the
    // window system.
    m_field->releaseKeyboard();
    m_service.setPaused(false);
    refresh();
}

void ShortcutRecorder::refresh() {
    showState();
    // Example: a title "Open" and field text "Press Shortcut" give "Open shortcut: Press
    // Shortcut".
    const QString title = m_titleLabel ? m_titleLabel->text() : HotkeyNames::title(m_name);
    m_field->setAccessibleName(QStringLiteral("%1 shortcut: %2").arg(title, m_field->text()));
}

// While recording, the clear button and problem line are hidden and the field asks for keys. With
// no shortcut, no problem is shown even if the service reports one. Problem text is set whenever a
// shortcut and a problem exist, even while hidden, so it is ready when recording stops.
void ShortcutRecorder::showState() {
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
        // Losing focus ends recording, but the event goes on to the button (break), so it still
        // loses focus normally.
        case QEvent::FocusOut:
            stopRecording();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Always returns true, so no key press reaches the button while recording; Space, for instance,
// cannot click it. Trace: Ctrl+Shift+K stops and stores; Shift+K beeps and keeps listening;
// Shift+F5 is stored.
bool ShortcutRecorder::handleKey(QKeyEvent* event) {
    const quint64 flags = KeyEvent::flagsForQtModifiers(event->modifiers());
    const int key = event->key();
    // Escape, Backspace and Delete act as commands only without modifiers; with one they are
    // recorded like any other key.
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
    // Ends recording before the clash check, so the line set below replaces what stopRecording's
    // refresh showed.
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
