#pragma once

#include <QString>
#include <QtGlobal>

// The X key symbol name of a keysym ("space", "Return", "F5", "k"), as desktops write
// it in their shortcut texts.
QString keysymName(quint32 keysym);
