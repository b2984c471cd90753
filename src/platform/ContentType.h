#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// A uniform content type: a reverse-DNS identifier such as "public.plain-text", with the
// types it conforms to. Known types come from a fixed table; anything else the desktop's
// MIME database knows becomes a dynamic type ("dyn.mime.<type>" or "dyn.ext.<suffix>")
// that conforms to the table's types its MIME ancestry leads to, and at least to data.
// Values are cheap to copy and safe to use from any thread.
class ContentType {
public:
    struct Node;

    // The type with this identifier; none when no type has it.
    static std::optional<ContentType> fromIdentifier(const QString& identifier);
    // The type for a file-name extension (without the dot) conforming to `base`; none for
    // an empty extension or when the extension's type does not conform to `base`.
    static std::optional<ContentType> fromFilenameExtension(const QString& extension,
                                                            const ContentType& base);
    static std::optional<ContentType> fromFilenameExtension(const QString& extension);
    // The type for a MIME type conforming to `base`; none for text that is no MIME type.
    static std::optional<ContentType> fromMimeType(const QString& mimeType,
                                                   const ContentType& base);
    static std::optional<ContentType> fromMimeType(const QString& mimeType);
    // The type the desktop's MIME database gives a file by its name alone (no disk
    // access): glob patterns such as "*.tar.gz" or "Makefile"; none when none matches.
    static std::optional<ContentType> forFileName(const QString& fileName);

    static ContentType item();
    static ContentType content();
    static ContentType data();
    static ContentType directory();
    static ContentType folder();
    static ContentType package();
    static ContentType applicationBundle();
    static ContentType text();
    static ContentType plainText();
    static ContentType sourceCode();
    static ContentType json();
    static ContentType html();
    static ContentType xml();
    static ContentType image();
    static ContentType svg();
    static ContentType audio();
    static ContentType movie();
    static ContentType application();
    static ContentType pdf();
    static ContentType archive();
    static ContentType spreadsheet();
    static ContentType presentation();
    static ContentType font();
    static ContentType threeDContent();
    static ContentType database();
    static ContentType emailMessage();

    QString identifier() const;
    QString description() const;
    QString preferredMimeType() const;
    bool isDynamic() const;
    // True when this type is `other` or descends from it.
    bool conforms(const ContentType& other) const;
    // This type's identifier followed by those of every type it conforms to.
    QStringList tree() const;

    bool operator==(const ContentType& other) const { return identifier() == other.identifier(); }

private:
    explicit ContentType(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    static ContentType known(const char* identifier);
    std::shared_ptr<const Node> m_node;
};

inline size_t qHash(const ContentType& type, size_t seed = 0) {
    return qHash(type.identifier(), seed);
}
