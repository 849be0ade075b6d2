/*
 * Draws a four-segment picker and keeps three things in step: the chosen index, the selected state
 * of the buttons and the position of the highlight behind them. The constructor sets these
 * directly for the starting index, without an animation or an event. Later changes, from a tap or
 * from the numbered slots, pass through selectType, which stores the index, animates the rest and
 * then tells the listeners.
 */
#include "styling/FontTypeControl.h"

#include "edit/ScreenStyle.h"
#include "platform/kit/Animation.h"
#include "platform/kit/controls/Button.h"

#include <QTransform>

namespace {

struct TypeImages {
    const char* normal;
    const char* selected;
};
constexpr TypeImages kImages[4] = {{"TxtFontAll.png", "TxtFontAllS.png"},
                                   {"TxtFavorite.png", "TxtFavoriteS.png"},
                                   {"TxtImport.png", "TxtImportS.png"},
                                   {"TxtRecent.png", "TxtRecentS.png"}};

constexpr int kHighlightGrey = 78;

} // namespace

FontTypeControl::FontTypeControl(const QRectF& frame, int index) : kit::Control(frame)
{
    setBackgroundColor(Qt::white);
    setCornerRadius(5);
    setClipsToBounds(true);
    // An index outside 0 to 3 falls back to the first button, so both -1 and 4 give 0.
    m_selectedIndex = index < 0 || index > 3 ? 0 : index;

    const qreal w = frame.width() / 4;
    const qreal h = frame.height();
    // Added first, so that it lies beneath the buttons.
    m_activeBG = new kit::View(QRectF(0, 0, w, h));
    m_activeBG->setBackgroundColor(ui::grey(kHighlightGrey / 255.0));
    addSubview(m_activeBG);

    for (int k = 0; k < 4; ++k) {
        auto* button = new kit::Button(QRectF(k * w, 0, w, h));
        button->setBackgroundColor(Qt::transparent);
        button->setImage(ui::image(kImages[k].normal), kit::StateNormal);
        button->setImage(ui::image(kImages[k].selected), kit::StateSelected);
        button->setShowsTouchWhenHighlighted(true);
        button->setSelected(k == m_selectedIndex);
        button->addTarget(kit::TouchUpInside, [this, k](kit::Control*) { selectType(k); });
        addSubview(button);
        m_buttons[k] = button;
    }
    m_activeBG->setTransform(QTransform::fromTranslate(w * m_selectedIndex, 0));
}

FontTypeControl::~FontTypeControl() = default;

kit::Button* FontTypeControl::btnType(int index) const
{
    return index >= 0 && index < 4 ? m_buttons[index] : nullptr;
}

void FontTypeControl::selectedType1()
{
    selectType(0);
}

void FontTypeControl::selectedType2()
{
    selectType(1);
}

void FontTypeControl::selectedType3()
{
    selectType(2);
}

void FontTypeControl::selectedType4()
{
    selectType(3);
}

void FontTypeControl::selectType(int index)
{
    // Leaving here for the current index keeps a repeated tap from sending a second event.
    if (index == m_selectedIndex || index < 0 || index > 3)
        return;
    // Stored before the event goes out, so a listener that reads selectedSegmentIndex() gets the
    // new choice.
    m_selectedIndex = index;
    kit::Animation::begin(QStringLiteral("AnimateSegment"));
    kit::Animation::setCurve(kit::Curve::EaseInOut);
    kit::Animation::setDuration(kSlideDuration);
    // The shift counts from the first segment, not from the last position: in a control 144 wide a
    // segment is 36, so index 2 gives 72.
    m_activeBG->setTransform(QTransform::fromTranslate(m_activeBG->bounds().width() * index, 0));
    for (int k = 0; k < 4; ++k)
        m_buttons[k]->setSelected(k == index);
    kit::Animation::commit();
    sendActions(kit::ValueChanged);
}
