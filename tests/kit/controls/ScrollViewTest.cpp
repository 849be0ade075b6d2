/*
 * Drives a scroll view with scripted touches and a clock advanced by hand, then checks its offset,
 * its zoom scale and the callbacks its delegate received. The fixture puts the view under the
 * touch driver's root and gives it a recorder that counts what it is told. Slides, glides and
 * springs progress as the test advances the clock, so a position can be sampled on the way and
 * again at rest. The clamping test needs no touches and builds a bare view for each case.
 */
#include "platform/kit/controls/ScrollView.h"

#include "platform/kit/controls/Button.h"
#include "tests/kit/controls/TouchDriver.h"

#include <gtest/gtest.h>

using kit::ScrollView;

namespace {

// Counts delegate calls and keeps the arguments that tests compare. zoomView is the answer to
// viewForZooming; it starts as null, so a test that wants zooming must set it first.
struct Recorder : kit::ScrollViewDelegate {
    kit::View* zoomView = nullptr;
    int scrolls = 0;
    int zooms = 0;
    int endDecelerating = 0;
    int endZooming = 0;
    QList<bool> endDragging;
    qreal lastEndZoomScale = 0;
    void didScroll(ScrollView*) override { ++scrolls; }
    void didEndDragging(ScrollView*, bool decelerate) override { endDragging.append(decelerate); }
    void didEndDecelerating(ScrollView*) override { ++endDecelerating; }
    kit::View* viewForZooming(ScrollView*) override { return zoomView; }
    void didZoom(ScrollView*) override { ++zooms; }
    void didEndZooming(ScrollView*, kit::View*, qreal scale) override
    {
        ++endZooming;
        lastEndZoomScale = scale;
    }
};

struct ScrollFixture : ::testing::Test {
    ScrollFixture()
    {
        scroll = new ScrollView(QRectF(0, 0, 320, 400));
        // Content 1200 high in a view 400 high gives resting offsets from 0 to 800. The width fits
        // exactly, which leaves no sideways travel.
        scroll->setContentSize(QSizeF(320, 1200));
        scroll->setDelegate(&recorder);
        touch.root->addSubview(scroll);
    }
    kittest::TouchDriver touch;
    ScrollView* scroll = nullptr;
    Recorder recorder;
};

} // namespace

TEST(ScrollRange, OffsetsAreClampedToTheContentAndItsInsets)
{
    struct Case {
        QSizeF content;
        kit::EdgeInsets inset;
        QPointF wanted;
        QPointF clamped;
    };
    // The lowest offset is minus the leading inset and the highest is content plus trailing inset
    // minus view size: 1200 + 10 - 400 = 810 with insets, 3510 - 320 = 3190 for the wide strip.
    const Case cases[] = {
        {{320, 1200}, {}, {0, 900}, {0, 800}},
        {{320, 1200}, {}, {0, -30}, {0, 0}},
        {{320, 1200}, {44, 0, 10, 0}, {0, -60}, {0, -44}},
        {{320, 1200}, {44, 0, 10, 0}, {0, 900}, {0, 810}},
        {{3510, 60}, {}, {5000, 40}, {3190, 0}},
        {{100, 100}, {}, {50, 50}, {0, 0}}, // smaller than the view: nowhere to go
    };
    for (const Case& c : cases) {
        ScrollView s(QRectF(0, 0, 320, 400));
        s.setContentSize(c.content);
        s.setContentInset(c.inset);
        EXPECT_EQ(s.clampedOffset(c.wanted), c.clamped) << c.content.width() << "x" << c.content.height();
    }
}

TEST_F(ScrollFixture, SetContentOffsetMovesTheContentAndTellsTheDelegate)
{
    auto* child = new kit::View(QRectF(0, 500, 10, 10));
    scroll->addSubview(child);
    scroll->setContentOffset(QPointF(0, 450));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 450));
    EXPECT_EQ(recorder.scrolls, 1);
    // The child's content point 500 shows 50 points below the view's top.
    EXPECT_EQ(child->convertPointToView(QPointF(0, 0), nullptr), QPointF(0, 50));

    scroll->setContentOffset(QPointF(0, 100), true);
    // During an animated move contentOffset() still reports the old place until the clock runs.
    // The slide then reports several steps, so the count rises from 1 to more than 3.
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 450)); // slides there
    touch.clock.advance(1.0);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 100));
    EXPECT_GT(recorder.scrolls, 3);
}

