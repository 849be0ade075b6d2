#pragma once
// The text label inside every caption: draws the caption's text, centred and
// word wrapped, in one of sixteen effect styles (plain, drop shadows, glows,
// outlines, hollow outline text, embossed text), filled with one solid colour
// or with a gradient.
//
// Two drawing paths, chosen once at creation from the system version: from
// version 7 each style is an attribute set (TextAttributes) drawn by
// captions::drawText; before it the style is set up on the drawing context's
// text state (ContextTextState) and drawn by captions::drawTextV6. Both share
// the style numbers and the shadow geometry (calShadow).
//
// Layer tree, every layer framed to the label's bounds:
//   label ─ gradientBottom (shadow image; its alpha shows or hides the tree)
//             └ gradientLayer (the gradient; masked by the text-shape image)
//                 └ gradientTop (outline image, clipped by the same mask)
// In solid mode (colorType 0) the label draws its styled text itself and the
// tree is hidden; in gradient mode the label draws nothing itself and the tree
// shows the shadow, the gradient through the text and the outline.
//
// A "context" here is the painter currently drawn into plus its text state:
// the label's draw, and each image it renders, make one current while drawing.
#include "captions/TextDrawing.h"
#include "platform/kit/controls/Label.h"

#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace captions {

// A style's shadow: blur radius and offset in points (positive height: down).
struct ShadowInfo
{
    float blurRadius = 0;
    QSizeF offset{0, 0};
    bool operator==(const ShadowInfo& o) const { return blurRadius == o.blurRadius && offset == o.offset; }
};

class FxLable : public kit::Label
{
    Q_OBJECT
public:
    explicit FxLable(const QRectF& frame = QRectF());
    ~FxLable() override;

    // --- Style and colour -------------------------------------------------------
    int type() const { return m_type; }
    // Stores the style and derives extraShadow and extraBorder; does not redraw.
    void setType(int type);
    bool isIOS7() const { return m_iOS7; }
    bool needShadow() const { return m_needShadow; }
    void setNeedShadow(bool need) { m_needShadow = need; }
    bool extraShadow() const { return m_extraShadow; }
    bool extraBorder() const { return m_extraBorder; }
    // 0: solid colour (the text colour); 1: gradient (gradientLayer's).
    int colorType() const { return m_colorType; }
    void setColorType(int colorType) { m_colorType = colorType; }
    QColor pureColor() const { return textColor(); }
    // colorType 0 and the text colour.
    void setPureColor(const QColor& colour);

    // --- Layers -----------------------------------------------------------------------
    // The gradient view; its gradient is set by others. Its mask view holds the
    // text shape; it holds the border layer.
    kit::View* gradientLayer() const { return m_gradientLayer; }
    kit::View* gradientBottom() const { return m_gradientBottom; } // shadow layer
    kit::View* gradientTop() const { return m_gradientTop; }       // border layer
    kit::View* gradientMask() const { return m_gradientLayer->maskView(); }

    // --- Shadow geometry ----------------------------------------------------------
    // The style's geometry from the size of "A" in the label's font.
    ShadowInfo calShadow() const;
    // calShadow() while needShadow, else zeros.
    ShadowInfo shadowInfo() const;

    // --- Newer path: attribute sets ---------------------------------------------------
    // The label's font, centred word-wrapped lines and the text colour; then
    // the shadow if given; with a stroke colour the stroke (and letterpress if
    // asked), else letterpress alone if asked, else no stroke (clear, 0).
    TextAttributes drawTypeWithShadow(const std::optional<Shadow>& shadow, const QColor& strokeColor,
                                      qreal strokeWidth, bool letterpress) const;
    TextAttributes drawType1_7() const;
    TextAttributes drawType2_7() const;
    TextAttributes drawType3_7() const;
    TextAttributes drawType4_7() const;
    TextAttributes drawType5_7() const;
    TextAttributes drawType6_7() const;
    TextAttributes drawType7_7() const;
    TextAttributes drawType8_7() const;
    TextAttributes drawType9_7() const;
    TextAttributes drawType10_7() const;
    TextAttributes drawType11_7() const;
    TextAttributes drawType12_7() const;
    TextAttributes drawType13_7() const;
    TextAttributes drawType14_7() const;
    TextAttributes drawType15_7() const;
    TextAttributes drawType16_7() const;
    // The current style's attribute set (style 16's for types outside 1–15);
    // a new set each call.
    TextAttributes attrbs() const;

