// The mouse wheel and touchpads over scroll views, through the window.
#include "platform/kit/controls/ScrollView.h"

#include "platform/kit/EventDispatcher.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/WindowHost.h"
#include "platform/kit/controls/Button.h"

#include <QCoreApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using kit::ScrollView;

namespace {

// One instance serves every scroll view a test adds, so scrolls counts across all of them. With
// zoomView left null there is nothing to zoom, and the wheel is free to scroll.
struct Delegate : kit::ScrollViewDelegate {
    kit::View* zoomView = nullptr;
    int scrolls = 0;
    void didScroll(ScrollView*) override { ++scrolls; }
    kit::View* viewForZooming(ScrollView*) override { return zoomView; }
};

// A window at two pixels per point whose whole area is a stage that takes
// pinches; scroll views go on the stage.
struct WheelFixture : ::testing::Test {
    WheelFixture()
    {
        stage = new kit::View(QRectF(0, 0, 320, 480));
        host.rootView()->addSubview(stage);
        // The stage lies behind the scroll views and records each state of a pinch. A wheel step
        // that no scroll view takes therefore shows up here as "began", and an empty list proves
        // that a scroll view kept it.
        auto* pinch = new kit::PinchGestureRecognizer(
            [this](kit::GestureRecognizer* g) { stagePinches << kit::GestureRecognizer::stateName(g->state()); });
        stage->addGestureRecognizer(pinch);
    }

    ScrollView* addScrollView(const QRectF& frame, const QSizeF& content)
    {
        auto* scroll = new ScrollView(frame);
        scroll->setContentSize(content);
        // Attached after the content size is set, so nothing that sizing does is counted as a
        // scroll.
        scroll->setDelegate(&delegate);
        stage->addSubview(scroll);
        return scroll;
    }

    // Viewport pixels per point.
    qreal pixelsPerPoint() const { return host.scale() / host.devicePixelRatioF(); }

