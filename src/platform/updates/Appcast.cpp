/*
 * Parses an RSS update feed with a streaming reader. parse requires an rss root, descends into
 * each channel and then each item, and skips every other element with its children. readItem fills
 * one AppcastItem from the item's child elements and its enclosure attributes. Links are kept only
 * when they are http or https with a host; any other link becomes an invalid QUrl. Any reader
 * error, or an overlong version, discards the whole feed rather than returning the items read so
 * far.
 */
#include "platform/updates/Appcast.h"

#include <QXmlStreamReader>

namespace Appcast {

namespace {

bool isWebUrl(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

QUrl webUrl(const QString& text) {
    // Trimming lets a link written on its own indented line inside the element parse, and
    // StrictMode rejects malformed text instead of repairing it.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return isWebUrl(url) ? url : QUrl();
}

// Reads one item; false when the reader hit an error inside it.
bool readItem(QXmlStreamReader& reader, AppcastItem& item) {
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString(); // the view dies with the next read
        if (name == QLatin1String("enclosure")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            // The enclosure's url replaces any link read earlier, while a later link element is
            // taken only when no download URL is set yet.
            if (const QUrl url = webUrl(attributes.value(QLatin1String("url")).toString());
                url.isValid())
                item.downloadUrl = url;
            for (const QXmlStreamAttribute& attribute : attributes) {
                // Attributes match on their local name, so a prefixed version attribute counts
                // too; they fill only empty fields, so a version element overrides them whatever
                // the order.
                if (attribute.name() == QLatin1String("version") && item.version.isEmpty())
                    item.version = attribute.value().toString().trimmed();
                else if (attribute.name() == QLatin1String("shortVersionString") &&
                         item.displayVersion.isEmpty())
                    item.displayVersion = attribute.value().toString().trimmed();
            }
            // Anything nested in the enclosure is ignored.
            reader.skipCurrentElement();
            continue;
        }
        // Markup inside a text element sets a reader error, which fails the whole feed.
        const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (reader.hasError())
            return false;
        if (name == QLatin1String("version"))
            item.version = text.trimmed();
        else if (name == QLatin1String("shortVersionString"))
            item.displayVersion = text.trimmed();
        else if (name == QLatin1String("title"))
            item.title = text.trimmed();
        else if (name == QLatin1String("description"))
            item.releaseNotes = text.trimmed();
        else if (name == QLatin1String("releaseNotesLink"))
            item.releaseNotesUrl = webUrl(text);
        else if (name == QLatin1String("link") && !item.downloadUrl.isValid())
            item.downloadUrl = webUrl(text);
    }
    // The loop also stops on an error, so this tells the item's end element apart from damage.
    return !reader.hasError();
}

} // namespace

std::optional<QList<AppcastItem>> parse(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    QList<AppcastItem> items;
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("rss"))
        return std::nullopt;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("channel")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("item")) {
                reader.skipCurrentElement();
                continue;
            }
            AppcastItem item;
            // One damaged item rejects the feed, not only that item.
            if (!readItem(reader, item) || item.version.size() > kMaxVersionLength ||
                item.displayVersion.size() > kMaxVersionLength)
                return std::nullopt;
            if (item.displayVersion.isEmpty())
                item.displayVersion = item.version;
            // Items without a version or a usable download link are dropped silently.
            if (!item.version.isEmpty() && item.downloadUrl.isValid())
                items.append(item);
        }
    }
    // Reading to the end also catches damage after the last item.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return std::nullopt;
    return items;
}

} // namespace Appcast
