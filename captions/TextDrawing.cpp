#include "captions/TextDrawing.h"

#include "captions/Blur.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <memory>
#include <vector>

namespace captions {

namespace {

// QTextLayout keeps widths in 26.6 fixed point, which overflows near 3.3e7.
constexpr qreal kUnlimitedWidth = 1.0e6;

qreal layoutWidth(qreal maxWidth)
{
    if (!std::isfinite(maxWidth) || maxWidth > kUnlimitedWidth)
        return kUnlimitedWidth;
    return std::max<qreal>(maxWidth, 0);
}

// Paragraphs: every kind of hard line break starts one.
QStringList paragraphsOf(const QString& text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QChar('\r'), QChar('\n'));
    normalized.replace(QChar::LineSeparator, QChar('\n'));
    normalized.replace(QChar::ParagraphSeparator, QChar('\n'));
    return normalized.split(QChar('\n'));
}

// Text the quick engine can lay out glyph by glyph: every character a
// left-to-right letter, digit, punctuation or space of a script without
// shaping, outside the surrogate range, with no combining marks, and present
// in the font itself.
// The characters' part of isSimpleText, which does not depend on the font.
bool hasSimpleCharacters(const QString& text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 && u != '\t')
            return false;
        if (c.isSurrogate() || c.isMark() || u == 0x00AD || (u >= 0x2000 && u <= 0x206F && u != 0x2013 &&
                                                           u != 0x2014 && u != 0x2018 && u != 0x2019 &&
                                                           u != 0x201C && u != 0x201D && u != 0x2026))
            return false;
        switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
            break;
        default:
            return false;
        }
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO ||
            d == QChar::DirRLI || d == QChar::DirAN)
            return false;
    }
    return true;
}

bool isSimpleText(const QString& text, const QRawFont& raw)
{
    // A fit measures the same text at one size after another: the answer for
    // its characters is kept for the last text asked about.
    static QString lastText;
    static bool lastSimple = false;
    if (lastText.isNull() || text != lastText) {
        lastSimple = hasSimpleCharacters(text);
        lastText = text;
    }
    if (!lastSimple)
        return false;
    if (!raw.isValid())
        return false;
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    for (int i = 0; i < glyphs.size(); ++i)
        if (glyphs[i] == 0 && text[i] != QChar(' '))
            return false;
    return true;
}

// One laid-out line: in the quick engine a range of a paragraph with its
// glyph advances; in the shaping engine a QTextLine of the paragraph's layout.
struct Line
{
    int paragraph = 0;
    int start = 0;
    int length = 0;
    qreal width = 0; // without the spaces that end it
    qreal ascent = 0;
    qreal height = 0;
};

struct Layout
{
    QSizeF size;
    qreal width = 0; // the width lines are centred in
    bool simple = false;
    QFont font;
    QRawFont raw;                                        // quick engine: metrics and advances
    std::vector<QList<quint32>> glyphs;                  // quick engine, per paragraph
    std::vector<QList<QPointF>> advances;                // quick engine, per paragraph
    std::vector<std::unique_ptr<QTextLayout>> shaped;    // shaping engine, per paragraph
    std::vector<Line> lines;
    // Built on first draw: the glyph outlines, lines centred in `width`,
    // block top-left at (0, 0), and the glyphs that have no outline (bitmap
    // glyphs), drawn as they are.
    bool outlineBuilt = false;
    QPainterPath outline;
    std::vector<QGlyphRun> bitmapRuns;
};

// Where laying out may stop: once the lines so far are at least `limit` high
// or wide, more lines cannot make the text fit into less.
struct Limit
{
    QSizeF limit{qInf(), qInf()};
    qreal height = 0; // of the lines so far
    qreal width = 0;  // of the widest line so far
    bool reached = false;
    bool add(const Line& line)
    {
        height += line.height;
        width = std::max(width, line.width);
        reached = reached || height >= limit.height() || width >= limit.width();
        return reached;
    }
};

// The line break opportunities of a paragraph (ending with its end), kept for
// the last paragraphs asked about: a fit lays out the same text at one size
// after another, and the opportunities do not depend on the size.
const std::vector<int>& lineBreaksOf(const QString& para)
{
    static std::list<std::pair<QString, std::vector<int>>> cache;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first == para) {
            cache.splice(cache.begin(), cache, it);
            return cache.front().second;
        }
    }
    std::vector<int> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, para);
    for (int b = finder.toNextBoundary(); b > 0; b = finder.toNextBoundary())
        breaks.push_back(b);
    if (breaks.empty() || breaks.back() != para.size())
        breaks.push_back(int(para.size()));
    cache.emplace_front(para, std::move(breaks));
    if (cache.size() > 16)
        cache.pop_back();
    return cache.front().second;
}

