#pragma once
// The operations behind the light and filter consoles. Each one changes the edit
// state (from which the export rebuilds the picture), the preview chain's working
// copies and the console controls together, then refreshes the preview.
#include "edit/Recipe.h"

class PreviewChain;

namespace kit {
class Button;
class Slider;
} // namespace kit

// What the controls show their changes on: the consoles' marks of the chosen
// light and filter, and the hue and opacity values (see LightConsoles).
class LightConsoleMarks
{
public:
    virtual ~LightConsoleMarks() = default;
    virtual kit::Button* btnLastLight() const = 0;
    virtual kit::Button* btnLastFilter() const = 0;
    // Moves the mark to a light or filter button.
    virtual void markLight(kit::Button* button) = 0;
    virtual void markFilter(kit::Button* button) = 0;
    // Shows a slider value in its label, and on its slider too when `moveSlider`.
    virtual void showHue(float sliderValue, bool moveSlider) = 0;
    virtual void showOpacity(float sliderValue, bool moveSlider) = 0;
    // Moves the marks, labels and sliders to the edit state as it now is.
    virtual void showEditState() {}
};

class LightControls
{
public:
    explicit LightControls(PreviewChain& chain);
    LightControls(const LightControls&) = delete;
    LightControls& operator=(const LightControls&) = delete;

    // The consoles whose marks, labels and sliders follow the changes; none
    // until they are built.
    void setConsoles(LightConsoleMarks* consoles) { m_consoles = consoles; }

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

    // Puts a whole recorded edit state in place at once (a reopened recipe): the
    // light turned and mirrored as recorded, its hue and opacity, the filter,
    // the consoles following. False, with nothing changed, when the light
    // cannot be loaded.
    bool restoreEditState(const recipe::EditState& state);

private:
    PreviewChain& m_chain;
    LightConsoleMarks* m_consoles = nullptr;
};
