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

#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class PreviewChain;

namespace kit {
class Button;
class Label;
class ScrollView;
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

    // The user's own filters after the built-in ones, each with a cross that
    // removes it, and an "Import" button that adds one from a colour table file
    // (a failure is told in an alert and adds nothing). Removing the chosen
    // filter chooses "Original" first.
    // Returns the fault told to the user; empty when a filter was added or the
    // user cancelled.
    QString importUserFilter();
    bool removeUserFilter(int index);
    // Where the import asks for its file: given a folder to start in, the chosen
    // file or an empty string. The default is the desktop's file dialog.
    using TableFileChooser = std::function<QString(const QString& startFolder)>;
    static void setTableFileChooser(TableFileChooser chooser);
    static constexpr int kImportFilterTag = 690;
    static constexpr int kUserFilterRemoveTag = 691;

    kit::View* lightConsoleView() const { return m_lightConsoleView; }
    kit::View* filterConsoleView() const { return m_filterConsoleView; }
    kit::Button* btnLastLight() const override { return m_btnLastLight; }
    kit::Button* btnLastFilter() const override { return m_btnLastFilter; }
    kit::Label* lblLastFilter() const { return m_lblLastFilter; }

private:
    void markCurrentLight(kit::View* catalogue);
    void markCurrentFilter(kit::View* console);
    QRectF filterSlotFrame(int slot) const;
    void addUserFilterButtons();
    void askToRemoveUserFilter(int index, const QString& name);
    void showValue(int labelTag, int sliderTag, float sliderValue, bool moveSlider);

    kit::View* m_screen;
    const PreviewChain& m_chain;
    LightControls& m_controls;
    kit::View* m_lightConsoleView = nullptr;
    kit::View* m_filterConsoleView = nullptr;
    kit::Button* m_btnLastLight = nullptr;
    kit::Button* m_btnLastFilter = nullptr;
    kit::Label* m_lblLastFilter = nullptr;
    kit::ScrollView* m_filterScroll = nullptr;
    std::vector<kit::View*> m_userFilterViews;
};