// The quick engine: glyphs from the font's character map, kerned advances,
// line breaks at the Unicode line break opportunities and inside a word that
// is wider than the line. Stops early once `limit` is reached (the layout is
// then incomplete).
void layoutSimple(Layout& layout, const QStringList& paragraphs, qreal width, Limit& limit)
{
    const qreal ascent = layout.raw.ascent();
    const qreal lineHeight = ascent + layout.raw.descent() + std::max<qreal>(0, layout.raw.leading());
    for (int p = 0; p < paragraphs.size(); ++p) {
        const QString& para = paragraphs[p];
        QList<quint32> glyphs = layout.raw.glyphIndexesForString(para);
        QList<QPointF> advances = layout.raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
        auto addLine = [&](int start, int end, qreal w) {
            layout.lines.push_back({p, start, end - start, w, ascent, lineHeight});
            return limit.add(layout.lines.back());
        };
        if (para.isEmpty()) {
            if (addLine(0, 0, 0))
                return;
        } else {
            // Break opportunities: a segment runs from one to the next and ends
            // with the spaces that hang at a line's end.
            const std::vector<int>& breaks = lineBreaksOf(para);
            int lineStart = 0;
            qreal lineAdvance = 0; // all of the line so far, spaces included
            qreal lineInk = 0;     // without its trailing spaces
            int segStart = 0;
            for (int b : breaks) {
                int contentEnd = b;
                while (contentEnd > segStart && para[contentEnd - 1].isSpace())
                    --contentEnd;
                qreal content = 0;
                for (int i = segStart; i < contentEnd; ++i)
                    content += advances[i].x();
                qreal total = content;
                for (int i = contentEnd; i < b; ++i)
                    total += advances[i].x();
                if (lineStart < segStart && lineAdvance + content > width) {
                    if (addLine(lineStart, segStart, lineInk))
                        return;
                    lineStart = segStart;
                    lineAdvance = 0;
                    lineInk = 0;
                }
                if (lineStart == segStart && content > width) {
                    // A word wider than the line breaks anywhere, at least one
                    // character a line.
                    qreal x = 0;
                    int start = segStart;
                    for (int i = segStart; i < contentEnd; ++i) {
                        const qreal a = advances[i].x();
                        if (i > start && x + a > width) {
                            if (addLine(start, i, x))
                                return;
                            start = i;
                            x = 0;
                        }
                        x += a;
                    }
                    lineStart = start;
                    lineInk = x;
                    lineAdvance = x;
                    for (int i = contentEnd; i < b; ++i)
                        lineAdvance += advances[i].x();
                } else {
                    if (content > 0 || contentEnd > segStart)
                        lineInk = lineAdvance + content;
                    lineAdvance += total;
                }
                segStart = b;
            }
            if (addLine(lineStart, int(para.size()), lineInk))
                return;
        }
        layout.glyphs.push_back(std::move(glyphs));
        layout.advances.push_back(std::move(advances));
    }
}

// A paragraph this long is tried in parts first when laying out may stop at a
// limit: QTextLayout analyses and shapes all of its text before the first line,
// however few lines the limit lets through.
constexpr int kPrefixStart = 512;

// The size a face's raw font is resolved at before it is scaled.
constexpr int kFaceSize = 64;

QTextOption shapedOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignHCenter);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    return option;
}

// Whether the first lines of paragraph p reach the limit, found from a part of
// it: the paragraph up to a line break opportunity laid out alone. Its lines
// but the last two are the whole paragraph's first lines (lines break
// greedily, and what differs at the cut, the break opportunities and shaping
// next to it and the last line's end, stays within those two). When those
// lines reach the limit, they are added to the layout and the limit; else
// nothing changes.
bool partReachesLimit(Layout& layout, const QString& para, int p, const QFont& font, qreal width, Limit& limit)
{
    const std::vector<int>& breaks = lineBreaksOf(para);
    for (int wanted = kPrefixStart; wanted < para.size(); wanted *= 4) {
        const auto cut = std::lower_bound(breaks.begin(), breaks.end(), wanted);
        if (cut == breaks.end() || *cut >= para.size())
            return false;
        QTextLayout part(para.left(*cut), font);
        part.setTextOption(shapedOption());
        part.beginLayout();
        std::vector<Line> lines;
        for (QTextLine line = part.createLine(); line.isValid(); line = part.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            lines.push_back({p, line.textStart(), line.textLength(), line.naturalTextWidth(), line.ascent(),
                             line.height()});
        }
        part.endLayout();
        Limit trial = limit;
        for (size_t i = 0; i + 2 < lines.size(); ++i) {
            if (trial.add(lines[i])) {
                layout.lines.insert(layout.lines.end(), lines.begin(), lines.begin() + qsizetype(i) + 1);
                limit = trial;
                return true;
            }
        }
    }
    return false;
}

