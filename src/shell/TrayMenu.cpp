#include "shell/TrayMenu.h"

#include "ui/ShortcutText.h"

#include <QStyleOptionMenuItem>

QString TrayMenu::shownText(const QAction* action) const {
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option.text;
}

void TrayMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    const QKeySequence shortcut = action->shortcut();
    const qsizetype tab = option->text.indexOf(QLatin1Char('\t'));
    // A tab in the title itself keeps Qt from adding the shortcut; leave such an entry alone.
    if (shortcut.isEmpty() || tab < 0 || action->text().contains(QLatin1Char('\t')))
        return;
    option->text = option->text.left(tab + 1) + ShortcutText::text(shortcut);
}
