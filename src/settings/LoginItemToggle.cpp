/*
 * Keeps the checkbox in step with the login item. Each show starts a read on a worker thread, and
 * each click starts a write and then a read, so the box ends showing what was stored even when the
 * write failed. Both coroutines hold a QPointer and stop touching the widget if it was destroyed
 * while they waited.
 */
#include "settings/LoginItemToggle.h"

#include "core/ListingPool.h"
#include "platform/LaunchCommand.h"
#include "platform/Log.h"
#include "platform/LoginItem.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

LoginItemToggle::LoginItemToggle(QWidget* parent)
    : QCheckBox(QStringLiteral("Launch at login"), parent), m_program(LaunchCommand::program()) {
    // clicked, not toggled, so refresh's setChecked never starts another write.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) { apply(checked); });
}

void LoginItemToggle::showEvent(QShowEvent* event) {
    QCheckBox::showEvent(event);
    refresh();
}

QCoro::Task<> LoginItemToggle::refresh() {
    QPointer<LoginItemToggle> self(this);
    // Named, not a temporary inside co_await: GCC 12 destroys such temporaries twice.
    QFuture<bool> reading =
        QtConcurrent::run(&listingPool(), [] { return LoginItem::isEnabled(); });
    const bool enabled = co_await reading;
    if (!self)
        co_return;
    setChecked(enabled);
    emit stateRead(enabled);
}

QCoro::Task<> LoginItemToggle::apply(bool enabled) {
    QPointer<LoginItemToggle> self(this);
    // A copy, so the worker never reads the widget, which may be gone by then.
    const QString program = m_program;
    QFuture<std::optional<Error>> writing =
        QtConcurrent::run([enabled, program] { return LoginItem::setEnabled(enabled, program); });
    const std::optional<Error> error = co_await writing;
    if (error)
        printLine(QStringLiteral("Launch at login: ") + error->localizedDescription());
    if (self) {
        QCoro::Task<> reading = self->refresh();
        co_await reading;
    }
}
