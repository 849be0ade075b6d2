// Named animation blocks: model values at once, presentation along the curve.
#include "platform/kit/Animation.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"

#include "tests/kit/core/Printers.h"

#include <gtest/gtest.h>

using kit::Animation;
using kit::Curve;
using kit::View;

namespace {

// Gives each test its own clock. Time stands still until advance() is called, which is why
// presentation values can be compared exactly at chosen moments.
class AnimationTest : public ::testing::Test
{
protected:
    kit::TestClock clock;
};

} // namespace

TEST(AnimationCurve, BezierCurvesMatchTheirControlPoints)
{
    for (Curve c : {Curve::EaseIn, Curve::EaseInOut, Curve::EaseOut, Curve::Linear}) {
        // The ends must be exact for every curve, or an animation would start with a jump or stop
        // just short of its target.
        EXPECT_DOUBLE_EQ(Animation::curveValue(c, 0), 0);
        EXPECT_DOUBLE_EQ(Animation::curveValue(c, 1), 1);
    }
    EXPECT_DOUBLE_EQ(Animation::curveValue(Curve::Linear, 0.3), 0.3);
    // Ease-in-out is symmetric and passes through the middle.
    EXPECT_NEAR(Animation::curveValue(Curve::EaseInOut, 0.5), 0.5, 1e-9);
    EXPECT_NEAR(Animation::curveValue(Curve::EaseInOut, 0.25) + Animation::curveValue(Curve::EaseInOut, 0.75), 1.0, 1e-9);
    // Ease-in starts slowly, ease-out fast; they mirror each other for these points.
    EXPECT_LT(Animation::curveValue(Curve::EaseIn, 0.5), 0.5);
    EXPECT_GT(Animation::curveValue(Curve::EaseOut, 0.5), 0.5);
    // Values of the cubic Bézier (0.42, 0, 1, 1) at x = 0.5, computed independently.
    EXPECT_NEAR(Animation::curveValue(Curve::EaseIn, 0.5), 0.3153, 1e-3);
    EXPECT_NEAR(Animation::curveValue(Curve::EaseOut, 0.5), 1 - Animation::curveValue(Curve::EaseIn, 0.5), 0.03);
    // Monotonic.
    double last = 0;
    // Each sample is compared with the one before it, so a dip between neighbouring steps is found
    // as well as a wrong end value.
    for (int i = 1; i <= 100; ++i) {
        const double v = Animation::curveValue(Curve::EaseInOut, i / 100.0);
        EXPECT_GE(v, last);
        last = v;
    }
}

TEST_F(AnimationTest, ModelChangesAtOncePresentationFollowsTheCurve)
{
    View view(QRectF(0, 0, 100, 100));
    bool done = false, finishedFlag = false;
    Animation::begin("FoldButtons");
    Animation::setCurve(Curve::EaseIn);
    Animation::setDuration(0.25);
    Animation::setCompletion([&](bool finished) {
        done = true;
        finishedFlag = finished;
    });
    view.setAlpha(0);
    view.setFrame(QRectF(41.5, 0, 100, 100));
    EXPECT_DOUBLE_EQ(view.alpha(), 0); // the model, right away
    EXPECT_DOUBLE_EQ(view.frame().x(), 41.5);
    Animation::commit();

    // The commit alone moves nothing on screen: the model is already 0, while the presentation
    // still shows the old value until the clock advances.
    EXPECT_DOUBLE_EQ(view.presentation().alpha, 1);
    EXPECT_EQ(Animation::runningAnimations(), QStringList{"FoldButtons"});

    clock.advance(0.125); // half the time: ease-in has covered about 31.5 %
    // About 0.315, so the alpha shown is near 0.685, and the centre has gone 13 of its 41.5
    // points, from 50 to about 63.
    const double progress = Animation::curveValue(Curve::EaseIn, 0.5);
    EXPECT_NEAR(view.presentation().alpha, 1 - progress, 1e-9);
    EXPECT_NEAR(view.presentation().center.x(), 50 + 41.5 * progress, 1e-9);
    EXPECT_NEAR(view.opacity(), 1 - progress, 1e-9); // what is drawn
    EXPECT_FALSE(done);

    clock.advance(0.125);
    EXPECT_TRUE(done);
    EXPECT_TRUE(finishedFlag);
    EXPECT_DOUBLE_EQ(view.presentation().alpha, 0);
    // Moving the frame by 41.5 without resizing it moves the centre from 50 to 91.5.
    EXPECT_DOUBLE_EQ(view.presentation().center.x(), 91.5);
    EXPECT_TRUE(Animation::runningAnimations().isEmpty());
}