    // Takes a position in points and sends the event straight to the viewport, so the result can
    // be checked on the next line. A mouse gives only the angle; a touchpad also gives pixels.
    void wheel(const QPointF& points, QPoint angle, QPoint pixels = QPoint())
    {
        QWidget* vp = host.viewport();
        const QPointF pos = points * pixelsPerPoint();
        QWheelEvent e(pos, vp->mapToGlobal(pos), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
        QCoreApplication::sendEvent(vp, &e);
    }

    // Declared before the host, so the clock is in place when the window is built and is still
    // there when its views are destroyed.
    kit::TestClock clock;
    kit::WindowHost host{QSizeF(320, 480), 2};
    kit::View* stage = nullptr;
    QStringList stagePinches;
    Delegate delegate;
};

} // namespace

TEST_F(WheelFixture, WheelAxesMapToTheAxesTheContentScrollsAlong)
{
    // One notch is 120; a positive angle rolls towards the content's start.
    struct Case {
        const char* name;
        QSizeF content;
        QPoint angle;
        QPointF offset;
    };
    // One notch moves the content 40 points, against the sign of the angle. Content that overflows
    // only sideways takes both axes, so two notches add up to 80; content that overflows only
    // downwards ignores the horizontal one; a grid keeps the axes apart.
    const Case cases[] = {
        {"strip, vertical wheel", {1000, 80}, {0, -120}, {40, 0}},
        {"strip, horizontal wheel", {1000, 80}, {-120, 0}, {40, 0}},
        {"strip, both wheels add up", {1000, 80}, {-120, -120}, {80, 0}},
        {"list, vertical wheel", {320, 600}, {0, -120}, {0, 40}},
        {"list, horizontal wheel has nowhere to go", {320, 600}, {-120, 0}, {0, 0}},
        {"list, half a notch", {320, 600}, {0, -60}, {0, 20}},
        {"grid, vertical wheel", {1000, 600}, {0, -120}, {0, 40}},
        {"grid, both wheels", {1000, 600}, {-120, -240}, {40, 80}},
    };
    for (const Case& c : cases) {
        ScrollView* scroll = addScrollView(QRectF(0, 0, 320, 200), c.content);
        wheel(QPointF(160, 100), c.angle);
        EXPECT_EQ(scroll->contentOffset(), c.offset) << c.name;
        // Each case starts with a new view at offset zero. The old one has to go first, as they
        // all share the same frame and the same wheel position.
        delete scroll;
    }
    // This includes the list whose horizontal wheel moved nothing: the step was still taken and
    // did not fall through to the stage.
    EXPECT_TRUE(stagePinches.isEmpty());
}

TEST_F(WheelFixture, AStripScrollsUnderItsButtonsStopsAtItsEndsAndTellsTheDelegate)
{
    ScrollView* strip = addScrollView(QRectF(0, 300, 320, 80), QSizeF(1000, 80));
    strip->addSubview(new kit::Button(QRectF(0, 0, 80, 80)));
    const QPointF overButton(40, 340);

    // A touchpad reports pixels: 30 viewport pixels move the content 30 / (pixels per point).
    wheel(overButton, QPoint(0, -120), QPoint(0, -30));
    // The event carries both an angle and pixels, and the pixels win: the angle alone would have
    // moved 40 points, whereas 30 pixels at two pixels per point move 15.
    EXPECT_NEAR(strip->contentOffset().x(), 30 / pixelsPerPoint(), 1e-9);
    EXPECT_EQ(delegate.scrolls, 1);

    // Rolling back past the start stops at the start; a step that moves
    // nothing is not reported.
    wheel(overButton, QPoint(0, 120 * 3));
    // Three notches ask for 120 points back, far more than the strip has moved, so the offset is
    // held at 0. It did change, so the delegate hears of it once.
    EXPECT_EQ(strip->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(delegate.scrolls, 2);
    wheel(overButton, QPoint(0, 120));
    EXPECT_EQ(strip->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(delegate.scrolls, 2);

    // Far past the end: it stops there and does not spring.
    wheel(overButton, QPoint(0, -120 * 30));
    // Thirty notches ask for 1200 points, but the last possible offset is 1000 - 320 = 680. The
    // clock then runs on to show that no bounce or glide follows.
    EXPECT_EQ(strip->contentOffset(), QPointF(680, 0));
    clock.advance(1.0);
    EXPECT_EQ(strip->contentOffset(), QPointF(680, 0));
    EXPECT_EQ(delegate.scrolls, 3);
    // Taken even at the edge: the stage behind does not pinch.
    EXPECT_TRUE(stagePinches.isEmpty());
}

TEST_F(WheelFixture, TheWheelStopsAGlideWhereItPutsTheContent)
{
    ScrollView* strip = addScrollView(QRectF(0, 300, 320, 80), QSizeF(3000, 80));
    // Touches go directly to the dispatcher and are given in points, with no conversion to
    // viewport pixels.
    kit::EventDispatcher* input = host.dispatcher();
    input->touchDown(QPointF(300, 340));
    // Thirty points every hundredth of a second is 3000 points per second, and the finger lifts
    // with no pause, so the strip glides on. Its 3000 points of content leave room for that.
    for (int i = 1; i <= 5; ++i) {
        clock.advance(0.01);
        input->touchMove(QPointF(300 - 30 * i, 340));
    }
    input->touchUp(QPointF(150, 340));
    clock.advance(0.05);
    ASSERT_TRUE(strip->isDecelerating());

    // Read in the middle of the glide. The wheel adds its 40 points to this offset, and two
    // seconds later the strip must still be there, so the glide is over and not just paused.
    const QPointF before = strip->contentOffset();
    wheel(QPointF(160, 340), QPoint(0, -120));
    EXPECT_FALSE(strip->isDecelerating());
    EXPECT_EQ(strip->contentOffset(), before + QPointF(40, 0));
    clock.advance(2.0);
    EXPECT_EQ(strip->contentOffset(), before + QPointF(40, 0));
}

TEST_F(WheelFixture, WhereNoScrollViewTakesTheWheelItPinches)
{
    struct Case {
        const char* name;
        std::function<void(ScrollView*)> setup;
    };
    // Two ways for a strip to refuse the wheel: 320 points of content in a 320-point view leave
    // nowhere to go, and a disabled strip does not scroll even though its content is wider.
    const Case cases[] = {
        {"content fits the view", [](ScrollView* s) { s->setContentSize(QSizeF(320, 80)); }},
        {"scrolling is off", [](ScrollView* s) { s->setScrollEnabled(false); }},
    };
    for (const Case& c : cases) {
        stagePinches.clear();
        ScrollView* strip = addScrollView(QRectF(0, 300, 320, 80), QSizeF(1000, 80));
        c.setup(strip);
        wheel(QPointF(160, 340), QPoint(0, -120));
        EXPECT_EQ(strip->contentOffset(), QPointF(0, 0)) << c.name;
        EXPECT_EQ(stagePinches, QStringList{"began"}) << c.name;
        // A wheel pinch has no finger to lift and ends after a quiet time. Waiting that out lets
        // the next case start a new pinch, since it expects exactly one "began".
        clock.advance(kit::EventDispatcher::kSyntheticGestureEnd + 0.1);
        delete strip;
    }

    // A plain view, with no scroll view about.
    stagePinches.clear();
    wheel(QPointF(160, 100), QPoint(0, 120));
    EXPECT_EQ(stagePinches, QStringList{"began"});
}

TEST_F(WheelFixture, AScrollViewThatZoomsKeepsTheWheelAsItsPinch)
{
    ScrollView* scroll = addScrollView(QRectF(0, 0, 320, 320), QSizeF(640, 640));
    auto* image = new kit::View(QRectF(0, 0, 640, 640));
    scroll->addSubview(image);
    // Naming a view to zoom, together with limits that differ, turns the wheel into a pinch on the
    // scroll view itself.
    delegate.zoomView = image;
    scroll->setMinimumZoomScale(0.5);
    scroll->setMaximumZoomScale(3);

    wheel(QPointF(160, 160), QPoint(0, 120));
    // One notch towards the start enlarges by a tenth. This lies within 0.5 and 3, so nothing
    // pulls it back once the pinch has ended.
    EXPECT_NEAR(scroll->zoomScale(), 1.1, 1e-9);
    clock.advance(kit::EventDispatcher::kSyntheticGestureEnd + 1.0);
    EXPECT_NEAR(scroll->zoomScale(), 1.1, 1e-9);

    // With equal limits it cannot zoom, so the same wheel scrolls it.
    scroll->setMaximumZoomScale(0.5);
    // Read after the zoom, which may itself have moved the content, so that only the wheel's 40
    // points are measured.
    const QPointF before = scroll->contentOffset();
    wheel(QPointF(160, 160), QPoint(0, -120));
    // Lowering the maximum to 0.5 leaves the current scale at 1.1, outside the limits. The content
    // is then 704 points high in a 320-point view, so there is room to scroll.
    EXPECT_NEAR(scroll->zoomScale(), 1.1, 1e-9);
    EXPECT_EQ(scroll->contentOffset(), before + QPointF(0, 40));
}
