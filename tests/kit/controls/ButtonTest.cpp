/*
 * Checks how a button picks its title, image and colour for its state, lays out its image, turns
 * touches into actions and draws itself while touched. The state and layout tests use a button on
 * its own. The others use a fixture that puts one under the touch driver's root view and counts
 * the actions that fire. Touches enter through the driver, and the gesture test also moves the
 * driver's clock by hand, so nothing waits on real time. The drawing tests render the root view
 * and read the pixel at the button's centre.
 */
#include "platform/kit/controls/Button.h"
#include "platform/kit/GestureRecognizer.h"

#include "tests/kit/controls/TouchDriver.h"

#include <QPainter>
#include <gtest/gtest.h>

using kit::Button;
using kit::Control;

namespace {

QImage solid(const QColor& color, int side = 10)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return img;
}

// The button covers 100 to 140 both ways, so (120, 120) is its centre. It is handed to the root
// view and not deleted here. The counters tell a release inside, a release outside and a cancelled
// touch apart.
struct ButtonFixture : ::testing::Test {
    ButtonFixture()
    {
        button = new Button(QRectF(100, 100, 40, 40));
        touch.root->addSubview(button);
        button->addTarget(kit::TouchUpInside, [this](Control*) { ++upInside; });
        button->addTarget(kit::TouchUpOutside, [this](Control*) { ++upOutside; });
        button->addTarget(kit::TouchCancel, [this](Control*) { ++cancelled; });
    }
    kittest::TouchDriver touch;
    Button* button = nullptr;
    int upInside = 0;
    int upOutside = 0;
    int cancelled = 0;
};

} // namespace

TEST(ButtonStates, ValuesFallBackFromCombinedStatesToSelectedThenHighlightedThenNormal)
{
    struct Case {
        const char* name;
        bool setHighlighted;
        bool setSelected;
        bool highlighted;
        bool selected;
        const char* expected;
    };
    // The first two flags say which titles are set beside the normal one, the next two which state
    // the button is in. No title is set for the combined state, so "selected and highlighted" has
    // to choose between S and H, and S wins.
    const Case cases[] = {
        {"normal", true, true, false, false, "N"},
        {"highlighted set", true, true, true, false, "H"},
        {"highlighted unset", false, true, true, false, "N"},
        {"selected", true, true, false, true, "S"},
        {"selected and highlighted", true, true, true, true, "S"},
        {"selected unset, highlighted", true, false, true, true, "H"},
        {"nothing but normal", false, false, true, true, "N"},
    };
    for (const Case& c : cases) {
        // A new button for each case keeps titles from carrying over.
        Button b;
        b.setTitle("N");
        if (c.setHighlighted)
            b.setTitle("H", kit::StateHighlighted);
        if (c.setSelected)
            b.setTitle("S", kit::StateSelected);
        b.setHighlighted(c.highlighted);
        b.setSelected(c.selected);
        EXPECT_EQ(b.currentTitle(), QString(c.expected)) << c.name;
    }
}

TEST(ButtonStates, ImagesAndTitleColoursFollowTheState)
{
    Button b(QRectF(0, 0, 50, 50));
    const QImage normal = solid(Qt::red);
    const QImage selected = solid(Qt::blue);
    b.setImage(normal);
    b.setImage(selected, kit::StateSelected);
    b.setTitleColor(QColor(105, 105, 105));
    b.setTitleColor(QColor(254, 112, 34), kit::StateSelected);
    // The cache key names the image data, not its look: equal keys mean the button gives back the
    // very image it was given, not a converted copy.
    EXPECT_EQ(b.currentImage().cacheKey(), normal.cacheKey());
    EXPECT_EQ(b.currentTitleColor(), QColor(105, 105, 105));
    b.setSelected(true);
    EXPECT_EQ(b.currentImage().cacheKey(), selected.cacheKey());
    EXPECT_EQ(b.currentTitleColor(), QColor(254, 112, 34));
    // Exactly what was set for a state, without fallback.
    EXPECT_TRUE(b.imageForState(kit::StateHighlighted).isNull());
}

TEST(ButtonLayout, ImageIsCentredAtItsSizeAndShrinksToFit)
{
    Button b(QRectF(0, 0, 70, 70));
    QImage image = solid(Qt::red, 60);
    image.setDevicePixelRatio(2); // 30 x 30 points
    b.setImage(image);
    // 30 points centred in 70 leave (70 - 30) / 2 = 20 on each side.
    EXPECT_EQ(b.imageRect(), QRectF(20, 20, 30, 30));
    b.setBounds(QRectF(0, 0, 20, 40));
    // The width of 20 is the tighter side, so 30 x 30 shrinks to 20 x 20 and keeps its shape. The
    // spare height puts it at (40 - 20) / 2 = 10.
    EXPECT_EQ(b.imageRect(), QRectF(0, 10, 20, 20));
}

// The action belongs to the release, and the highlight ends with it.
TEST_F(ButtonFixture, TapFiresTouchUpInsideOnceAndHighlightsWhileDown)
{
    touch.input.touchDown(QPointF(120, 120));
    EXPECT_TRUE(button->isHighlighted());
    touch.input.touchUp(QPointF(120, 120));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(upInside, 1);
    EXPECT_EQ(upOutside, 0);
}

