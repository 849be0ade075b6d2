#pragma once
// Builders of the standard controls the consoles share, so every console gets
// identical sliders, captions and scrolling strips; and whether WeChat is
// installed. Each result is new, owned by the caller and not yet in any view.
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

namespace kit {
class Button;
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

    // A scrolling view of `frame` that tells how to add one's own fonts: copy
    // the font files into the app's Documents folder and restart. Its button
    // opens that folder in the file manager (made first when missing); when
    // it cannot be made or opened, an alert says so and names the folder.
    static kit::ScrollView* getCustomFontHelpView(const QRectF& frame);
    // The button's action.
    static void openFontFolder();
    // The fonts folder as the help names it: the home folder written "~".
    static QString fontFolderForDisplay();
};
