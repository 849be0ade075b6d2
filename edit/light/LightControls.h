#pragma once
// The operations behind the light and filter consoles. Each one changes the edit
// state (from which the export rebuilds the picture), the preview chain's working
// copies and the console controls together, then refreshes the preview.
class PreviewChain;
class LightConsoles;

namespace kit {
class Button;
class Slider;
} // namespace kit

class LightControls
{
public:
    explicit LightControls(PreviewChain& chain);
    LightControls(const LightControls&) = delete;
    LightControls& operator=(const LightControls&) = delete;

    // The consoles whose marks, labels and sliders follow the changes; none
    // until they are built.
    void setConsoles(LightConsoles* consoles) { m_consoles = consoles; }

    // A light button of the catalogue (tagged by its light): the new light,
    // untouched, with neutral hue and full opacity.
    void changeLightEffect(kit::Button* button);
    void changeHue(kit::Slider* slider);
    void changeOpacity(kit::Slider* slider);
    // Shows the light as turned and mirrored so far.
    void ResetLight();
    void leftRotate();
    void rightRotate();
    void flipHorizontal();
    void flipVertical();
    // A filter button of the catalogue (tagged by its filter).
    void changePhotoFilter(kit::Button* button);

private:
    PreviewChain& m_chain;
    LightConsoles* m_consoles = nullptr;
};
