// Tab's ring: which controls it visits and in what order, what Space and the
// arrows do to the control under it, and where the ring is drawn.
#include "platform/kit/controls/FocusChain.h"

#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/controls/Slider.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A small tree in which three controls can take the focus: `a`, the slider and `g`. The rest are
// there to be skipped, each for a different reason. The counters record button presses and slider
// changes.
struct FocusChainTest : ::testing::Test {
    FocusChainTest()
    {
        // In drawing order: a, a hidden b, c at alpha 0, a disabled d, e
        // inside a hidden panel, f inside a panel taking no touches, the
        // slider, g inside a scroll view far below its window.
        a = button(root.get(), 10);
        // The controls to be skipped are not kept in members, since the tests check for them only
        // by their absence from the ring.
        button(root.get(), 20)->setHidden(true);
        button(root.get(), 30)->setAlpha(0);
        button(root.get(), 40)->setEnabled(false);
        auto* hiddenPanel = new kit::View(QRectF(0, 100, 100, 50));
        hiddenPanel->setHidden(true);
        root->addSubview(hiddenPanel);
        button(hiddenPanel, 0);
        auto* deafPanel = new kit::View(QRectF(0, 150, 100, 50));
        deafPanel->setUserInteractionEnabled(false);
        root->addSubview(deafPanel);
        button(deafPanel, 0);
        slider = new kit::Slider(QRectF(10, 200, 200, 30));
        // The range is widened first, so that 50 lies within it when set. The target is added
        // after both, so this setup does not count as a change.
        slider->setMaximumValue(100);
        slider->setValue(50);
        slider->addTarget(kit::ValueChanged, [this](kit::Control*) { ++changes; });
        root->addSubview(slider);
        scroll = new kit::ScrollView(QRectF(0, 240, 300, 100));
        scroll->setContentSize(QSizeF(300, 1000));
        root->addSubview(scroll);
        // At 800 in a window 100 high, `g` is out of sight but can be scrolled to, and so still
        // counts as reachable.
        g = button(scroll, 800);
        a->addTarget(kit::TouchUpInside, [this](kit::Control*) { ++presses; });
        chain.setRoot(root.get());
    }

    // The parent takes the new button, and `y` is in the parent's coordinates.
    static kit::Button* button(kit::View* parent, qreal y)
    {
        auto* b = new kit::Button(QRectF(10, y, 40, 20));
        parent->addSubview(b);
        return b;
    }

    // Declared before the chain and so destroyed after it: the chain never outlives the views it
    // points to.
    std::unique_ptr<kit::View> root = std::make_unique<kit::View>(QRectF(0, 0, 300, 400));
    kit::FocusChain chain;
    kit::Button* a = nullptr;
    kit::Button* g = nullptr;
    kit::Slider* slider = nullptr;
    kit::ScrollView* scroll = nullptr;
    int presses = 0;
    int changes = 0;
};

} // namespace

