/*
 * Puts file URLs and text on the desktop clipboard. This works only when the running application
 * is a QGuiApplication; otherwise writes return false and clearing does nothing.
 */
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard* clipboard() {
    // qobject_cast yields null both with no application and with a plain QCoreApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

namespace Pasteboard {

QMimeData* fileUrlsMimeData(const QList<QUrl>& urls) {
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    QByteArray gnome = "copy";
    for (const QUrl& url : urls)
        gnome += '\n' + url.toEncoded();
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    return mime;
}

void clearContents() {
    if (QClipboard* c = clipboard())
        c->clear();
}

bool writeFileUrls(const QList<QUrl>& urls) {
    QClipboard* c = clipboard();
    // An empty list reports failure and leaves the clipboard untouched.
    if (!c || urls.isEmpty())
        return false;
    QMimeData* mime = fileUrlsMimeData(urls);
    QStringList lines;
    for (const QUrl& url : urls)
        lines << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    mime->setText(lines.join(u'\n'));
    // The clipboard takes ownership of the mime data.
    c->setMimeData(mime);
    return true;
}

bool writeText(const QString& text) {
    QClipboard* c = clipboard();
    if (!c)
        return false;
    c->setText(text);
    return true;
}

} // namespace Pasteboard