// The shaping engine: QTextLayout, for scripts that need shaping, right-to-left
// text, combining marks, and characters the font lacks. Stops early once
// `limit` is reached (the layout is then incomplete).
void layoutShaped(Layout& layout, const QStringList& paragraphs, const QFont& font, qreal width, Limit& limit)
{
    const QTextOption option = shapedOption();
    const bool limited = std::isfinite(limit.limit.width()) || std::isfinite(limit.limit.height());
    qreal y = 0;
    for (int p = 0; p < paragraphs.size(); ++p) {
        if (limited && paragraphs[p].size() > 2 * kPrefixStart &&
            partReachesLimit(layout, paragraphs[p], p, font, width, limit))
            return;
        auto tl = std::make_unique<QTextLayout>(paragraphs[p], font);
        tl->setTextOption(option);
        tl->setCacheEnabled(true);
        tl->beginLayout();
        for (QTextLine line = tl->createLine(); line.isValid(); line = tl->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            layout.lines.push_back({p, line.textStart(), line.textLength(), line.naturalTextWidth(), line.ascent(),
                                    line.height()});
            y += line.height();
            if (limit.add(layout.lines.back()))
                break;
        }
        tl->endLayout();
        if (limit.reached)
            return;
        layout.shaped.push_back(std::move(tl));
    }
}

// The font resolved as it is, by font: what glyphs are drawn from.
QRawFont exactRawFont(const QFont& font)
{
    static QHash<QString, QRawFont> cache;
    const QString key = font.key();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 128)
        cache.clear();
    QRawFont raw = QRawFont::fromFont(font);
    cache.insert(key, raw);
    return raw;
}

// The font for laying out: metrics, character map and advances. A fit
// measures one face at one whole size after another, and resolving each size
// afresh has Qt match the font in fontconfig and open an engine every time;
// one raw font per face, scaled, has the same metrics and advances (a raw
// font carries no letter or word spacing either way). Its outlines may not be
// the same (a synthesised bold is emboldened by size), so glyphs are drawn
// from exactRawFont. Fonts with a fractional (point) size are resolved as
// they are.
QRawFont layoutRawFont(const QFont& font)
{
    const int pixels = font.pixelSize();
    if (pixels <= 0)
        return exactRawFont(font);
    // Scaling makes a font engine too: the sizes made are kept.
    static QHash<QString, QRawFont> sized;
    const QString sizedKey = font.key();
    auto found = sized.constFind(sizedKey);
    if (found != sized.constEnd())
        return *found;
    if (sized.size() > 256)
        sized.clear();
    static QHash<QString, QRawFont> faces;
    QFont face = font;
    face.setPixelSize(kFaceSize);
    const QString key = face.key();
    auto it = faces.find(key);
    if (it == faces.end()) {
        if (faces.size() > 128)
            faces.clear();
        it = faces.insert(key, QRawFont::fromFont(face));
    }
    QRawFont raw = *it;
    if (raw.isValid())
        raw.setPixelSize(pixels);
    sized.insert(sizedKey, raw);
    return raw;
}

// Glyph outlines by font and glyph.
QPainterPath glyphPath(const QRawFont& raw, const QString& fontKey, quint32 glyph)
{
    static QHash<QString, QHash<quint32, QPainterPath>> cache;
    if (cache.size() > 64)
        cache.clear();
    QHash<quint32, QPainterPath>& paths = cache[fontKey];
    auto it = paths.constFind(glyph);
    if (it != paths.constEnd())
        return *it;
    QPainterPath path = raw.pathForGlyph(glyph);
    paths.insert(glyph, path);
    return path;
}

QString rawFontKey(const QRawFont& raw)
{
    return raw.familyName() + QChar('/') + raw.styleName() + QChar('/') + QString::number(raw.pixelSize(), 'g', 10) +
           QChar('/') + QString::number(int(raw.weight()));
}

