/*
 * Turns a style number into text attributes or context state, and uses them either to paint the
 * text directly or to build the images shown around a gradient. In gradient mode layoutSubviews
 * normally calls drawTextInRect ahead of the paint, and draw then returns early while the stored
 * LayerState still matches. Drawing goes through m_context and m_state, which draw and renderImage
 * set for one call and then put back. m_needShadow carries over between calls: getShadowImage
 * settles whether the following drawTextMask includes the shadow, so the shadow image has to come
 * first.
 */
#include "captions/FxLable.h"

#include "platform/kit/Animation.h"
#include "platform/kit/Device.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace captions {

namespace {

// S1 is a fixed small drop shadow, S2 a drop shadow that scales with the font, and S3 a centred
// glow that scales with the font. None leaves blur and offset at zero.
enum class Geometry { None, S1, S2, S3 };

Geometry geometryOf(int type)
{
    // Styles 1, 8, 9, 12 and 15 reach the default. Style 12 still gets a shadow on the newer path,
    // because drawType12_7 passes a default Shadow that doesn't use this geometry.
    switch (type) {
    case 2: return Geometry::S1;
    case 3: case 4: case 10: case 11: case 14: return Geometry::S2;
    case 5: case 6: case 7: case 13: case 16: return Geometry::S3;
    default: return Geometry::None;
    }
}

QColor black(qreal alpha)
{
    return QColor::fromRgbF(0, 0, 0, float(alpha));
}

QColor white(qreal alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

// The platform's dark grey: grey level 1/3, opaque.
QColor darkGrey()
{
    return QColor::fromRgbF(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 1.0f);
}

} // namespace

FxLable::FxLable(const QRectF& frame) : kit::Label(frame)
{
    m_colorType = 0;
    // Goes through setType rather than assigning m_type, so that the two derived flags match the
    // style from the start.
    setType(1);
    m_iOS7 = kit::Device::systemVersion() >= 7.0;
    setTextAlignment(kit::TextAlignment::Center);
    setLineBreakMode(kit::LineBreakMode::WordWrap);
    setNumberOfLines(0);
    setTextColor(Qt::white);
    setBackgroundColor(QColor());

    const QRectF b = bounds();
    const kit::AutoresizingMask flexible = kit::FlexibleWidth | kit::FlexibleHeight;
    m_gradientBottom = new kit::View(b);
    m_gradientBottom->setAutoresizingMask(flexible);
    m_gradientBottom->setUserInteractionEnabled(false);
    // The tree starts hidden, which is what layersUpToDate expects of solid mode, the mode a new
    // label is in.
    m_gradientBottom->setAlpha(0);
    addSubview(m_gradientBottom);
    m_gradientLayer = new kit::View(b);
    m_gradientLayer->setAutoresizingMask(flexible);
    m_gradientLayer->setUserInteractionEnabled(false);
    // The gradient sits inside gradientBottom, so one alpha hides the whole tree. The mask is set
    // on gradientLayer and not on its parent, so the shadow can spread beyond the letter shapes
    // while the gradient and outline are clipped to them.
    m_gradientBottom->addSubview(m_gradientLayer);
    auto* mask = new kit::View(b);
    mask->setAutoresizingMask(flexible);
    m_gradientLayer->setMaskView(mask);
    m_gradientTop = new kit::View(b);
    m_gradientTop->setAutoresizingMask(flexible);
    m_gradientTop->setUserInteractionEnabled(false);
    m_gradientLayer->addSubview(m_gradientTop);

    m_needShadow = true;
}

FxLable::~FxLable() = default;

void FxLable::setType(int type)
{
    m_type = type;
    // These are the styles whose shadow has a colour of its own and so needs a separate image
    // under the gradient. Styles 5, 13 and 16 glow in the text colour and are left out: their glow
    // stays in the mask, and the gradient fills it too. Style 10 sets both flags, style 12
    // neither.
    switch (type) {
    case 2: case 3: case 4: case 6: case 7: case 10: case 11: case 14: m_extraShadow = true; break;
    default: m_extraShadow = false; break;
    }
    m_extraBorder = type >= 8 && type <= 11;
}

void FxLable::setPureColor(const QColor& colour)
{
    m_colorType = 0;
    setTextColor(colour);
}

// --- Shadow geometry -------------------------------------------------------------------

QSizeF FxLable::measureLetterA() const
{
    const QString a = QStringLiteral("A");
    if (m_iOS7) {
        // Only the font is filled in. Using attrbs() here would never end for a style with scaled
        // geometry, since attrbs needs shadowInfo, which calls calShadow, which calls this method.
        TextAttributes fontOnly;
        fontOnly.font = font();
        // The huge width limit keeps wrapping from affecting the measurement.
        return measureText(a, fontOnly, FLT_MAX);
    }
    return measureTextV6(a, font(), FLT_MAX);
}

ShadowInfo FxLable::calShadow() const
{
    ShadowInfo info;
    switch (geometryOf(m_type)) {
    case Geometry::None:
        break;
    case Geometry::S1:
        info.blurRadius = 1;
        info.offset = QSizeF(0, 1);
        break;
    case Geometry::S2: {
        // The shadow grows with the font. If "A" measures 20 by 30, the blur is 2 and the offset
        // is 2 to the right and 1.5 down.
        const QSizeF a = measureLetterA();
        info.blurRadius = float(0.1 * a.width());
        info.offset = QSizeF(float(0.1 * a.width()), float(0.05 * a.height()));
        break;
    }
    case Geometry::S3: {
        // With the same 20 by 30 letter the blur is 3. The zero offset spreads it evenly around
        // the glyphs.
        const QSizeF a = measureLetterA();
        info.blurRadius = float(0.15 * a.width());
        info.offset = QSizeF(0, 0);
        break;
    }
    }
    return info;
}

// Switching needShadow off zeroes the geometry only. withShadow and setContextShadow still set the
// shadow colour, with zero blur and zero offset.
ShadowInfo FxLable::shadowInfo() const
{
    return m_needShadow ? calShadow() : ShadowInfo{};
}

// --- Newer path ------------------------------------------------------------------------

TextAttributes FxLable::drawTypeWithShadow(const std::optional<Shadow>& shadow, const QColor& strokeColor,
                                           qreal strokeWidth, bool letterpress) const
{
    TextAttributes a;
    a.font = font();
    a.alignment = Qt::AlignHCenter;
    a.wordWrap = true;
    a.foreground = textColor();
    a.shadow = shadow;
    // A default-constructed QColor is invalid and means that no stroke was asked for.
    // Qt::transparent is a valid colour, so passing it would take this branch.
    if (strokeColor.isValid()) {
        a.strokeColour = strokeColor;
        a.strokeWidth = strokeWidth;
        a.letterpress = letterpress;
    } else if (letterpress) {
        a.letterpress = true;
    } else {
        a.strokeColour = Qt::transparent;
        a.strokeWidth = 0;
    }
    return a;
}

TextAttributes FxLable::withShadow(const QColor& colour, const QColor& strokeColor, qreal strokeWidth,
                                   bool letterpress) const
{
    const ShadowInfo info = shadowInfo();
    Shadow s;
    s.colour = colour;
    s.offset = info.offset;
    s.blurRadius = info.blurRadius;
    return drawTypeWithShadow(s, strokeColor, strokeWidth, letterpress);
}

TextAttributes FxLable::drawType1_7() const { return drawTypeWithShadow(std::nullopt, QColor(), 0, false); }
TextAttributes FxLable::drawType2_7() const { return withShadow(darkGrey(), QColor(), 0, false); }
TextAttributes FxLable::drawType3_7() const { return withShadow(black(0.4), QColor(), 0, false); }
TextAttributes FxLable::drawType4_7() const { return withShadow(black(0.8), QColor(), 0, false); }
TextAttributes FxLable::drawType5_7() const { return withShadow(textColor(), QColor(), 0, false); }
TextAttributes FxLable::drawType6_7() const { return withShadow(black(1.0), QColor(), 0, false); }
TextAttributes FxLable::drawType7_7() const { return withShadow(white(1.0), QColor(), 0, false); }
// Styles 8 to 11 pass a negative stroke width and styles 12 to 14 a positive one. Their older
// counterparts fill with the text colour in the first group and with a transparent colour in the
// second, so the sign must be kept when a width is changed.
TextAttributes FxLable::drawType8_7() const { return drawTypeWithShadow(std::nullopt, Qt::black, -2, false); }
TextAttributes FxLable::drawType9_7() const { return drawTypeWithShadow(std::nullopt, Qt::white, -2, false); }
TextAttributes FxLable::drawType10_7() const { return withShadow(black(0.8), Qt::black, -2, false); }
TextAttributes FxLable::drawType11_7() const { return withShadow(black(0.4), Qt::white, -2, false); }
// A shadow object on which nothing is set: the default shadow (black at 1/3
// alpha, three points up, unblurred; see Shadow).
TextAttributes FxLable::drawType12_7() const { return drawTypeWithShadow(Shadow{}, textColor(), 3, false); }
TextAttributes FxLable::drawType13_7() const { return withShadow(textColor(), textColor(), 3, false); }
TextAttributes FxLable::drawType14_7() const { return withShadow(black(0.4), textColor(), 3, false); }
TextAttributes FxLable::drawType15_7() const { return drawTypeWithShadow(std::nullopt, QColor(), 0, true); }
TextAttributes FxLable::drawType16_7() const { return withShadow(textColor(), QColor(), 0, true); }

TextAttributes FxLable::attrbs() const
{
    switch (m_type) {
    case 1: return drawType1_7();
    case 2: return drawType2_7();
    case 3: return drawType3_7();
    case 4: return drawType4_7();
    case 5: return drawType5_7();
    case 6: return drawType6_7();
    case 7: return drawType7_7();
    case 8: return drawType8_7();
    case 9: return drawType9_7();
    case 10: return drawType10_7();
    case 11: return drawType11_7();
    case 12: return drawType12_7();
    case 13: return drawType13_7();
    case 14: return drawType14_7();
    case 15: return drawType15_7();
    default: return drawType16_7();
    }
}

// --- Older path ------------------------------------------------------------------------
// The context's shadow since version 3.2 of the platform lies in a base space
// whose y axis points down, like the newer path's: a positive height moves
// the shadow down on both paths, so they share the caption's room for it.

void FxLable::setContextShadow(ContextTextState& context, const QColor& colour) const
{
    // Uses the same shadowInfo as the newer path, so needShadow governs both and getShadowImage
    // needs no case for the path.
    const ShadowInfo info = shadowInfo();
    context.shadowColour = colour;
    context.shadowOffset = info.offset;
    context.shadowBlur = info.blurRadius;
}

namespace {
void fillMode(ContextTextState& c, const QColor& fill)
{
    c.mode = ContextTextState::Mode::Fill;
    c.fill = fill;
}
// A transparent fill with a visible stroke gives hollow letters, which is how styles 12 to 14 and
// the outline image use it.
void fillStrokeMode(ContextTextState& c, const QColor& fill, const QColor& stroke)
{
    c.mode = ContextTextState::Mode::FillStroke;
    c.fill = fill;
    c.stroke = stroke;
}
} // namespace

void FxLable::drawType1(const QRectF&, ContextTextState& c) const { fillMode(c, textColor()); }
void FxLable::drawType2(const QRectF&, ContextTextState& c) const
{
    fillMode(c, textColor());
    setContextShadow(c, darkGrey());
}
void FxLable::drawType3(const QRectF&, ContextTextState& c) const
{
    fillMode(c, textColor());
    setContextShadow(c, black(0.4));
}
void FxLable::drawType4(const QRectF&, ContextTextState& c) const
{
    fillMode(c, textColor());
    setContextShadow(c, black(0.8));
}
void FxLable::drawType5(const QRectF&, ContextTextState& c) const
{
    fillMode(c, textColor());
    setContextShadow(c, textColor());
}
void FxLable::drawType6(const QRectF&, ContextTextState& c) const
{
    fillMode(c, textColor());
    setContextShadow(c, black(1.0));
}
void FxLable::drawType7(const QRectF&, ContextTextState& c) const
{
    fillMode(c, textColor());
    setContextShadow(c, white(1.0));
}
void FxLable::drawType8(const QRectF&, ContextTextState& c) const { fillStrokeMode(c, textColor(), Qt::black); }
void FxLable::drawType9(const QRectF&, ContextTextState& c) const { fillStrokeMode(c, textColor(), Qt::white); }
void FxLable::drawType10(const QRectF&, ContextTextState& c) const
{
    fillStrokeMode(c, textColor(), Qt::black);
    setContextShadow(c, black(0.8));
}
void FxLable::drawType11(const QRectF&, ContextTextState& c) const
{
    fillStrokeMode(c, textColor(), Qt::white);
    setContextShadow(c, black(0.4));
}
void FxLable::drawType12(const QRectF&, ContextTextState& c) const
{
    fillStrokeMode(c, Qt::transparent, textColor());
}
void FxLable::drawType13(const QRectF&, ContextTextState& c) const
{
    fillStrokeMode(c, Qt::transparent, textColor());
    setContextShadow(c, textColor());
}
void FxLable::drawType14(const QRectF&, ContextTextState& c) const
{
    fillStrokeMode(c, Qt::transparent, textColor());
    setContextShadow(c, black(0.6));
}

// --- Outline ----------------------------------------------------------------------------

QColor FxLable::getBorderColor() const
{
    return m_type == 8 || m_type == 10 ? QColor(Qt::black) : QColor(Qt::white);
}

// Draws the outline alone, with no shadow, because it lies over the gradient and must leave the
// inside of the letters to it.
TextAttributes FxLable::drawBorder_7() const
{
    return drawTypeWithShadow(std::nullopt, getBorderColor(), 2, false);
}

void FxLable::drawBorder_6(const QRectF&, ContextTextState& c) const
{
    fillStrokeMode(c, Qt::transparent, getBorderColor());
}

// --- Drawing -----------------------------------------------------------------------------

void FxLable::drawText(const QRectF& rect)
{
    // Without a current painter this does nothing, so a caller outside draw or renderImage gets no
    // output and no error.
    if (!m_context)
        return;
    if (m_iOS7)
        captions::drawText(m_context, text(), rect, attrbs());
    else
        drawTextWithiOS6(rect);
}

void FxLable::drawTextWithiOS6(const QRectF& rect)
{
    if (!m_context)
        return;
    // The style set-up overwrites fill, stroke and shadow in the shared state. Restoring the copy
    // keeps them from leaking into the next text drawn in the same context.
    const ContextTextState saved = m_state;
    // Styles 15 and 16 have no set-up on this path and are drawn as style 14, as is a number
    // outside the range.
    switch (m_type) {
    case 1: drawType1(rect, m_state); break;
    case 2: drawType2(rect, m_state); break;
    case 3: drawType3(rect, m_state); break;
    case 4: drawType4(rect, m_state); break;
    case 5: drawType5(rect, m_state); break;
    case 6: drawType6(rect, m_state); break;
    case 7: drawType7(rect, m_state); break;
    case 8: drawType8(rect, m_state); break;
    case 9: drawType9(rect, m_state); break;
    case 10: drawType10(rect, m_state); break;
    case 11: drawType11(rect, m_state); break;
    case 12: drawType12(rect, m_state); break;
    case 13: drawType13(rect, m_state); break;
    default: drawType14(rect, m_state); break;
    }
    drawTextV6(m_context, text(), rect, font(), m_state);
    m_state = saved;
}

// The paint callback takes no painter: it draws through m_context, which points at the image's
// painter while it runs. Both context members are put back before the local painter goes away, so
// a rendering started inside draw returns to the outer painter.
template <typename Paint> QImage FxLable::renderImage(const QRectF& rect, bool opaqueWhite, Paint paint)
{
    const qreal scale = kit::Device::scale();
    // Rounds up so that a fraction of a pixel isn't cut off: 33.4 points at scale 2 is 66.8,
    // giving 67 pixels. Subtracting 1e-9 stops rounding noise just above a whole number from
    // adding a pixel. An empty rectangle gives a null image and the callback doesn't run.
    const QSize pixels(int(std::ceil(rect.width() * scale - 1e-9)), int(std::ceil(rect.height() * scale - 1e-9)));
    if (pixels.isEmpty())
        return QImage();
    QImage image(pixels, opaqueWhite ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(opaqueWhite ? Qt::white : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainter* const outer = m_context;
    const ContextTextState outerState = m_state;
    m_context = &painter;
    m_state = ContextTextState();
    paint();
    m_context = outer;
    m_state = outerState;
    painter.end();
    return image;
}

QImage FxLable::getShadowImage(const QRectF& rect)
{
    if (!m_extraShadow) {
        // With no separate shadow image, the mask drawn next has to carry any glow the style has.
        m_needShadow = true;
        return QImage();
    }
    // The image holds the styled text together with its shadow. The gradient layer above covers
    // the letters, leaving the shadow visible around them.
    QImage image = renderImage(rect, false, [&] {
        m_needShadow = true;
        drawText(rect);
    });
    // The mask drawn next carries no shadow: the shadow image has it.
    m_needShadow = false;
    return image;
}

QImage FxLable::getBorderImage(const QRectF& rect)
{
    if (!m_extraBorder)
        return QImage();
    return renderImage(rect, false, [&] {
        if (m_iOS7) {
            captions::drawText(m_context, text(), rect, drawBorder_7());
        } else {
            // This writes straight into m_state without saving it, which works because renderImage
            // starts with a fresh state and restores the old one.
            drawBorder_6(rect, m_state);
            drawTextV6(m_context, text(), rect, font(), m_state);
        }
    });
}

// The transparent background matters here, since the image serves as the mask of the gradient
// view. Its shadow depends on what needShadow holds at the time of the call.
QImage FxLable::drawTextMask(const QRectF& rect)
{
    return renderImage(rect, false, [&] { drawText(rect); });
}

QImage FxLable::drawTextMask_iOS6(const QRectF& rect)
{
    return renderImage(rect, true, [&] { drawText(rect); });
}

// Refreshes this layer alone. It doesn't touch m_layersFor, and it leaves needShadow as
// getShadowImage sets it.
void FxLable::drawShadowLayer(const QRectF& rect)
{
    m_gradientBottom->setContents(getShadowImage(rect));
    m_gradientBottom->setFrame(bounds());
}

void FxLable::drawBorderLayer(const QRectF& rect)
{
    m_gradientTop->setContents(getBorderImage(rect));
    m_gradientTop->setFrame(bounds());
}

void FxLable::drawTextInRect(const QRectF& rect)
{
    if (m_colorType == 0) {
        m_needShadow = true;
        if (m_gradientBottom->alpha() != 0)
            m_gradientBottom->setAlpha(0);
        // Forgetting the filled state makes a later return to gradient mode count as out of date,
        // so the tree is shown again. The recent images are kept and can be reused then.
        m_layersFor.reset();
        drawText(rect);
        return;
    }
    const LayerState state = layerState();
    // The rectangle is compared as well as the state, because draw may pass one that differs from
    // the bounds recorded in the state.
    auto recent = std::find_if(m_recentLayers.begin(), m_recentLayers.end(),
                               [&](const LayerImages& l) { return l.rect == rect && l.state == state; });
    LayerImages images;
    if (recent != m_recentLayers.end()) {
        // The copy is taken before the erase, which invalidates the iterator. The entry goes back
        // in at the front below, keeping the list ordered by last use.
        images = *recent;
        m_recentLayers.erase(recent);
        // As getShadowImage leaves it.
        m_needShadow = !m_extraShadow;
    } else {
        images.state = state;
        images.rect = rect;
        // The order counts: getShadowImage turns needShadow off for styles with a separate shadow,
        // and drawTextMask then relies on that. Drawing the mask first could put the shadow into
        // the text shape and fill it with the gradient.
        images.shadow = getShadowImage(rect);
        images.border = getBorderImage(rect);
        images.mask = drawTextMask(rect);
    }
    // Images, frames and alpha change as one group with actions disabled, so that no half-updated
    // mix of old and new layers is animated.
    kit::Transaction::begin();
    kit::Transaction::setDisableActions(true);
    m_gradientBottom->setContents(images.shadow);
    m_gradientBottom->setFrame(bounds());
    m_gradientTop->setContents(images.border);
    m_gradientTop->setFrame(bounds());
    m_gradientLayer->setFrame(bounds());
    gradientMask()->setFrame(bounds());
    gradientMask()->setContents(images.mask);
    m_gradientBottom->setAlpha(1);
    kit::Transaction::commit();
    m_layersFor = state;
    // With room for two, going from state A to B and back to A finds A and leaves the order A, B.
    // A third state C then gives C, A and drops B.
    m_recentLayers.insert(m_recentLayers.begin(), std::move(images));
    if (m_recentLayers.size() > kRecentLayers)
        m_recentLayers.pop_back();
}

// Anything new that alters the rendered images must be added here and to the comparison, or stale
// images will be shown. The text colour counts even in gradient mode, since a glow in that colour
// and its alpha go into the images. The gradient itself is absent because it isn't part of them.
FxLable::LayerState FxLable::layerState() const
{
    return {textColor().rgba(), m_type, m_iOS7, bounds(), kit::Device::scale(), font(), text()};
}

bool FxLable::layersUpToDate() const
{
    // Solid mode needs both conditions: the tree hidden, and no filled state left over from
    // gradient mode.
    if (m_colorType == 0)
        return m_gradientBottom->alpha() == 0 && !m_layersFor;
    return m_layersFor && *m_layersFor == layerState();
}

void FxLable::layoutSubviews()
{
    if (layersUpToDate())
        return;
    if (m_colorType == 0) {
        // The solid-mode part of drawTextInRect that changes views; the text
        // itself is drawn by the paint.
        m_needShadow = true;
        m_gradientBottom->setAlpha(0);
        m_layersFor.reset();
        return;
    }
    // No painter is current here, and none is needed: in gradient mode the text is drawn only into
    // images, each with its own context.
    drawTextInRect(bounds());
}

void FxLable::draw(QPainter* painter, const QRectF& rect)
{
    // Filling the gradient layers changes views, which asks for another paint:
    // an unchanged label leaves them as they are (layoutSubviews has normally
    // filled them before the paint).
    if (m_colorType != 0 && layersUpToDate())
        return;
    // Keeping the outer values lets calls nest, and after the outermost one m_context is null
    // again, so the painter isn't kept beyond the paint.
    QPainter* const outer = m_context;
    const ContextTextState outerState = m_state;
    m_context = painter;
    m_state = ContextTextState();
    drawTextInRect(rect);
    m_context = outer;
    m_state = outerState;
}

} // namespace captions