    // --- Older path: context set-up (rect unused) ----------------------------------------
    void drawType1(const QRectF& rect, ContextTextState& context) const;
    void drawType2(const QRectF& rect, ContextTextState& context) const;
    void drawType3(const QRectF& rect, ContextTextState& context) const;
    void drawType4(const QRectF& rect, ContextTextState& context) const;
    void drawType5(const QRectF& rect, ContextTextState& context) const;
    void drawType6(const QRectF& rect, ContextTextState& context) const;
    void drawType7(const QRectF& rect, ContextTextState& context) const;
    void drawType8(const QRectF& rect, ContextTextState& context) const;
    void drawType9(const QRectF& rect, ContextTextState& context) const;
    void drawType10(const QRectF& rect, ContextTextState& context) const;
    void drawType11(const QRectF& rect, ContextTextState& context) const;
    void drawType12(const QRectF& rect, ContextTextState& context) const;
    void drawType13(const QRectF& rect, ContextTextState& context) const;
    void drawType14(const QRectF& rect, ContextTextState& context) const;

    // --- Outline ------------------------------------------------------------------------
    // Black for styles 8 and 10, white otherwise.
    QColor getBorderColor() const;
    TextAttributes drawBorder_7() const;
    void drawBorder_6(const QRectF& rect, ContextTextState& context) const;

    // --- Drawing into the current context ---------------------------------------------
    // The styled text into rect (newer path: attrbs; older: drawTextWithiOS6).
    void drawText(const QRectF& rect);
    void drawTextWithiOS6(const QRectF& rect);
    // The label's drawing: solid or gradient mode.
    void drawTextInRect(const QRectF& rect);

    // --- Images at the screen's scale (null when there is none) --------------------------
    QImage getShadowImage(const QRectF& rect);
    QImage getBorderImage(const QRectF& rect);
    QImage drawTextMask(const QRectF& rect);
    // Opaque: the text drawn over white.
    QImage drawTextMask_iOS6(const QRectF& rect);
    void drawShadowLayer(const QRectF& rect);
    void drawBorderLayer(const QRectF& rect);

    // Brings the layers up to date with the label's state (in gradient mode
    // the layer images, in solid mode the hidden tree) ahead of the paint, so
    // that the paint finds them ready and changes no views.
    void layoutSubviews() override;

    void draw(QPainter* painter, const QRectF& bounds) override;
    // In gradient mode the label paints nothing itself (its layers do).
    bool drawsInsideBounds() const override { return m_colorType != 0; }

protected:
    // The size of "A" in the label's font, as the drawing path measures it.
    virtual QSizeF measureLetterA() const;
    // Every change that asks for a redraw (text, font, colour) asks for the
    // layers to be brought up to date before the paint.
    void displayNeeded() override { setNeedsLayout(); }

private:
    // Makes an image context of rect's size at the screen's scale current
    // while `paint` runs, and returns the image.
    template <typename Paint> QImage renderImage(const QRectF& rect, bool opaqueWhite, Paint paint);
    TextAttributes withShadow(const QColor& colour, const QColor& strokeColor, qreal strokeWidth,
                              bool letterpress) const;
    void setContextShadow(ContextTextState& context, const QColor& colour) const;
    // What the gradient layers show: the text as drawn, its style and where.
    struct LayerState
    {
        QRgb colour = 0;
        int type = 0;
        bool iOS7 = true;
        QRectF bounds;
        qreal scale = 0;
        QFont font;
        QString text;
        bool operator==(const LayerState& o) const
        {
            return colour == o.colour && type == o.type && iOS7 == o.iOS7 && bounds == o.bounds && scale == o.scale &&
                   text == o.text && font == o.font;
        }
    };
    LayerState layerState() const;
    // Whether the layers show what the label's state asks for.
    bool layersUpToDate() const;

    int m_type = 1;
    bool m_iOS7 = true;
    bool m_needShadow = true;
    bool m_extraShadow = false;
    bool m_extraBorder = false;
    int m_colorType = 0;

    kit::View* m_gradientBottom = nullptr;
    kit::View* m_gradientLayer = nullptr;
    kit::View* m_gradientTop = nullptr;

    // The current context.
    QPainter* m_context = nullptr;
    ContextTextState m_state;
    // What the gradient layers were last filled for, so a repaint of an
    // unchanged label does not fill them again; nullopt: not filled.
    std::optional<LayerState> m_layersFor;
    // The layer images of the last states the label was filled for, newest
    // first (the current one, and the one before it): switching back, to the
    // font or style just left, shows them again without drawing them anew.
    // They depend on nothing but the state and the rectangle drawn into.
    struct LayerImages
    {
        LayerState state;
        QRectF rect;
        QImage shadow;
        QImage border;
        QImage mask;
    };
    static constexpr size_t kRecentLayers = 2;
    std::vector<LayerImages> m_recentLayers;
};

} // namespace captions