void buildOutline(Layout& layout)
{
    if (layout.outlineBuilt)
        return;
    layout.outlineBuilt = true;
    QPainterPath path;
    auto addGlyphs = [&](const QRawFont& raw, const QList<quint32>& glyphs, const QList<QPointF>& positions,
                         const QGlyphRun* run) {
        const QString key = rawFontKey(raw);
        bool missingOutline = false;
        for (int i = 0; i < glyphs.size(); ++i) {
            QPainterPath g = glyphPath(raw, key, glyphs[i]);
            if (g.isEmpty()) {
                if (run && !raw.boundingRect(glyphs[i]).isEmpty())
                    missingOutline = true;
                continue;
            }
            g.translate(positions[i]);
            path.addPath(g);
        }
        if (missingOutline)
            layout.bitmapRuns.push_back(*run);
    };
    if (layout.simple) {
        const QRawFont outlines = exactRawFont(layout.font);
        qreal y = 0;
        for (const Line& line : layout.lines) {
            const QList<quint32>& glyphs = layout.glyphs[size_t(line.paragraph)];
            const QList<QPointF>& advances = layout.advances[size_t(line.paragraph)];
            QList<quint32> lineGlyphs;
            QList<QPointF> positions;
            lineGlyphs.reserve(line.length);
            positions.reserve(line.length);
            qreal x = (layout.width - line.width) / 2;
            for (int i = line.start; i < line.start + line.length; ++i) {
                lineGlyphs.push_back(glyphs[i]);
                positions.push_back(QPointF(x, y + line.ascent));
                x += advances[i].x();
            }
            addGlyphs(outlines, lineGlyphs, positions, nullptr);
            y += line.height;
        }
    } else {
        for (const auto& tl : layout.shaped) {
            const QList<QGlyphRun> runs = tl->glyphRuns();
            for (const QGlyphRun& run : runs)
                addGlyphs(run.rawFont(), run.glyphIndexes(), run.positions(), &run);
        }
    }
    // Overlapping glyphs and contours must not punch holes into each other.
    path.setFillRule(Qt::WindingFill);
    layout.outline = path;
}

struct CacheKey
{
    QString text;
    QString font;
    qint64 width; // in 1/64 points
    bool operator==(const CacheKey& o) const { return width == o.width && font == o.font && text == o.text; }
};

// The most recent layouts, newest first.
std::list<std::pair<CacheKey, std::shared_ptr<Layout>>>& layoutCache()
{
    static std::list<std::pair<CacheKey, std::shared_ptr<Layout>>> cache;
    return cache;
}

constexpr size_t kCacheSize = 24;

// The layout of the text within maxWidth, from the cache or made and cached.
// With a limit, laying out stops once the lines are at least that high or
// wide: then the result is null and `reached` holds the size of the lines so
// far; such a partial layout is not cached.
std::shared_ptr<Layout> layoutFor(const QString& text, const QFont& font, qreal maxWidth, Limit* limit = nullptr)
{
    const qreal width = layoutWidth(maxWidth);
    CacheKey key{text, font.key(), qint64(std::llround(width * 64))};
    auto& cache = layoutCache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first == key) {
            cache.splice(cache.begin(), cache, it);
            return cache.front().second;
        }
    }
    Limit unlimited;
    Limit& bound = limit ? *limit : unlimited;
    auto layout = std::make_shared<Layout>();
    layout->width = width;
    if (!text.isEmpty()) {
        const QStringList paragraphs = paragraphsOf(text);
        layout->font = font;
        layout->raw = layoutRawFont(font);
        layout->simple = isSimpleText(text, layout->raw);
        if (layout->simple)
            layoutSimple(*layout, paragraphs, width, bound);
        else
            layoutShaped(*layout, paragraphs, font, width, bound);
        if (bound.reached)
            return nullptr;
        qreal w = 0;
        qreal h = 0;
        for (const Line& line : layout->lines) {
            w = std::max(w, line.width);
            h += line.height;
        }
        layout->size = QSizeF(w, h);
    }
    cache.emplace_front(std::move(key), layout);
    if (cache.size() > kCacheSize)
        cache.pop_back();
    return layout;
}

// The size of the text, or of its lines up to where they reach limit.
QSizeF sizeUpTo(const QString& text, const QFont& font, qreal maxWidth, const QSizeF& limit)
{
    Limit bound;
    bound.limit = limit;
    const std::shared_ptr<Layout> layout = layoutFor(text, font, maxWidth, &bound);
    return layout ? layout->size : QSizeF(bound.width, bound.height);
}

// --- Rendering ----------------------------------------------------------------------

// What is painted for a string: the glyph outlines filled and/or stroked.
struct Ink
{
    QPainterPath glyphs;       // in the painter's coordinates
    QColor fill;               // invalid or transparent: no fill
    QColor stroke;             // invalid or transparent: no stroke
    qreal strokeWidth = 0;     // points
    std::vector<QGlyphRun> bitmapRuns; // drawn as they are, positioned
    QPointF origin;                     // where the block starts (glyphs are the layout's outline moved there)
    std::shared_ptr<Layout> layout;     // whose outline the glyphs are

