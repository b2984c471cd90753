#pragma once

class LauncherView;

// Puts the screens of the actions layer into the launcher's root view: the home screen,
// the action bar, and the actions palette with its selected-file footer. They share the
// root view's model and focus state, and one selected home row.
void installActionScreens(LauncherView& root);
