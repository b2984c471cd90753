#pragma once

#include <QMenu>

// The tray's menu. Its entries show their shortcuts in the desktop's words ("Super+Space",
// "Ctrl+Q"), where Qt's own text would call the Super key "Meta".
class TrayMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;

    // The text an entry is drawn with: its title, a tab, then its shortcut, if it has one.
    QString shownText(const QAction* action) const;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};