    bool hasFill() const { return fill.isValid() && fill.alpha() > 0; }
    bool hasStroke() const { return stroke.isValid() && stroke.alpha() > 0 && strokeWidth > 0; }
    // A stroke under a fill is drawn twice as wide, so its outer half shows in
    // full and the fill keeps its shape; without a fill the stroke is centred
    // on the outline (hollow text).
    qreal strokeDrawnWidth() const { return hasFill() ? 2 * strokeWidth : strokeWidth; }
    QRectF bounds() const
    {
        QRectF r = glyphs.boundingRect();
        if (hasStroke())
            r.adjust(-strokeDrawnWidth(), -strokeDrawnWidth(), strokeDrawnWidth(), strokeDrawnWidth());
        for (const QGlyphRun& run : bitmapRuns)
            r |= run.boundingRect().translated(origin);
        return r;
    }
};

// Draws the ink with the painter: the stroke, then the fill over it (solid:
// both in that colour).
void paintInkDirect(QPainter* painter, const Ink& ink, const QColor* solid = nullptr)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (ink.hasStroke()) {
        QPen pen(solid ? *solid : ink.stroke, ink.strokeDrawnWidth(), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter->strokePath(ink.glyphs, pen);
    }
    if (ink.hasFill()) {
        painter->fillPath(ink.glyphs, solid ? *solid : ink.fill);
        for (const QGlyphRun& run : ink.bitmapRuns)
            painter->drawGlyphRun(ink.origin, run);
    }
    painter->restore();
}

// --- Coverage ------------------------------------------------------------------------
// The glyph outlines of a layout rasterised once, as 8-bit coverage in device
// pixels, filled or stroked at a width: a label's shadow, outline, text and
// mask images are all drawn from the same outline at the same place, so they
// share one rasterisation of each instead of filling and stroking it anew for
// every image (stroking glyph outlines is the slowest part of drawing text).
// The coverage is what the painter's rasteriser gives for the path, so
// compositing a colour through it (blendCoverage) sets the same pixels as
// filling or stroking the path with that colour.

struct Coverage
{
    QRect pixels; // device pixels the coverage image spans
    QImage alpha; // Format_Alpha8 of pixels' size; null when the ink is empty
};

struct CoverageKey
{
    const Layout* layout = nullptr;
    QPointF origin;
    std::array<qreal, 6> device{};
    qreal strokeWidth = 0; // drawn width; 0: the fill
    bool operator==(const CoverageKey& o) const
    {
        return layout == o.layout && origin == o.origin && device == o.device && strokeWidth == o.strokeWidth;
    }
};

struct CoverageEntry
{
    CoverageKey key;
    std::shared_ptr<Layout> layout; // keeps the key's layout alive, so its address is not reused
    std::shared_ptr<const Coverage> coverage;
};

// A label's state needs the fill and up to two stroke widths, at one or two
// device transforms (an image and the window).
constexpr size_t kCoverageCacheSize = 12;

bool g_coverageOn = true;

std::list<CoverageEntry>& coverageCache()
{
    static std::list<CoverageEntry> cache;
    return cache;
}

std::array<qreal, 6> deviceKey(const QTransform& t)
{
    return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
}