TEST_F(ScrollFixture, DragMovesTheContentWithTheFinger)
{
    // The content starts to follow once the finger has moved far enough to be
    // a drag, and from there moves with it: it lags by that first stretch.
    touch.slowDrag(QPointF(160, 300), QPointF(160, 100), 100);
    EXPECT_NEAR(scroll->contentOffset().y(), 200 - kit::PanGestureRecognizer::kHysteresis, 2.0);
    EXPECT_EQ(scroll->contentOffset().x(), 0); // content no wider than the view
    ASSERT_EQ(recorder.endDragging.size(), 1);
    // A slow release must not start a glide, so the delegate hears false for decelerate.
    EXPECT_FALSE(recorder.endDragging[0]);
    EXPECT_FALSE(scroll->isDragging());
}

TEST_F(ScrollFixture, PastTheEdgeTheContentLagsAndSpringsBack)
{
    touch.drag(QPointF(160, 100), QPointF(160, 300), 10, 0.02, false);
    const qreal pulled = scroll->contentOffset().y();
    EXPECT_LT(pulled, -20);  // it follows ...
    EXPECT_GT(pulled, -200); // ... with resistance
    // The finger rests for 0.6 s before it lifts, so the release follows stillness and not the
    // quick pull. What moves the content afterwards is the spring back.
    for (int i = 0; i < 3; ++i) {
        touch.clock.advance(0.2);
        touch.input.touchMove(QPointF(160, 300));
    }
    touch.input.touchUp(QPointF(160, 300));
    EXPECT_TRUE(scroll->isDecelerating());
    touch.clock.advance(0.1);
    // A sample on the way: the offset lies between the pulled position and the edge, which shows a
    // gradual return and not a jump.
    EXPECT_LT(scroll->contentOffset().y(), 0);
    EXPECT_GT(scroll->contentOffset().y(), pulled);
    touch.clock.advance(1.0);
    EXPECT_EQ(scroll->contentOffset().y(), 0);
    EXPECT_EQ(recorder.endDecelerating, 1);
}

TEST_F(ScrollFixture, WithoutBounceTheContentStopsAtTheEdge)
{
    scroll->setBounces(false);
    touch.slowDrag(QPointF(160, 100), QPointF(160, 300));
    EXPECT_EQ(scroll->contentOffset().y(), 0);
    // Each drag covers 390 points at most, so two reach no further than 780. The third is needed
    // to run into the limit at 800.
    touch.slowDrag(QPointF(160, 390), QPointF(160, 0));
    touch.slowDrag(QPointF(160, 390), QPointF(160, 0));
    touch.slowDrag(QPointF(160, 390), QPointF(160, 0));
    EXPECT_EQ(scroll->contentOffset().y(), 800);
}

TEST_F(ScrollFixture, FlickGlidesOnAndComesToRestInRange)
{
    // Fast: 200 points in 0.1 s.
    touch.drag(QPointF(160, 300), QPointF(160, 100), 5, 0.02);
    // The offset at release is the base for the glide: 0.3 s later it must be over 50 points
    // further, with no finger down.
    const qreal released = scroll->contentOffset().y();
    ASSERT_EQ(recorder.endDragging.size(), 1);
    EXPECT_TRUE(recorder.endDragging[0]);
    touch.clock.advance(0.3);
    const qreal gliding = scroll->contentOffset().y();
    EXPECT_GT(gliding, released + 50);
    touch.clock.advance(10);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder.endDecelerating, 1);
    EXPECT_GE(scroll->contentOffset().y(), gliding);
    EXPECT_LE(scroll->contentOffset().y(), 800);
}

