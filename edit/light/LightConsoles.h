#pragma once
// The light and filter consoles: the catalogue of 50 lights, the hue and opacity
// sliders, the turn and mirror buttons and the catalogue of 21 photo filters.
// Phones show each console as a strip under the preview (the light console with
// four lazily built tab pages); tablets as a panel to the right of the preview.
// The controls call the operations of LightControls; the consoles keep the marks
// of the chosen light and filter and show the values those operations set.
//
// The console views belong to the screen's view hierarchy; the pointers here
// are into it.
#include "edit/light/LightControls.h"

class PreviewChain;

namespace kit {
class Button;
class Label;
class View;
} // namespace kit

class LightConsoles : public LightConsoleMarks
{
public:
    // Consoles for the main screen whose view is `screen`, showing the edit state
    // of `chain` and wired to `controls`.
    LightConsoles(kit::View* screen, const PreviewChain& chain, LightControls& controls);
    LightConsoles(const LightConsoles&) = delete;
    LightConsoles& operator=(const LightConsoles&) = delete;

    // Phones.
    void setLightConsoleView_Phone();
    void changeLightConsoleCatalog(kit::Button* tab);
    void initEffectConsole();
    void initHueConsole();
    void initOpacityConsole();
    void initFlipConsole();
    void setFilterConsoleView_Phone();
    // Tablets.
    void setLightConsoleView();
    void setFilterConsoleView();

    // The marks and values the controls show their changes on. A page not built
    // yet reads the edit state instead when it is.
    void markLight(kit::Button* button) override;
    void markFilter(kit::Button* button) override;
    void showHue(float sliderValue, bool moveSlider) override;
    void showOpacity(float sliderValue, bool moveSlider) override;
    void showEditState() override;

    kit::View* lightConsoleView() const { return m_lightConsoleView; }
    kit::View* filterConsoleView() const { return m_filterConsoleView; }
    kit::Button* btnLastLight() const override { return m_btnLastLight; }
    kit::Button* btnLastFilter() const override { return m_btnLastFilter; }
    kit::Label* lblLastFilter() const { return m_lblLastFilter; }

private:
    void markCurrentLight(kit::View* catalogue);
    void markCurrentFilter(kit::View* console);
    void showValue(int labelTag, int sliderTag, float sliderValue, bool moveSlider);

    kit::View* m_screen;
    const PreviewChain& m_chain;
    LightControls& m_controls;
    kit::View* m_lightConsoleView = nullptr;
    kit::View* m_filterConsoleView = nullptr;
    kit::Button* m_btnLastLight = nullptr;
    kit::Button* m_btnLastFilter = nullptr;
    kit::Label* m_lblLastFilter = nullptr;
};