// The ink's outline filled (strokeWidth 0) or stroked with a flat-capped,
// mitred pen of strokeWidth points, as coverage through the device transform.
std::shared_ptr<const Coverage> coverageOf(const Ink& ink, const QTransform& device, qreal strokeWidth)
{
    CoverageKey key{ink.layout.get(), ink.origin, deviceKey(device), strokeWidth};
    auto& cache = coverageCache();
    if (ink.layout) {
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (it->key == key) {
                cache.splice(cache.begin(), cache, it);
                return cache.front().coverage;
            }
        }
    }
    auto coverage = std::make_shared<Coverage>();
    QRectF local = ink.glyphs.boundingRect();
    if (!local.isEmpty()) {
        local.adjust(-strokeWidth, -strokeWidth, strokeWidth, strokeWidth);
        coverage->pixels = device.mapRect(local).toAlignedRect().adjusted(-2, -2, 2, 2);
        // The same pixel grid as the device's, moved by whole pixels, so the
        // rasteriser gives each pixel the coverage it gives it there.
        QImage shape(coverage->pixels.size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter sp(&shape);
            sp.setRenderHint(QPainter::Antialiasing, true);
            sp.setTransform(device * QTransform::fromTranslate(-coverage->pixels.left(), -coverage->pixels.top()));
            if (strokeWidth > 0)
                sp.strokePath(ink.glyphs, QPen(Qt::black, strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            else
                sp.fillPath(ink.glyphs, Qt::black);
        }
        // The alpha channel, taken here: converting through QImage would hand
        // the rows to worker threads, which costs more than the copy.
        coverage->alpha = QImage(shape.size(), QImage::Format_Alpha8);
        for (int y = 0, w = shape.width(); y < shape.height(); ++y) {
            const QRgb* from = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
            uchar* to = coverage->alpha.scanLine(y);
            for (int x = 0; x < w; ++x)
                to[x] = uchar(qAlpha(from[x]));
        }
    }
    if (ink.layout) {
        cache.push_front({key, ink.layout, coverage});
        if (cache.size() > kCoverageCacheSize)
            cache.pop_back();
    }
    return coverage;
}

// x × a / 255 on each byte of x, rounded as the painter's blending rounds.
inline uint byteMul(uint x, uint a)
{
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return uint(t) | uint(t >> 24);
}

// A premultiplied pixel laid over another, as the painter's source-over lays it.
inline QRgb sourceOver(QRgb source, QRgb below)
{
    return source + byteMul(below, 255 - qAlpha(source));
}

// The premultiplied colour laid over target through the coverage, as the
// painter lays a solid fill over it: c = colour × coverage, then c over what
// is there.
void blendCoverage(QImage& target, const Coverage& coverage, QRgb premultiplied)
{
    if (coverage.alpha.isNull())
        return;
    const QRect r = coverage.pixels & target.rect();
    const bool opaque = qAlpha(premultiplied) == 255;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* m = coverage.alpha.constScanLine(y - coverage.pixels.top()) + (r.left() - coverage.pixels.left());
        QRgb* d = reinterpret_cast<QRgb*>(target.scanLine(y)) + r.left();
        for (int x = 0; x < r.width(); ++x) {
            const uint a = m[x];
            if (a == 0)
                continue;
            if (a == 255 && opaque) {
                d[x] = premultiplied;
            } else {
                d[x] = sourceOver(byteMul(premultiplied, a), d[x]);
            }
        }
    }
}

// The image the painter draws into, when the ink can be composited into its
// pixels directly: an unshared premultiplied image, drawn into with plain
// source-over at full opacity and no clip.
QImage* directTarget(QPainter* painter, const Ink& ink)
{
    QPaintDevice* device = painter->device();
    if (!g_coverageOn || !device || device->devType() != QInternal::Image || !ink.bitmapRuns.empty() || !ink.layout)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied || !image->isDetached() || painter->hasClipping() ||
        painter->opacity() != 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    return image;
}

QRgb premultipliedOf(const QColor& colour)
{
    return qPremultiply(colour.rgba());
}

// Draws the ink: the stroke, then the fill over it (solid: both in that
// colour), through the cached coverage where the painter allows it.
void paintInk(QPainter* painter, const Ink& ink, const QColor* solid = nullptr)
{
    QImage* target = directTarget(painter, ink);
    if (!target) {
        paintInkDirect(painter, ink, solid);
        return;
    }
    const QTransform device = painter->deviceTransform();
    if (ink.hasStroke())
        blendCoverage(*target, *coverageOf(ink, device, ink.strokeDrawnWidth()),
                      premultipliedOf(solid ? *solid : ink.stroke));
    if (ink.hasFill())
        blendCoverage(*target, *coverageOf(ink, device, 0), premultipliedOf(solid ? *solid : ink.fill));
}

// The alpha of the ink painted in opaque black, over the device pixels of
// `pixels`: the stroke's coverage, then the fill's laid over it.
QImage inkAlpha(const Ink& ink, const QTransform& device, const QRect& pixels)
{
    QImage alpha(pixels.size(), QImage::Format_Alpha8);
    alpha.fill(0);
    bool empty = true; // nothing laid yet: the first coverage is copied as it is
    auto lay = [&](const Coverage& c) {
        if (c.alpha.isNull())
            return;
        const QRect r = c.pixels & pixels;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const uchar* m = c.alpha.constScanLine(y - c.pixels.top()) + (r.left() - c.pixels.left());
            uchar* d = alpha.scanLine(y - pixels.top()) + (r.left() - pixels.left());
            if (empty) {
                std::copy_n(m, r.width(), d);
                continue;
            }
            for (int x = 0; x < r.width(); ++x) {
                const uint a = m[x];
                if (a != 0)
                    d[x] = uchar(a + ((byteMul(d[x], 255 - a)) & 0xff));
            }
        }
    };
    if (ink.hasStroke()) {
        lay(*coverageOf(ink, device, ink.strokeDrawnWidth()));
        empty = false;
    }
    if (ink.hasFill())
        lay(*coverageOf(ink, device, 0));
    return alpha;
}

