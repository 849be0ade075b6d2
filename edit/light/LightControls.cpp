#include "edit/light/LightControls.h"

#include "edit/ImageFilter.h"
#include "edit/PreviewChain.h"
#include "edit/ScreenStyle.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Slider.h"

#include <QString>

#include <cmath>

namespace {

// The angle is kept as a 32-bit float; each step is done in double precision
// from the stored value and stored back, so these are the double constants.
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
// The preview light is turned by the single-precision quarter turn.
constexpr float kQuarterTurn = float(kHalfPi);

void addToRotate(ImageInfo& info, double delta)
{
    info.setRotate(static_cast<float>(static_cast<double>(info.rotate()) + delta));
}

} // namespace

LightControls::LightControls(PreviewChain& chain) : m_chain(chain) {}

void LightControls::changeHue(kit::Slider* slider)
{
    if (!slider)
        return;
    const float v = slider->value();
    const float hue = v / ui::kHueSliderScale;
    if (m_chain.lightFilter())
        m_chain.lightFilter()->setHue(hue);
    m_chain.imageInfo().setHue(hue);
    if (m_consoles)
        m_consoles->showHue(v, false);

    if (m_chain.lightPicture())
        m_chain.lightPicture()->processImage();
    m_chain.submitPhoto();
}

void LightControls::changeOpacity(kit::Slider* slider)
{
    if (!slider)
        return;
    const float v = slider->value();
    const float opacity = v / ui::kOpacitySliderScale;
    if (m_chain.lightFilter())
        m_chain.lightFilter()->setOpacity(opacity);
    m_chain.imageInfo().setOpacity(opacity);
    if (m_consoles)
        m_consoles->showOpacity(v, false);

    if (m_chain.lightPicture())
        m_chain.lightPicture()->processImage();
    m_chain.submitPhoto();
}

void LightControls::ResetLight()
{
    if (m_chain.lastLight().isNull() || !m_chain.lightFilter())
        return;
    m_chain.replaceLightSource();
    m_chain.submitPhoto();
}

// The preview turns and mirrors lastLight step by step. The edit state records
// the whole orientation instead as: mirror top to bottom if verticalFlip, then
// left to right if horizontalFlip, then turn by rotate — which the export applies
// to a fresh light. The angle updates below keep the two in step: a quarter turn
// adds a quarter turn (the flip-dependent terms cancel modulo 2π), and a mirror
// negates the angle, which for an odd number of quarter turns is the same as
// subtracting (or adding) π and for an even number changes nothing.

void LightControls::leftRotate()
{
    if (m_chain.lastLight().isNull())
        return;
    m_chain.setLastLight(ImageFilter::turn(m_chain.lastLight(), double(kQuarterTurn)));
    ImageInfo& info = m_chain.imageInfo();
    info.setIsPortrait(!info.isPortrait());
    const bool h = info.horizontalFlip();
    const bool v = info.verticalFlip();
    addToRotate(info, v == h ? kHalfPi : -kHalfPi);
    if (h)
        addToRotate(info, -kPi);
    if (v)
        addToRotate(info, kPi);
    ResetLight();
}

void LightControls::rightRotate()
{
    if (m_chain.lastLight().isNull())
        return;
    m_chain.setLastLight(ImageFilter::turn(m_chain.lastLight(), -double(kQuarterTurn)));
    ImageInfo& info = m_chain.imageInfo();
    info.setIsPortrait(!info.isPortrait());
    const bool h = info.horizontalFlip();
    const bool v = info.verticalFlip();
    addToRotate(info, v == h ? -kHalfPi : kHalfPi);
    if (h)
        addToRotate(info, kPi);
    if (v)
        addToRotate(info, -kPi);
    ResetLight();
}

void LightControls::flipHorizontal()
{
    if (m_chain.lastLight().isNull())
        return;
    m_chain.setLastLight(ImageFilter::mirrorLeftRight(m_chain.lastLight()));
    ImageInfo& info = m_chain.imageInfo();
    info.setHorizontalFlip(!info.horizontalFlip());
    if (!info.isPortrait())
        addToRotate(info, -kPi);
    ResetLight();
}

void LightControls::flipVertical()
{
    if (m_chain.lastLight().isNull())
        return;
    m_chain.setLastLight(ImageFilter::mirrorTopBottom(m_chain.lastLight()));
    ImageInfo& info = m_chain.imageInfo();
    info.setVerticalFlip(!info.verticalFlip());
    if (!info.isPortrait())
        addToRotate(info, kPi);
    ResetLight();
}

void LightControls::changeLightEffect(kit::Button* button)
{
    // Tapping the light already chosen neither reloads nor resets it.
    if (!button || (m_consoles && button == m_consoles->btnLastLight()))
        return;
    const int n = button->tag() - ui::tags::kFirstLight;
    // A light that cannot be loaded changes nothing, so the mark, the edit state
    // and the preview keep showing the same light.
    QImage light = m_chain.previewLight(n);
    if (light.isNull())
        return;

    if (m_consoles)
        m_consoles->markLight(button);
    m_chain.setLastLight(std::move(light));

    // A new light starts untouched: no turns or mirrors, neutral hue, full
    // opacity. The photo filter is the photo's, not the light's.
    ImageInfo& info = m_chain.imageInfo();
    info.setRotate(0.0f);
    info.setIsPortrait(true);
    info.setHorizontalFlip(false);
    info.setVerticalFlip(false);
    info.setHue(1.0f);
    info.setOpacity(1.0f);
    info.setLight(n);
    if (m_chain.lightFilter()) {
        m_chain.lightFilter()->setHue(1.0f);
        m_chain.lightFilter()->setOpacity(1.0f);
    }

    // On phones the hue and opacity pages may not be built yet; they read these
    // values from the edit state when they are.
    if (m_consoles) {
        m_consoles->showHue(1.0f * ui::kHueSliderScale, true);
        m_consoles->showOpacity(1.0f * ui::kOpacitySliderScale, true);
    }

    ResetLight();
}

void LightControls::changePhotoFilter(kit::Button* button)
{
    if (!button || (m_consoles && button == m_consoles->btnLastFilter()))
        return;
    if (m_consoles)
        m_consoles->markFilter(button);

    const int f = button->tag() - ui::tags::kFirstFilter;
    m_chain.imageInfo().setFilter(f);
    // changeFilter loads the new table and submits it; with a still photo the two
    // stills must follow for the stages to render.
    if (m_chain.photoFilter())
        m_chain.photoFilter()->changeFilter(f);
    m_chain.submitStills();
}

bool LightControls::restoreEditState(const recipe::EditState& s)
{
    QImage light = m_chain.previewLight(s.light);
    if (light.isNull())
        return false;
    // The preview light oriented the way the export orients its own; the turns
    // and mirrors above keep the two in step, so either way gives this picture.
    if (s.verticalFlip)
        light = ImageFilter::mirrorTopBottom(light);
    if (s.horizontalFlip)
        light = ImageFilter::mirrorLeftRight(light);
    if (s.rotate != 0.0f)
        light = ImageFilter::turn(light, double(s.rotate));
    m_chain.setLastLight(std::move(light));

    recipe::applyEditState(s, m_chain.imageInfo());

    if (m_chain.lightFilter()) {
        m_chain.lightFilter()->setHue(s.hue);
        m_chain.lightFilter()->setOpacity(s.opacity);
    }
    if (m_chain.photoFilter())
        m_chain.photoFilter()->changeFilter(s.filter);
    if (m_consoles)
        m_consoles->showEditState();
    ResetLight();
    m_chain.submitStills();
    return true;
}
