#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The general pasteboard: the desktop clipboard. Writing needs a GUI application;
// without one every write reports failure.
namespace Pasteboard {

void clearContents();
// Files go out as a URI list, as the file managers' "copied files" and as plain text.
bool writeFileUrls(const QList<QUrl>& urls);
bool writeText(const QString& text);

} // namespace Pasteboard
