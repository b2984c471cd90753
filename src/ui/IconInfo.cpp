/*
 * Defines the icon entries and picks one for a content type. Each entry is a function-local
 * static, built on its first call and returned by reference, so a caller may hold the reference
 * for the program's lifetime. iconInfoForContentType tries an exact-equality table in order, then
 * a conformance table, and falls back to the document entry. Both tables are statics built on the
 * first lookup.
 */
#include "ui/IconInfo.h"

#include <utility>
#include <vector>

namespace {

IconInfo make(const char* symbol, float red, float green, float blue) {
    return {QString::fromLatin1(symbol), QColor::fromRgbF(red, green, blue)};
}

// None when the content-type table has no such type: that test then never matches.
std::optional<ContentType> byIdentifier(const char* identifier) {
    // Looked up once, when the table holding it is first built; the result never changes after
    // that.
    return ContentType::fromIdentifier(QString::fromLatin1(identifier));
}
std::optional<ContentType> byExtension(const char* extension) {
    return ContentType::fromFilenameExtension(QString::fromLatin1(extension), ContentType::data());
}

using Rule = std::pair<std::optional<ContentType>, const IconInfo& (*)()>;

} // namespace

// Each use defines one accessor. For example, IconInfo::pdf() gives the "doc.fill.badge.plus"
// symbol in colour (1, 0.4, 0.4), with each component given as a 0–1 fraction.
#define ICON_ENTRY(name, symbol, r, g, b)                                                          \
    const IconInfo& IconInfo::name() {                                                             \
        static const IconInfo entry = make(symbol, r, g, b);                                       \
        return entry;                                                                              \
    }

// Several kinds share a symbol and differ only in colour, as sourceCode and xml do. IconInfo
// equality compares both fields, so such entries stay distinct.
ICON_ENTRY(folder, "folder.fill", 0.4f, 0.7f, 1.0f)
ICON_ENTRY(text, "doc.text.fill", 0.0f, 0.478f, 1.0f)
ICON_ENTRY(image, "photo.fill", 0.3f, 0.6f, 1.0f)
ICON_ENTRY(audio, "music.note", 1.0f, 0.4f, 0.4f)
ICON_ENTRY(video, "film.fill", 0.6f, 0.4f, 0.8f)
ICON_ENTRY(application, "app.square.fill", 0.4f, 0.8f, 0.4f)
ICON_ENTRY(data, "doc", 0.5f, 0.5f, 0.5f)
ICON_ENTRY(pdf, "doc.fill.badge.plus", 1.0f, 0.4f, 0.4f)
ICON_ENTRY(archive, "doc.zipper", 0.8f, 0.4f, 0.0f)
ICON_ENTRY(spreadsheet, "chart.bar.doc.horizontal", 0.0f, 0.6f, 0.0f)
ICON_ENTRY(presentation, "chart.bar.doc.horizontal.fill", 1.0f, 0.4f, 0.2f)
ICON_ENTRY(richText, "doc.richtext", 0.0f, 0.6f, 0.8f)
ICON_ENTRY(sourceCode, "chevron.left.forwardslash.chevron.right", 0.4f, 0.4f, 0.4f)
ICON_ENTRY(json, "curlybraces", 0.4f, 0.4f, 0.8f)
ICON_ENTRY(html, "globe", 0.8f, 0.4f, 0.0f)
ICON_ENTRY(xml, "chevron.left.forwardslash.chevron.right", 0.6f, 0.2f, 0.8f)
ICON_ENTRY(font, "textformat", 0.8f, 0.2f, 0.4f)
ICON_ENTRY(threeD, "cube.fill", 0.2f, 0.6f, 0.8f)
ICON_ENTRY(database, "cylinder.split.1x2", 0.4f, 0.2f, 0.8f)
ICON_ENTRY(officeSpreadsheet, "chart.bar.doc.horizontal.fill", 0.0f, 0.6f, 0.0f)
ICON_ENTRY(officePresentation, "chart.bar.doc.horizontal", 1.0f, 0.4f, 0.2f)
ICON_ENTRY(email, "envelope", 0.0f, 0.478f, 1.0f)
ICON_ENTRY(ebook, "book.fill", 1.0f, 0.7f, 0.2f)
ICON_ENTRY(document, "doc.fill", 0.6f, 0.6f, 0.6f)