TEST_F(FocusChainTest, TabVisitsOnlyControlsTheUserCouldTouchInOrderAndWrapsRound)
{
    EXPECT_EQ(kit::FocusChain::focusableControls(root.get()), (QList<kit::Control*>{a, slider, g}));
    // The fourth Tab wraps from the last control back to the first.
    const QList<kit::Control*> forward = {a, slider, g, a};
    for (kit::Control* expected : forward) {
        EXPECT_TRUE(chain.handleKey(Qt::Key_Tab, Qt::NoModifier));
        EXPECT_EQ(chain.focused(), expected);
    }
    // Shift+Tab may arrive as Backtab or as Tab with Shift held, and both must step back: from `a`
    // round to `g`, then to the slider.
    EXPECT_TRUE(chain.handleKey(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(chain.focused(), g);
    EXPECT_TRUE(chain.handleKey(Qt::Key_Tab, Qt::ShiftModifier));
    EXPECT_EQ(chain.focused(), slider);

    // The first Shift+Tab goes to the last control.
    kit::FocusChain fresh;
    fresh.setRoot(root.get());
    EXPECT_TRUE(fresh.focusPrevious());
    EXPECT_EQ(fresh.focused(), g);

    // A root that shows nothing has nothing to focus.
    root->setAlpha(0);
    // The slider had the focus until now. The failed step must also clear it and take the ring
    // away, not leave them on a control that cannot be seen.
    EXPECT_FALSE(chain.focusNext());
    EXPECT_EQ(chain.focused(), nullptr);
    EXPECT_EQ(chain.ring(), nullptr);
}

TEST_F(FocusChainTest, TheRingSurroundsTheControlAndAControlOutOfSightIsScrolledIn)
{
    chain.focusNext();
    ASSERT_NE(chain.ring(), nullptr);
    // The ring is a sibling of the control, so their frames share coordinates and can be compared
    // directly. Inside a scroll view it also moves with the content.
    EXPECT_EQ(chain.ring()->superview(), root.get());
    EXPECT_TRUE(chain.ring()->frame().contains(a->frame()));
    EXPECT_FALSE(chain.ring()->isUserInteractionEnabled()) << "the ring takes no touches";

    chain.focusNext();
    chain.focusNext();
    ASSERT_EQ(chain.focused(), g);
    EXPECT_EQ(chain.ring()->superview(), scroll);
    // The visible part of the content. `g` spans 800 to 820, so the offset has to end up between
    // 720 and 800.
    const QRectF window(scroll->contentOffset(), scroll->bounds().size());
    EXPECT_TRUE(window.contains(g->frame())) << "scrolled to " << scroll->contentOffset().y();

    // `g` is still under the new root, yet the focus is dropped.
    chain.setRoot(scroll);
    EXPECT_EQ(chain.focused(), nullptr) << "a new root drops the focus";
    EXPECT_EQ(chain.ring(), nullptr);
}

TEST_F(FocusChainTest, SpacePressesTheButtonAndTheArrowsStepTheSlider)
{
    // False means the key was not used.
    EXPECT_FALSE(chain.handleKey(Qt::Key_Space, Qt::NoModifier)) << "nothing focused";
    chain.focusNext();
    EXPECT_TRUE(chain.handleKey(Qt::Key_Space, Qt::NoModifier));
    EXPECT_TRUE(chain.handleKey(Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(presses, 2);
    EXPECT_FALSE(chain.handleKey(Qt::Key_Right, Qt::NoModifier)) << "arrows are not for buttons";
    // A modifier such as Control makes it a different key press, which the chain leaves alone.
    EXPECT_FALSE(chain.handleKey(Qt::Key_Space, Qt::ControlModifier));

    chain.focusNext();
    ASSERT_EQ(chain.focused(), slider);
    // A plain arrow moves by 1 and Shift makes it 10, with right and up increasing: 50, 51, 61,
    // 51, 50.
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        float value;
    } steps[] = {
        {Qt::Key_Right, Qt::NoModifier, 51},  {Qt::Key_Up, Qt::ShiftModifier, 61},
        {Qt::Key_Left, Qt::ShiftModifier, 51}, {Qt::Key_Down, Qt::NoModifier, 50},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(chain.handleKey(s.key, s.mods));
        EXPECT_FLOAT_EQ(slider->value(), s.value);
    }
    EXPECT_EQ(changes, 4);
    // At the end of its range the slider stays and reports nothing.
    slider->setValue(100);
    // The key still counts as handled though the value cannot move. The count staying at 4 also
    // shows that setValue() from code reports no change.
    EXPECT_TRUE(chain.handleKey(Qt::Key_Right, Qt::NoModifier));
    EXPECT_FLOAT_EQ(slider->value(), 100);
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(chain.handleKey(Qt::Key_Space, Qt::NoModifier)) << "Space is not for sliders";
}
