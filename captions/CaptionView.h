#pragma once
// The overlay that carries one text caption: it owns one effect label, keeps
// the label's font size fitted to the content rectangle whenever the box, the
// text, the font or the style changes, places the label inside the content
// rectangle with room for the style's shadow, and renders the label into an
// image for the export. A double tap selects the caption and asks its owner to
// open the text entry panel.
#include "captions/FxLable.h"
#include "captions/MakeupView.h"

#include <QImage>
#include <QSizeF>

namespace kit {
class TapGestureRecognizer;
}

class CaptionView : public MakeupView
{
    Q_OBJECT
public:
    explicit CaptionView(const QRectF& frame);
    ~CaptionView() override;

    captions::FxLable* textView() const { return m_textView; }
    bool isIOS7() const { return m_iOS7; }

    // The label's effect style.
    int textFX() const;
    void setTextFX(int fx);

    // Refits the font after a change of the box (and of the text or font, for
    // the callers that change those).
    void resizeSubView() override;
    // The two font-fitting variants: whole points on the newer text path,
    // fractional sizes on the older. Each ends with adjustForShadow.
    void setTextFont_7();
    void setTextFont();
    // Places and sizes the label for a measured text size.
    void adjustForShadow(const QSizeF& textSize);
    float getShadowYOffset() const { return m_shadowYOffset; }

    // The double tap: select, then ask to edit.
    void tapToInput();

    // The label rendered for export: the label's frame size at the screen's
    // scale, in the label's own coordinates, at full opacity (the export applies
    // the label's alpha), with the style's shadow, outline and gradient.
    QImage getResult() override;
    // The older path's rendering of a gradient label, into `painter` over the
    // label's rounded size.
    void drawGradient_iOS6(QPainter* painter);

    // The smallest font size the fitting goes down to: a text that cannot fit
    // even then (one long word in a narrow box) stops there.
    static constexpr qreal kSmallestFontSize = 4.0;

private:
    captions::FxLable* m_textView = nullptr;
    kit::TapGestureRecognizer* m_doubleTap = nullptr;
    bool m_iOS7 = true;
    float m_shadowYOffset = 0;
};
