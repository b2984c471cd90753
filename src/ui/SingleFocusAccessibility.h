#pragma once

// A screen reader hears one focused object at a time. Qt reports a container whose focus
// proxy holds the keyboard as focused too (QWidget::hasFocus follows the proxy), so the
// launcher's pages would be announced along with the control that has the keyboard.
// Installs the accessibility interface for plain containers that leaves "focused" to
// the proxy, and that reports a plain widget shown as a window with the window role.
// Call once, after the application object exists.
void installSingleFocusAccessibility();
