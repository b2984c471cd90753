#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// One release offered by the update feed.
struct AppcastItem {
    QString version;        // compared with the build number
    QString displayVersion; // shown to the user; the version when the feed gives none
    QString title;
    QString releaseNotes; // text or HTML from the item's description
    QUrl releaseNotesUrl;
    QUrl downloadUrl; // always http or https
};

namespace Appcast {

// Longer than any real version or short version string: a feed with one is damaged
// (each would be shown and compared at every showing of the panel).
constexpr qsizetype kMaxVersionLength = 100;

// The usable items of an RSS appcast. None when the document is not well-formed, an
// element that should hold text holds markup, or a version passes kMaxVersionLength.
// Items without a version or without an http(s) download link are left out.
std::optional<QList<AppcastItem>> parse(const QByteArray& xml);

} // namespace Appcast
