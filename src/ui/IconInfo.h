#pragma once

#include "platform/ContentType.h"

#include <QColor>
#include <QString>
#include <optional>

// A file kind's symbol and the sRGB colour it is drawn in.
struct IconInfo {
    QString symbolName;
    QColor color;

    bool operator==(const IconInfo& other) const {
        return symbolName == other.symbolName && color == other.color;
    }

    static const IconInfo& folder();
    static const IconInfo& text();
    static const IconInfo& image();
    static const IconInfo& audio();
    static const IconInfo& video();
    static const IconInfo& application();
    static const IconInfo& data();
    static const IconInfo& pdf();
    static const IconInfo& archive();
    static const IconInfo& spreadsheet();
    static const IconInfo& presentation();
    static const IconInfo& richText();
    static const IconInfo& sourceCode();
    static const IconInfo& json();
    static const IconInfo& html();
    static const IconInfo& xml();
    static const IconInfo& font();
    static const IconInfo& threeD();
    static const IconInfo& database();
    static const IconInfo& officeSpreadsheet();
    static const IconInfo& officePresentation();
    static const IconInfo& email();
    static const IconInfo& ebook();
    static const IconInfo& document();
};

// The entry for a content type: exact types first, then the kinds it conforms to, the
// plain document entry when nothing matches or there is no type.
IconInfo iconInfoForContentType(const std::optional<ContentType>& type);
