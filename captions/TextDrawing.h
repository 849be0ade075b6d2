#pragma once
// Caption text: laying out, measuring and drawing a string centred and word
// wrapped, with the effects captions use (shadows, outlines, hollow and
// embossed text).
//
// Two ways to describe an effect, as the two caption drawing paths do:
// - TextAttributes, an attribute set read by drawText()/measureText() (the
//   newer path);
// - ContextTextState, a drawing context's text state (text mode, fill and
//   stroke colours, line width, shadow) read by drawTextV6()/measureTextV6()
//   (the older path).
//
// Sizes are in points (scene units). A font's size in points is its pixel
// size when it has one, else its point size at 96 dots per inch (see
// fontSize()). Text is laid out from the top of the rectangle it is drawn
// into, each line centred in the rectangle's width; lines break between words
// and anywhere inside a word wider than the width. Glyphs are drawn as
// outlines, so the result is the same on every paint device and scale.
//
// Shadow offsets: positive width moves the shadow right, positive height
// down, on both paths.
//
// Measuring is cached: the last layouts per (text, font, width) are kept, so
// measuring and then drawing the same text costs one layout; so is the glyph
// coverage drawing rasterises (setInkCoverage). Main thread only.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace captions {

// A text shadow. An invalid colour is a shadow object on which nothing was set:
// it draws in the default shadow colour, black at 1/3 alpha; its offset starts
// at the default (0, -3), three points up, and its blur at 0.
struct Shadow
{
    QColor colour;
    QSizeF offset{0, -3};
    qreal blurRadius = 0;

    // The colour drawn: colour, or the default black at 1/3 alpha when unset.
    QColor effectiveColour() const;
};

// The attribute set of a string drawn on the newer path.
struct TextAttributes
{
    QFont font;
    Qt::Alignment alignment = Qt::AlignHCenter; // lines are always centred
    bool wordWrap = true;
    QColor foreground = Qt::black;
    std::optional<Shadow> shadow;
    // Outline colour and width in percent of the font's size: negative strokes
    // and fills, positive strokes only (hollow text); 0 or an invalid colour:
    // no outline.
    QColor strokeColour;
    qreal strokeWidth = 0;
    // Embossed text: a light edge up-left and a dark edge down-right under a
    // slightly darkened fill (see drawText).
    bool letterpress = false;
};

// The text state of a drawing context on the older path. The line width is
// the context's, which captions never change from 1 point.
struct ContextTextState
{
    enum class Mode { Fill, FillStroke };
    Mode mode = Mode::Fill;
    QColor fill = Qt::black;
    QColor stroke = Qt::black;
    qreal lineWidth = 1;
    // An invalid colour: no shadow.
    QColor shadowColour;
    QSizeF shadowOffset;
    qreal shadowBlur = 0;
};

// The font's size in points (pixel size, or point size at 96 dpi).
qreal fontSize(const QFont& font);
// The font at `size` points: whole sizes as pixel sizes, others through the
// point size at 96 dpi.
QFont fontWithSize(const QFont& font, qreal size);

// Newer path. The bounding size of the text laid out within maxWidth (any
// larger value, such as the largest float, is no limit) and unlimited height:
// the widest line and the sum of the line heights, each with the font's
// leading. Only the font of the attributes matters. Empty text: (0, 0).
QSizeF measureText(const QString& text, const TextAttributes& attributes, qreal maxWidth);
// measureText for a question of fitting: as long as the text stays lower and
// narrower than limit, its size (and its layout is cached); otherwise a size
// at least as high or as wide as limit, found without laying out the lines
// that follow (a long text at a size far too large takes a few lines, not all
// of them). Either way, whether the result is below limit on both sides is
// what measureText would say.
QSizeF measureTextUpTo(const QString& text, const TextAttributes& attributes, qreal maxWidth, const QSizeF& limit);
// Draws the text into rect (from its top, lines centred in its width) with the
// attributes' colours and effects. Nothing is clipped to rect.
void drawText(QPainter* painter, const QString& text, const QRectF& rect, const TextAttributes& attributes);

// Older path. The size of the text in the font within maxWidth with word
// wrapping, each side rounded up to whole points as the older size call does.
QSizeF measureTextV6(const QString& text, const QFont& font, qreal maxWidth);
// measureTextV6 for a question of fitting, as measureTextUpTo is for measureText.
QSizeF measureTextV6UpTo(const QString& text, const QFont& font, qreal maxWidth, const QSizeF& limit);
// Draws the text into rect as measureTextV6 lays it out, with the context's
// text mode, colours, line width and shadow.
void drawTextV6(QPainter* painter, const QString& text, const QRectF& rect, const QFont& font,
                const ContextTextState& state);

// Drops the cached layouts and glyph coverage (tests and benchmarks measure
// cold with it).
void clearTextLayoutCache();
// On (the default), glyph outlines are rasterised once per layout, place,
// device transform and stroke width, and the fills, strokes and shadow shapes
// drawn from that coverage; off, every one is rasterised by the painter, as
// the reference the cached drawing is checked against.
void setInkCoverage(bool on);

} // namespace captions
