#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The symbols the screens draw, by name ("folder.fill", "magnifyingglass", ...). Each
// name maps to a glyph of the bootstrap-icons set (or two drawn together), compiled into
// the program and tinted with the colour the caller gives. An unknown name is reported
// once on standard error and drawn as a question mark in a circle.
namespace Symbols {

bool contains(const QString& name);
// Every name the table knows.
QStringList names();

// The symbol drawn into a square of `size` device-independent pixels.
QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);

// An icon that draws the symbol sharp at any size; disabled states are drawn faded.
QIcon icon(const QString& name, const QColor& color);

} // namespace Symbols
