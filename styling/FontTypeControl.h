#pragma once
// The font browser's catalog control: four image buttons side by side (All,
// Recommended, My Fonts, Recent) over a grey highlight that slides under the
// chosen one. Choosing another button sends the value-changed event; the one
// already chosen does nothing.
#include "platform/kit/controls/Control.h"

namespace kit {
class Button;
}

class FontTypeControl : public kit::Control
{
    Q_OBJECT
public:
    // Four equal buttons across `frame`, button `index` (0 to 3) chosen.
    FontTypeControl(const QRectF& frame, int index);
    ~FontTypeControl() override;

    // The buttons' actions: choose button k - 1.
    void selectedType1();
    void selectedType2();
    void selectedType3();
    void selectedType4();

    int selectedSegmentIndex() const { return m_selectedIndex; }
    kit::View* activeBG() const { return m_activeBG; }
    kit::Button* btnType(int index) const;

    static constexpr double kSlideDuration = 0.25;

private:
    void selectType(int index);

    int m_selectedIndex = 0;
    kit::View* m_activeBG = nullptr;
    kit::Button* m_buttons[4] = {};
};