TEST_F(ScrollFixture, DragStartingOnAButtonScrollsAndCancelsTheButton)
{
    int taps = 0;
    int cancels = 0;
    auto* button = new kit::Button(QRectF(100, 100, 120, 120));
    button->addTarget(kit::TouchUpInside, [&](kit::Control*) { ++taps; });
    button->addTarget(kit::TouchCancel, [&](kit::Control*) { ++cancels; });
    scroll->addSubview(button);
    touch.slowDrag(QPointF(160, 200), QPointF(160, 150), 25);
    EXPECT_NEAR(scroll->contentOffset().y(), 50 - kit::PanGestureRecognizer::kHysteresis, 2.0);
    EXPECT_EQ(taps, 0);
    // Once the touch becomes a drag the button loses it: one cancel arrives and no tap.
    EXPECT_EQ(cancels, 1);
    // A tap still reaches it.
    touch.tap(QPointF(160, 100));
    // The button moved up with the content but still covers the tapped point, so this tap also
    // shows that the earlier cancel left it usable.
    EXPECT_EQ(taps, 1);
}

TEST_F(ScrollFixture, ZoomIsLimitedAndScalesTheContent)
{
    auto* image = new kit::View(QRectF(0, 0, 427, 320));
    scroll->addSubview(image);
    scroll->setContentSize(QSizeF(427, 320));
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(5);
    recorder.zoomView = image;

    scroll->setZoomScale(2);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(recorder.zooms, 1);
    // Zooming scales the content size along with the zoomed view's frame: 427 x 320 at 2 is 854 x
    // 640.
    EXPECT_EQ(scroll->contentSize(), QSizeF(854, 640));
    EXPECT_EQ(image->frame(), QRectF(0, 0, 854, 640));
    scroll->setZoomScale(10);
    EXPECT_EQ(scroll->zoomScale(), 5);
    scroll->setZoomScale(0.2);
    EXPECT_EQ(scroll->zoomScale(), 1);
    // Back at scale 1 the frame must equal the first one exactly, so going through 5 may leave no
    // rounding behind.
    EXPECT_EQ(image->frame(), QRectF(0, 0, 427, 320));

    // Without a view to zoom nothing changes.
    recorder.zoomView = nullptr;
    const int zooms = recorder.zooms;
    // 3 lies within the limits 1 to 5, so only the missing zoom view can hold the scale at 1.
    scroll->setZoomScale(3);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(recorder.zooms, zooms);
}

TEST_F(ScrollFixture, WheelPinchZoomsAboutThePointerAndSpringsBackFromPastTheLimit)
{
    auto* image = new kit::View(QRectF(0, 0, 320, 400));
    scroll->addSubview(image);
    scroll->setContentSize(QSizeF(320, 400));
    scroll->setMaximumZoomScale(2);
    recorder.zoomView = image;

    // Zoom in about the view's centre: the content point there stays.
    touch.input.syntheticPinch(QPointF(160, 200), 1.5);
    EXPECT_NEAR(scroll->zoomScale(), 1.5, 1e-6);
    // The content point under the pointer goes from (160, 200) to (240, 300) at 1.5. Keeping it
    // under the pointer takes an offset of (240 - 160, 300 - 200) = (80, 100).
    EXPECT_NEAR(scroll->contentOffset().x(), 80, 1e-6);
    EXPECT_NEAR(scroll->contentOffset().y(), 100, 1e-6);
    EXPECT_GT(recorder.zooms, 0);

    // Further than the maximum: it overshoots while pinching, then settles.
    touch.input.syntheticPinch(QPointF(160, 200), 2.0);
    // 1.5 times 2.0 asks for 3. The result lies between the maximum of 2 and that 3, so the excess
    // is damped, not cut off.
    EXPECT_GT(scroll->zoomScale(), 2);
    EXPECT_LT(scroll->zoomScale(), 3);
    // No finger lifts after a synthetic pinch; it ends when this much time passes without another
    // one. The second advance lets the zoom settle. Both pinches came without time between them,
    // so they count as one gesture with one end callback.
    touch.clock.advance(kit::EventDispatcher::kSyntheticGestureEnd + 0.05);
    touch.clock.advance(1.0);
    EXPECT_NEAR(scroll->zoomScale(), 2, 1e-9);
    EXPECT_EQ(recorder.endZooming, 1);
    EXPECT_NEAR(recorder.lastEndZoomScale, 2, 1e-9);
    // Clamping the resting offset changes nothing, so the content also settled inside its range.
    EXPECT_EQ(scroll->contentOffset(), scroll->clampedOffset(scroll->contentOffset()));
}