// The ink's shape as `colour`, moved by offset (points, in the painter's
// coordinates) and blurred by blur (points; the blur is a Gaussian of standard
// deviation blur / 2). Rendered at the device's resolution and drawn under
// whatever is painted next.
void paintShadow(QPainter* painter, const Ink& ink, const QColor& colour, const QSizeF& offset, qreal blur)
{
    if (!colour.isValid() || colour.alpha() == 0)
        return;
    const QRectF local = ink.bounds();
    if (local.isEmpty())
        return;
    const QTransform device = painter->deviceTransform();
    const qreal scale = std::sqrt(std::abs(device.determinant()));
    if (scale <= 0)
        return;
    const qreal sigma = std::max<qreal>(0, blur) / 2 * scale;
    const int margin = int(std::ceil(3 * sigma)) + 2;
    // The offset turns and scales with the painter, as the text does.
    const QPointF shift = device.map(QPointF(offset.width(), offset.height())) - device.map(QPointF(0, 0));
    QRect pixels = device.mapRect(local).toAlignedRect().adjusted(-margin, -margin, margin, margin);
    // Keep to the part of the device the shadow can reach.
    const QPaintDevice* target = painter->device();
    const qreal dpr = target ? target->devicePixelRatioF() : 1.0;
    if (target) {
        const QRect reach = QRect(0, 0, int(std::ceil(target->width() * dpr)), int(std::ceil(target->height() * dpr)))
                                .translated(-shift.toPoint())
                                .adjusted(-margin, -margin, margin, margin);
        pixels &= reach;
    }
    if (pixels.isEmpty())
        return;

    QImage mask;
    if (g_coverageOn && ink.bitmapRuns.empty() && ink.layout) {
        mask = inkAlpha(ink, device, pixels);
    } else {
        QImage shape(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter sp(&shape);
            sp.setTransform(device * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
            const QColor opaque = Qt::black;
            paintInkDirect(&sp, ink, &opaque);
        }
        mask = shape.convertToFormat(QImage::Format_Alpha8);
    }
    blurAlphaMask(mask, sigma);

    // Tint: the shadow colour at the mask's coverage.
    const QRgb c = colour.rgba();
    const int ca = qAlpha(c);
    // The tinted pixel for each coverage value.
    std::array<QRgb, 256> tint;
    for (int m = 0; m < 256; ++m)
        tint[size_t(m)] = qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), (m * ca + 127) / 255));
    const int w = mask.width();
    const int h = mask.height();
    // On whole device pixels into an image the ink may be composited into,
    // the tinted shadow goes straight onto it, as drawing the tinted image
    // there would lay each pixel over what is there.
    const QPointF at(pixels.left() + shift.x(), pixels.top() + shift.y());
    const QPoint whole(int(std::lround(at.x())), int(std::lround(at.y())));
    if (QImage* target = directTarget(painter, ink);
        target && std::abs(at.x() - whole.x()) < 1e-9 && std::abs(at.y() - whole.y()) < 1e-9) {
        const QRect r = QRect(whole, mask.size()) & target->rect();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const uchar* m = mask.constScanLine(y - whole.y()) + (r.left() - whole.x());
            QRgb* d = reinterpret_cast<QRgb*>(target->scanLine(y)) + r.left();
            for (int x = 0, n = r.width(); x < n; ++x) {
                const QRgb p = tint[m[x]];
                if (qAlpha(p) == 255)
                    d[x] = p;
                else if (qAlpha(p) != 0)
                    d[x] = sourceOver(p, d[x]);
            }
        }
        return;
    }
    QImage tinted(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const uchar* m = mask.constScanLine(y);
        QRgb* out = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < w; ++x)
            out[x] = tint[m[x]];
    }
    tinted.setDevicePixelRatio(dpr);
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawImage(QPointF(at.x() / dpr, at.y() / dpr), tinted);
    painter->restore();
}

Ink inkFor(const std::shared_ptr<Layout>& layout, const QRectF& rect)
{
    buildOutline(*layout);
    Ink ink;
    ink.glyphs = layout->outline.translated(rect.topLeft());
    ink.bitmapRuns = layout->bitmapRuns;
    ink.origin = rect.topLeft();
    ink.layout = layout;
    return ink;
}

// The embossed look. A light edge up-left and a dark edge down-right, both
// just under the text and a little soft, read as letters pressed out of the
// surface; the fill is darkened a little so the light edge shows even on
// white text. The edges are offset by 4 % of the font size (at least half a
// point).
constexpr qreal kLetterpressOffset = 0.04;
constexpr qreal kLetterpressDarken = 0.82;

} // namespace