TEST_F(AnimationTest, DelayHoldsTheOldValueAndDefaultsApply)
{
    View view(QRectF(0, 0, 10, 10));
    Animation::begin();
    // Only the delay is set, so the default duration of 0.2 s comes after it. The change starts at
    // 0.5 s and ends at 0.7 s, and the three advances land at 0.4, 0.6 and 0.7.
    Animation::setDelay(0.5);
    view.setCenter(QPointF(105, 5));
    Animation::commit();
    clock.advance(0.4);
    EXPECT_DOUBLE_EQ(view.presentation().center.x(), 5);
    clock.advance(0.2); // 0.1 s into the default 0.2 s ease-in-out
    EXPECT_NEAR(view.presentation().center.x(), 5 + 100 * Animation::curveValue(Curve::EaseInOut, 0.5), 1e-6);
    clock.advance(0.1);
    EXPECT_DOUBLE_EQ(view.presentation().center.x(), 105);
}

TEST_F(AnimationTest, TransformAnimatesThroughTheTurnNotThroughTheMatrix)
{
    View view(QRectF(0, 0, 10, 10));
    Animation::animate(1.0, [&] { view.setTransform(QTransform().rotate(90)); }, {}, Curve::Linear);
    EXPECT_EQ(view.transform(), QTransform().rotate(90));
    clock.advance(0.5);
    // Averaging the two matrices would give m11 = (1 + 0) / 2 = 0.5. A true 45 degree turn has
    // 0.707 there.
    const QTransform mid = view.presentation().transform;
    // Halfway is a 45 degree turn at full size, not a shrunken average matrix.
    EXPECT_NEAR(mid.m11(), std::cos(M_PI / 4), 1e-9);
    EXPECT_NEAR(mid.m12(), std::sin(M_PI / 4), 1e-9);
    EXPECT_NEAR(mid.m21(), -std::sin(M_PI / 4), 1e-9);
    EXPECT_NEAR(mid.m22(), std::cos(M_PI / 4), 1e-9);

    // A translation animates linearly.
    Animation::animate(1.0, [&] { view.setTransform(QTransform::fromTranslate(40, -20)); }, {}, Curve::Linear);
    // Runs to the end so that the next animation starts from a pure translation, with nothing left
    // of the turn that was cut short.
    clock.advance(1.0);
    Animation::animate(1.0, [&] { view.setTransform(QTransform()); }, {}, Curve::Linear);
    clock.advance(0.25);
    // A quarter of the way back to the identity, three quarters of the translation remain: 30 of
    // 40 and -15 of -20.
    EXPECT_NEAR(view.presentation().transform.dx(), 30, 1e-9);
    EXPECT_NEAR(view.presentation().transform.dy(), -15, 1e-9);
}

TEST_F(AnimationTest, NewAnimationTakesOverFromThePresentation)
{
    View view(QRectF(0, 0, 10, 10));
    // Starts as true, so that finding it false shows that the completion really ran with false.
    bool firstFinished = true;
    int firstCalls = 0;
    Animation::animate(1.0, [&] { view.setAlpha(0); }, [&](bool f) { ++firstCalls; firstFinished = f; }, Curve::Linear);
    clock.advance(0.5);
    EXPECT_NEAR(view.presentation().alpha, 0.5, 1e-9);
    bool secondFinished = false;
    Animation::animate(1.0, [&] { view.setAlpha(1); }, [&](bool f) { secondFinished = f; }, Curve::Linear);
    clock.advance(0.5);
    // The second animation starts from the 0.5 on screen and has covered half the way to 1.
    // Starting from the model value 0 would give 0.5 here and a visible jump.
    EXPECT_NEAR(view.presentation().alpha, 0.75, 1e-9); // from 0.5, not from 0
    // An animation that is replaced still gets its completion, once and with false, so code
    // waiting for it is not left hanging.
    EXPECT_EQ(firstCalls, 1);
    EXPECT_FALSE(firstFinished);
    clock.advance(0.5);
    EXPECT_TRUE(secondFinished);
    EXPECT_DOUBLE_EQ(view.presentation().alpha, 1);

    // A change outside a block ends a running animation at the new value.
    Animation::animate(1.0, [&] { view.setCenter(QPointF(100, 100)); });
    clock.advance(0.3);
    // At this point 0.7 s of the move is left. The second check, after that time has passed, shows
    // that the replaced animation does not write its target later.
    view.setCenter(QPointF(7, 7));
    EXPECT_EQ(view.presentation().center, QPointF(7, 7));
    clock.advance(1.0);
    EXPECT_EQ(view.presentation().center, QPointF(7, 7));
}

