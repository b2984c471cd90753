#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The general pasteboard: the desktop clipboard. Writing needs a GUI application;
// without one every write reports failure.
class QMimeData;

namespace Pasteboard {

// Files as the desktop passes them around: a URI list, then the file managers' "copied
// files" form. The caller owns the result and adds a text form of its own.
QMimeData* fileUrlsMimeData(const QList<QUrl>& urls);

void clearContents();
// Files go out as a URI list, as the file managers' "copied files" and as plain text.
bool writeFileUrls(const QList<QUrl>& urls);
bool writeText(const QString& text);

} // namespace Pasteboard
