#pragma once

#include <QWidget>
#include <functional>

// The program's settings window as a scene: the application declares how to make it,
// once, and anyone can open it, as the desktop's own "open settings" action would.
// The window is made on first opening and kept, so it opens again as it was left.
namespace SettingsScene {

void declare(std::function<QWidget*()> makeWindow);
// Shows the window (made on first use), raises it and gives it the keyboard.
void open();
// The window, when it has been made.
QWidget* window();

} // namespace SettingsScene