TEST_F(ButtonFixture, ReleaseWithinTheSlopCountsAsInsideAndFurtherOutDoesNot)
{
    // 60 points right of the button's edge: still inside the slop margin.
    touch.drag(QPointF(120, 120), QPointF(200, 120));
    EXPECT_EQ(upInside, 1);

    // One touch crosses the margin several times. Only the place of release decides the action,
    // while the highlight follows the finger on the way.
    touch.input.touchDown(QPointF(120, 120));
    touch.input.touchMove(QPointF(260, 120)); // 120 points out
    EXPECT_FALSE(button->isHighlighted());
    touch.input.touchMove(QPointF(130, 125)); // back in
    EXPECT_TRUE(button->isHighlighted());
    // 160 points below the button's lower edge at 140. The inside count of 1 afterwards is still
    // the one from the drag above.
    touch.input.touchMove(QPointF(130, 300));
    touch.input.touchUp(QPointF(130, 300));
    EXPECT_EQ(upInside, 1);
    EXPECT_EQ(upOutside, 1);
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ButtonFixture, DisabledButtonLetsTouchesThroughAndFiresNothing)
{
    int below = 0;
    // Covers 90 to 150, so the tap at (120, 120) lies within both buttons. It sits below the
    // fixture's button and gets the touch only if that one lets it pass.
    auto* under = new Button(QRectF(90, 90, 60, 60));
    under->addTarget(kit::TouchUpInside, [&](Control*) { ++below; });
    touch.root->insertSubviewBelow(under, button);
    button->setEnabled(false);
    touch.tap(QPointF(120, 120));
    EXPECT_EQ(upInside, 0);
    EXPECT_EQ(below, 1);
}

TEST_F(ButtonFixture, ActionMayDiscardTheButton)
{
    // QPointer turns null when the button is destroyed. The fixture's plain pointer dangles from
    // then on, so nothing after the tap may use it.
    QPointer<Button> guard(button);
    int later = 0;
    button->addTarget(kit::TouchUpInside, [&](Control* sender) {
        sender->removeFromSuperview();
        delete sender;
    });
    // Added after the deleting action. Sending must stop once the sender is gone, or it would go
    // on through a destroyed button's list.
    button->addTarget(kit::TouchUpInside, [&](Control*) { ++later; });
    touch.tap(QPointF(120, 120));
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(later, 0);
}

TEST_F(ButtonFixture, GlowShowsOnlyWhileTouchedWhenAsked)
{
    touch.root->setBackgroundColor(Qt::black);
    button->setShowsTouchWhenHighlighted(true);
    // At scale 1 a point is a pixel. The button has neither image nor title here, so light at its
    // centre on the black root comes from the glow.
    auto centreBrightness = [&] {
        const QImage img = kit::renderToImage(touch.root.get(), 1);
        return qGray(img.pixel(120, 120));
    };
    EXPECT_LT(centreBrightness(), 20);
    touch.input.touchDown(QPointF(120, 120));
    EXPECT_GT(centreBrightness(), 150);
    touch.input.touchUp(QPointF(120, 120));
    EXPECT_LT(centreBrightness(), 20);
}

TEST_F(ButtonFixture, TouchedImageDarkensWithoutAHighlightedImage)
{
    // The image is as large as the button, so its centre pixel is pure white, 255, when drawn
    // unchanged.
    button->setImage(solid(Qt::white, 40));
    auto centre = [&] { return qGray(kit::renderToImage(touch.root.get(), 1).pixel(120, 120)); };
    EXPECT_EQ(centre(), 255);
    touch.input.touchDown(QPointF(120, 120));
    EXPECT_LT(centre(), 200);
    touch.input.touchUp(QPointF(120, 120));
    // With an image set for the highlighted state, the same white has to come out undimmed: that
    // image already shows the touch.
    button->setImage(solid(Qt::white, 40), kit::StateHighlighted);
    touch.input.touchDown(QPointF(120, 120));
    EXPECT_EQ(centre(), 255);
    touch.input.touchUp(QPointF(120, 120));
}

TEST_F(ButtonFixture, AButtonKeepsItsTapFromAnAncestorsSingleTapButNotFromADoubleTap)
{
    // Both recognisers sit on the root view, the button's ancestor, and so compete with it for the
    // same touches.
    auto* single = new kit::TapGestureRecognizer;
    auto* twice = new kit::TapGestureRecognizer;
    twice->setNumberOfTapsRequired(2);
    int singles = 0, doubles = 0;
    single->addTarget([&](kit::GestureRecognizer*) { ++singles; });
    twice->addTarget([&](kit::GestureRecognizer*) { ++doubles; });
    touch.root->addGestureRecognizer(single);
    touch.root->addGestureRecognizer(twice);

    touch.tap(QPointF(120, 120));
    // Lets the wait for a second tap run out before counting, so a single tap reported late would
    // still be caught.
    touch.clock.advance(1.0);
    EXPECT_EQ(upInside, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(singles, 0);

    // Beside the button the ancestor's tap works as before.
    touch.tap(QPointF(20, 20));
    touch.clock.advance(1.0);
    EXPECT_EQ(singles, 1);

    // A double tap is not the button's action: the ancestor still gets it.
    touch.tap(QPointF(120, 120));
    // A short gap, so that the two taps join into a double tap.
    touch.clock.advance(0.1);
    touch.tap(QPointF(120, 120));
    touch.clock.advance(1.0);
    EXPECT_EQ(doubles, 1);
}
