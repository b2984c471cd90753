/*
 * Maps the program's symbol names to SVG glyphs from the bundled bootstrap-icons resources and
 * renders them as tinted square images. A name is looked up in a table built once. An unknown name
 * falls back to a circled question mark and is written to standard error once per name. render
 * draws the first glyph, optionally composes a second one with it, then recolours every opaque
 * pixel. rendered puts a mutex-guarded cache keyed by name, pixel size and colour in front of
 * render, and both Symbols::pixmap and the icon engine go through it.
 */
#include "ui/Symbols.h"

#include <QCache>
#include <QHash>
#include <QIconEngine>
#include <QMutex>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <cstdio>

namespace {

// How a second glyph joins the first.
enum class Compose {
    None,
    Badge,  // smaller, at the lower right
    Inside, // smaller, centred inside the first (a circle)
    Across, // full size, over the first
};

// One table entry: file is the base name of an SVG under :/bootstrap-icons/, and second is the
// glyph combined with it as compose says.
struct Glyph {
    const char* file;
    const char* second = nullptr;
    Compose compose = Compose::None;
};

// The lambda runs on the first call only, since a function-local static is initialised once even
// when several threads call. The table is only read after that.
const QHash<QString, Glyph>& table() {
    static const QHash<QString, Glyph> glyphs = [] {
        QHash<QString, Glyph> t{
            {"magnifyingglass", {"search"}},
            {"magnifyingglass.circle", {"circle", "search", Compose::Inside}},
            {"sparkle.magnifyingglass", {"funnel"}},
            {"star.fill", {"star-fill"}},
            {"star.slash.fill", {"star-fill", "slash-lg", Compose::Across}},
            {"macwindow.and.cursorarrow", {"window", "cursor-fill", Compose::Badge}},
            {"macwindow.on.rectangle.rtl", {"window-stack"}},
            {"arrowshape.backward.fill", {"caret-left-fill"}},
            {"arrow.backward", {"arrow-left"}},
            {"xmark.circle", {"x-circle"}},
            {"xmark.circle.fill", {"x-circle-fill"}},
            {"checkmark.circle.fill", {"check-circle-fill"}},
            {"exclamationmark.triangle.fill", {"exclamation-triangle-fill"}},
            {"questionmark.circle", {"question-circle"}},
            {"info.circle", {"info-circle"}},
            {"doc.on.doc", {"files"}},
            {"doc", {"file-earmark"}},
            {"doc.fill", {"file-earmark-fill"}},
            {"doc.text.fill", {"file-earmark-text-fill"}},
            {"doc.richtext", {"file-earmark-richtext"}},
            {"doc.zipper", {"file-earmark-zip"}},
            {"doc.fill.badge.plus", {"file-earmark-pdf-fill"}},
            {"doc.text.magnifyingglass", {"eye"}},
            {"chart.bar.doc.horizontal", {"file-earmark-bar-graph"}},
            {"chart.bar.doc.horizontal.fill", {"file-earmark-bar-graph-fill"}},
            {"folder", {"folder"}},
            {"folder.fill", {"folder-fill"}},
            {"folder.badge.plus", {"folder-plus"}},
            {"photo.fill", {"image-fill"}},
            {"music.note", {"music-note"}},
            {"film.fill", {"film"}},
            {"app.square.fill", {"app"}},
            {"chevron.left.forwardslash.chevron.right", {"code-slash"}},
            {"curlybraces", {"braces"}},
            {"globe", {"globe"}},
            {"envelope", {"envelope"}},
            {"textformat", {"fonts"}},
            {"cube.fill", {"box-fill"}},
            {"cylinder.split.1x2", {"database"}},
            {"book.fill", {"book-fill"}},
            {"door.right.hand.open", {"door-open"}},
            {"ellipsis", {"three-dots"}},
            {"ellipsis.circle", {"circle", "three-dots", Compose::Inside}},
            {"gear", {"gear"}},
            {"gearshape", {"gear-wide"}},
            {"house", {"house"}},
            {"plus", {"plus-lg"}},
            {"minus", {"dash-lg"}},
            {"wand.and.stars", {"magic"}},
            {"square.and.arrow.down.fill", {"download"}},
        };
        static const char* const numbered[] = {
            "0-circle-fill", "1-circle-fill", "2-circle-fill", "3-circle-fill", "4-circle-fill",
            "5-circle-fill", "6-circle-fill", "7-circle-fill", "8-circle-fill", "9-circle-fill"};
        // Adds "0.circle.fill" to "9.circle.fill", so that "3.circle.fill" maps to numbered[3].
        for (int n = 0; n < 10; ++n)
            t.insert(QStringLiteral("%1.circle.fill").arg(n), {numbered[n]});
        return t;
    }();
    return glyphs;
}

constexpr Glyph kUnknown{"question-circle"};

// The mutex guards only the set of reported names, because the table is never written after it is
// built.
const Glyph& glyphFor(const QString& name) {
    const auto& glyphs = table();
    const auto it = glyphs.constFind(name);
    if (it != glyphs.constEnd())
        return *it;
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker locker(&mutex);
    if (!reported.contains(name)) {
        reported.insert(name);
        std::fprintf(stderr, "Unknown symbol name: %s\n", qPrintable(name));
    }
    return kUnknown;
}

void renderGlyph(QPainter& painter, const char* file, const QRectF& rect) {
    QSvgRenderer renderer(QStringLiteral(":/bootstrap-icons/%1.svg").arg(QLatin1String(file)));
    renderer.render(&painter, rect);
}

// The glyphs in black on transparent, then filled with `color` where they are opaque.
QImage render(const Glyph& glyph, const QSize& pixels, const QColor& color) {
    // A new QImage's pixels are uninitialised, so the image is cleared to transparent before any
    // glyph is drawn.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF full(QPointF(0, 0), QSizeF(pixels));
    renderGlyph(painter, glyph.file, full);
    switch (glyph.compose) {
    case Compose::None:
        break;
    case Compose::Badge: {
        const QRectF badge(full.width() * 0.45, full.height() * 0.45, full.width() * 0.55,
                           full.height() * 0.55);
        // Clear a margin around the badge so it reads apart from the glyph under it.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        // The cleared area reaches 4% of the side further up and left than the badge, 1.28 pixels
        // at 32. Its right and bottom edges stay at the image border.
        painter.fillRect(badge.adjusted(-full.width() * 0.04, -full.height() * 0.04, 0, 0),
                         Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        renderGlyph(painter, glyph.second, badge);
        break;
    }
    case Compose::Inside: {
        // A quarter of the side comes off every edge, leaving the middle half: at 32 pixels, the
        // square from 8 to 24.
        const qreal inset = full.width() * 0.25;
        renderGlyph(painter, glyph.second, full.adjusted(inset, inset, -inset, -inset));
        break;
    }
    case Compose::Across: {
        // Cut a gap along the second glyph first, so a slash reads across a filled glyph.
        const qreal gap = full.width() * 0.07;
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        for (const QPointF offset :
             {QPointF(-gap, 0), QPointF(gap, 0), QPointF(0, -gap), QPointF(0, gap)})
            renderGlyph(painter, glyph.second, full.translated(offset));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        renderGlyph(painter, glyph.second, full);
        break;
    }
    }
    // SourceIn keeps each pixel's alpha and replaces its colour. A pixel at half alpha becomes the
    // requested colour at half its alpha, and the black never shows.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(full, color);
    return image;
}

// Screens build their rows anew each time they come up, the panel's while the user waits
// for it; a glyph is read from its SVG once for each size and colour.
QImage rendered(const QString& name, int pixels, const QColor& color) {
    // Each entry costs its pixel count, so this budget holds, for example, 1024 images of 64 by
    // 64.
    constexpr int kCachedPixels = 4 * 1024 * 1024;
    static QMutex mutex;
    static QCache<QString, QImage> images(kCachedPixels);
    // For "folder" at 32 pixels the key is "folder/32/" followed by the colour's 64-bit RGBA in
    // hex, so each size and colour gets its own entry.
    const QString key = name + QLatin1Char('/') + QString::number(pixels) + QLatin1Char('/') +
                        QString::number(color.rgba64(), 16);
    {
        QMutexLocker locker(&mutex);
        if (const QImage* image = images.object(key))
            return *image;
    }
    // Rendering runs outside the lock so other lookups are not held up. Two threads missing the
    // same key both render, and the second insert replaces the first entry.
    const QImage image = render(glyphFor(name), QSize(pixels, pixels), color);
    QMutexLocker locker(&mutex);
    // The cache owns the new copy and may evict entries to stay within kCachedPixels. The local
    // image is returned either way.
    images.insert(key, new QImage(image), qMax(1, pixels * pixels));
    return image;
}

class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The symbol is square: the shorter side is used and the pixmap is centred, so a 40 by 20
        // rect gets a 20-pixel symbol 10 pixels in from the left.
        const int side = qMin(rect.width(), rect.height());
        const QPixmap pm = Symbols::pixmap(m_name, side, colorFor(mode), dpr);
        const QPoint origin =
            rect.topLeft() + QPoint((rect.width() - side) / 2, (rect.height() - side) / 2);
        painter->drawPixmap(origin, pm);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return Symbols::pixmap(m_name, qMin(size.width(), size.height()), colorFor(mode));
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("BrindlequaySymbol"); }

private:
    // Disabled mode keeps 35% of the colour's alpha, so an opaque colour becomes alpha 0.35. The
    // faded colour gets separate cache entries because the key includes the alpha.
    QColor colorFor(QIcon::Mode mode) const {
        if (mode != QIcon::Disabled)
            return m_color;
        QColor faded = m_color;
        faded.setAlphaF(m_color.alphaF() * 0.35f);
        return faded;
    }

    QString m_name;
    QColor m_color;
};

} // namespace

namespace Symbols {

bool contains(const QString& name) {
    return table().contains(name);
}

QStringList names() {
    return table().keys();
}

QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    // The size is rounded to device pixels, with a minimum of 1. Size 16 at ratio 1.5 gives 24
    // pixels, and size 0 still renders a 1-pixel image.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pm = QPixmap::fromImage(rendered(name, pixels, color));
    // With the ratio set, the 24 device pixels lay out as 16 device-independent ones.
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QIcon icon(const QString& name, const QColor& color) {
    glyphFor(name); // report an unknown name when the icon is made, not when first drawn
    return QIcon(new SymbolIconEngine(name, color));
}

} // namespace Symbols