#undef ICON_ENTRY

IconInfo iconInfoForContentType(const std::optional<ContentType>& type) {
    if (!type)
        return IconInfo::document();

    // Tested in order; the first equal type wins.
    static const std::vector<Rule> exact = {
        {ContentType::plainText(), &IconInfo::text},
        {ContentType::text(), &IconInfo::text},
        {ContentType::image(), &IconInfo::image},
        {byExtension("svg"), &IconInfo::image},
        {ContentType::audio(), &IconInfo::audio},
        {ContentType::movie(), &IconInfo::video},
        {ContentType::application(), &IconInfo::application},
        {ContentType::data(), &IconInfo::data},
        {ContentType::pdf(), &IconInfo::pdf},
        {ContentType::archive(), &IconInfo::archive},
        {ContentType::spreadsheet(), &IconInfo::spreadsheet},
        {ContentType::presentation(), &IconInfo::presentation},
        {ContentType::content(), &IconInfo::richText},
        {ContentType::sourceCode(), &IconInfo::sourceCode},
        {ContentType::json(), &IconInfo::json},
        {ContentType::html(), &IconInfo::html},
        {ContentType::xml(), &IconInfo::xml},
        {ContentType::font(), &IconInfo::font},
        {ContentType::threeDContent(), &IconInfo::threeD},
        {ContentType::database(), &IconInfo::database},
        {byIdentifier("com.microsoft.word.doc"), &IconInfo::richText},
        {byIdentifier("org.openxmlformats.wordprocessingml.document"), &IconInfo::richText},
        {byIdentifier("com.microsoft.excel.xls"), &IconInfo::officeSpreadsheet},
        {byIdentifier("org.openxmlformats.spreadsheetml.sheet"), &IconInfo::officeSpreadsheet},
        {byIdentifier("com.microsoft.powerpoint.ppt"), &IconInfo::officePresentation},
        {byIdentifier("org.openxmlformats.presentationml.presentation"),
         &IconInfo::officePresentation},
        {byIdentifier("org.matroska.mkv"), &IconInfo::video},
        {byExtension("mkv"), &IconInfo::video},
        {byIdentifier("org.idpf.epub-container"), &IconInfo::ebook},
        {byExtension("epub"), &IconInfo::ebook},
    };
    // A rule whose type could not be resolved stays empty and is skipped. This table runs first,
    // so a type equal to json gets the json entry even if it also conforms to text. Likewise, a
    // type equal to data gets the data entry, which the conformance table never offers.
    for (const auto& [candidate, entry] : exact) {
        if (candidate && *candidate == *type)
            return entry();
    }

    // Order decides here too: a type that conforms to both text and content gets the text entry,
    // because text comes first.
    static const std::vector<Rule> conforming = {
        {ContentType::text(), &IconInfo::text},
        {ContentType::image(), &IconInfo::image},
        {ContentType::audio(), &IconInfo::audio},
        {ContentType::movie(), &IconInfo::video},
        {ContentType::spreadsheet(), &IconInfo::spreadsheet},
        {ContentType::presentation(), &IconInfo::presentation},
        {ContentType::content(), &IconInfo::richText},
        {ContentType::emailMessage(), &IconInfo::email},
    };
    for (const auto& [candidate, entry] : conforming) {
        if (type->conforms(*candidate))
            return entry();
    }
    // A type that matched nothing ends here, including one that conforms only to data or
    // application.
    return IconInfo::document();
}
