#pragma once
// Builders of the standard controls the consoles share, so every console gets
// identical sliders, captions and scrolling strips; and whether WeChat is
// installed. Each result is new, owned by the caller and not yet in any view.
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

namespace kit {
class Label;
class ScrollView;
class Slider;
} // namespace kit

class Helper
{
public:
    Helper() = delete;

    // A slider with the app's thumb ("Thumb.png", "ThumbLight.png" while
    // touched) and tracks ("MinSlider.png", "MaxSlider.png" with a left cap of
    // 14 points). Range and value are the slider's defaults.
    static kit::Slider* createSlider(const QRectF& frame);

    // A small grey caption: Helvetica 9, centred, clear, no text.
    static kit::Label* getLable(const QRectF& frame);

    // The name strip across the bottom 30% of a thumbnail of frame's size: only
    // the size counts, the origin is ignored. White on half-transparent black.
    static kit::Label* getLable(const QRectF& frame, const QString& text, qreal fontSize, int tag);

    // The 30 solid colours captions can take, white, greys and black first, then
    // reds to violets, pinks, browns and an olive; new colours on every call.
    static QList<QColor> getPureColors();

    // True when the desktop can open "weixin://app".
    static bool isWXAppInstalled();

    // A clipped, clear scroll view with only the vertical indicator shown.
    static kit::ScrollView* getScrollContent(const QRectF& frame);
};
