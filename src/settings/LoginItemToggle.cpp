#include "settings/LoginItemToggle.h"

#include "platform/Log.h"
#include "platform/LoginItem.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

LoginItemToggle::LoginItemToggle(QWidget* parent)
    : QCheckBox(QStringLiteral("Launch at login"), parent),
      m_program(QCoreApplication::applicationFilePath()) {
    connect(this, &QCheckBox::clicked, this, [this](bool checked) { apply(checked); });
    refresh();
}

QCoro::Task<> LoginItemToggle::refresh() {
    QPointer<LoginItemToggle> self(this);
    const bool enabled = co_await QtConcurrent::run([] { return LoginItem::isEnabled(); });
    if (!self)
        co_return;
    setChecked(enabled);
    emit stateRead(enabled);
}

QCoro::Task<> LoginItemToggle::apply(bool enabled) {
    QPointer<LoginItemToggle> self(this);
    const QString program = m_program;
    const std::optional<Error> error = co_await QtConcurrent::run(
        [enabled, program] { return LoginItem::setEnabled(enabled, program); });
    if (error)
        printLine(QStringLiteral("Launch at login: ") + error->localizedDescription());
    if (self)
        co_await self->refresh();
}