QColor Shadow::effectiveColour() const
{
    return colour.isValid() ? colour : QColor::fromRgbF(0, 0, 0, 1.0f / 3.0f);
}

qreal fontSize(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * 96.0 / 72.0;
}

QFont fontWithSize(const QFont& font, qreal size)
{
    QFont f = font;
    if (size > 0 && qreal(qRound(size)) == size)
        f.setPixelSize(qRound(size));
    else if (size > 0)
        f.setPointSizeF(size * 72.0 / 96.0);
    return f;
}

QSizeF measureText(const QString& text, const TextAttributes& attributes, qreal maxWidth)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    return layoutFor(text, attributes.font, maxWidth)->size;
}

void drawText(QPainter* painter, const QString& text, const QRectF& rect, const TextAttributes& attributes)
{
    if (!painter || text.isEmpty())
        return;
    auto layout = layoutFor(text, attributes.font, rect.width());
    Ink ink = inkFor(layout, rect);
    const qreal size = fontSize(attributes.font);
    if (attributes.strokeColour.isValid() && attributes.strokeWidth != 0) {
        ink.stroke = attributes.strokeColour;
        ink.strokeWidth = std::abs(attributes.strokeWidth) / 100.0 * size;
    }
    // Negative widths stroke and fill, positive ones only stroke.
    if (!(ink.hasStroke() && attributes.strokeWidth > 0))
        ink.fill = attributes.foreground;
    if (attributes.letterpress && ink.hasFill()) {
        const QColor f = attributes.foreground;
        ink.fill = QColor::fromRgbF(f.redF() * kLetterpressDarken, f.greenF() * kLetterpressDarken,
                                    f.blueF() * kLetterpressDarken, f.alphaF());
    }
    if (attributes.shadow) {
        const Shadow& s = *attributes.shadow;
        paintShadow(painter, ink, s.effectiveColour(), s.offset, s.blurRadius);
    }
    if (attributes.letterpress) {
        const qreal d = std::max<qreal>(0.5, kLetterpressOffset * size);
        const qreal alpha = attributes.foreground.alphaF();
        paintShadow(painter, ink, QColor::fromRgbF(1, 1, 1, 0.75f * float(alpha)), QSizeF(-d, -d), d * 0.6);
        paintShadow(painter, ink, QColor::fromRgbF(0, 0, 0, 0.6f * float(alpha)), QSizeF(d, d), d * 0.6);
    }
    paintInk(painter, ink);
}

QSizeF measureTextUpTo(const QString& text, const TextAttributes& attributes, qreal maxWidth, const QSizeF& limit)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    return sizeUpTo(text, attributes.font, maxWidth, limit);
}

// The older size call rounds each side up, so its value comes to at least a
// limit once the unrounded one exceeds the limit less one rounding step.
QSizeF measureTextV6(const QString& text, const QFont& font, qreal maxWidth)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    const QSizeF size = layoutFor(text, font, maxWidth)->size;
    return QSizeF(std::ceil(size.width() - 1e-9), std::ceil(size.height() - 1e-9));
}

QSizeF measureTextV6UpTo(const QString& text, const QFont& font, qreal maxWidth, const QSizeF& limit)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    // ceil(x - 1e-9) >= L for every x >= L + 1e-9: the rounded size of lines
    // that reach this is at least the limit, as the whole text's would be.
    const QSizeF size = sizeUpTo(text, font, maxWidth, QSizeF(limit.width() + 1e-9, limit.height() + 1e-9));
    return QSizeF(std::ceil(size.width() - 1e-9), std::ceil(size.height() - 1e-9));
}

void drawTextV6(QPainter* painter, const QString& text, const QRectF& rect, const QFont& font,
                const ContextTextState& state)
{
    if (!painter || text.isEmpty())
        return;
    auto layout = layoutFor(text, font, rect.width());
    Ink ink = inkFor(layout, rect);
    ink.fill = state.fill;
    if (state.mode == ContextTextState::Mode::FillStroke) {
        ink.stroke = state.stroke;
        ink.strokeWidth = state.lineWidth;
    }
    if (state.shadowColour.isValid())
        paintShadow(painter, ink, state.shadowColour, state.shadowOffset, state.shadowBlur);
    paintInk(painter, ink);
}

void setInkCoverage(bool on)
{
    g_coverageOn = on;
    coverageCache().clear();
}

void clearTextLayoutCache()
{
    layoutCache().clear();
    coverageCache().clear();
}

} // namespace captions