TEST_F(AnimationTest, CompletionRunsForABlockWithoutChangesAndNestedBlocksInherit)
{
    View view(QRectF(0, 0, 10, 10));
    bool done = false;
    // An empty block still takes its full duration, so it can serve as a timer: the completion is
    // due at 0.4 s, not at the commit.
    Animation::animate(0.4, [] {}, [&](bool) { done = true; });
    clock.advance(0.3);
    EXPECT_FALSE(done);
    clock.advance(0.1);
    EXPECT_TRUE(done);

    Animation::begin("outer");
    Animation::setDuration(1.0);
    Animation::setCurve(Curve::Linear);
    // The inner block sets nothing and takes 1 s and the linear curve from the outer one. With the
    // defaults of 0.2 s and ease-in-out, alpha would already be 0 after half a second.
    Animation::begin("inner");
    view.setAlpha(0);
    Animation::commit();
    Animation::commit();
    clock.advance(0.5);
    EXPECT_NEAR(view.presentation().alpha, 0.5, 1e-9);
}

TEST_F(AnimationTest, FinishImmediatelyForTests)
{
    View view(QRectF(0, 0, 10, 10));
    // The setting is static and is read while the block is being made and committed. It is turned
    // off right after the commit, because later animations have to run on the clock again.
    Animation::setFinishImmediatelyForTests(true);
    bool done = false;
    Animation::begin("hideKeyboard");
    Animation::setDuration(5);
    Animation::setCompletion([&](bool finished) { done = finished; });
    view.setCenter(QPointF(50, 50));
    Animation::commit();
    Animation::setFinishImmediatelyForTests(false);
    // The clock has not moved although the duration is 5 s, so the completion ran during the
    // commit, and with true.
    EXPECT_TRUE(done);
    EXPECT_EQ(view.presentation().center, QPointF(50, 50));

    // finishAll jumps running animations to their end.
    bool ended = false;
    Animation::animate(10, [&] { view.setAlpha(0.25); }, [&](bool f) { ended = f; });
    // Here the animation is really running, as the setting above is off again. Its completion gets
    // true, just as if the 10 s had passed.
    Animation::finishAll();
    EXPECT_TRUE(ended);
    EXPECT_DOUBLE_EQ(view.presentation().alpha, 0.25);
}

TEST_F(AnimationTest, AutoresizingInsideABlockAnimatesTheSubviews)
{
    View parent(QRectF(0, 0, 100, 100));
    auto* child = new View(QRectF(0, 0, 100, 100));
    child->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    parent.addSubview(child);
    // Only the parent's frame is set in the block. The child is resized through its mask while the
    // block is open, so its change is animated with the same time and curve.
    Animation::animate(1.0, [&] { parent.setFrame(QRectF(0, 0, 200, 300)); }, {}, Curve::Linear);
    EXPECT_EQ(child->bounds().size(), QSizeF(200, 300));
    clock.advance(0.5);
    // Halfway from 100 to 200 is 150 in width, and halfway from 100 to 300 is 200 in height.
    EXPECT_NEAR(child->presentation().bounds.width(), 150, 1e-9);
    EXPECT_NEAR(child->presentation().bounds.height(), 200, 1e-9);
}

TEST_F(AnimationTest, DeletedViewDoesNotBreakItsAnimation)
{
    auto* view = new View(QRectF(0, 0, 10, 10));
    bool done = false;
    Animation::animate(1.0, [&] { view->setAlpha(0); }, [&](bool) { done = true; });
    // The animation is still running and outlives its view. It must stop writing to the view, yet
    // keep its time and call the completion, whose flag is not checked here.
    delete view;
    clock.advance(2.0);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, TransactionScopeNests)
{
    EXPECT_FALSE(kit::Transaction::disableActions());
    kit::Transaction::begin();
    kit::Transaction::setDisableActions(true);
    kit::Transaction::begin();
    // The inner scope sets nothing and sees the value of the outer one. The value belongs to the
    // scope that set it, so after both commits the default is back, and each begin needs its own
    // commit.
    EXPECT_TRUE(kit::Transaction::disableActions());
    kit::Transaction::commit();
    kit::Transaction::commit();
    EXPECT_FALSE(kit::Transaction::disableActions());
}
