// Touch delivery and gesture recognisers, from synthetic touch sequences.
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"
#include "platform/kit/WindowHost.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>
#include <QtMath>
#include "tests/kit/core/Printers.h"

#include <gtest/gtest.h>

#include <memory>

using kit::GestureRecognizer;
using kit::TouchPhase;
using kit::View;
using State = GestureRecognizer::State;

namespace {

// A view that writes down the touch callbacks it receives.
class Recorder : public View
{
public:
    using View::View;
    QStringList log;
    QList<QPointF> locations;  // of the first touch, in this view's coordinates
    // Filled together with locations, so entry n of both comes from one callback. Some tests clear
    // log alone; from then on its indexes no longer match these two lists.
    QList<QPointF> previous;
    // Touches in the delivered set against touches that allTouches() reports. They differ when a
    // finger is down that this view is not given: 1 and 2 in the multiple-touch test.
    int lastCount = 0, lastAllCount = 0;

    void touchesBegan(const kit::TouchSet& t) override { note("began", t); }
    void touchesMoved(const kit::TouchSet& t) override { note("moved", t); }
    void touchesEnded(const kit::TouchSet& t) override { note("ended", t); }
    void touchesCancelled(const kit::TouchSet& t) override { note("cancelled", t); }

private:
    // Converts positions while the callback runs, so a transform set later does not change what
    // was recorded. The four overrides end here and do not call the base class.
    void note(const char* what, const kit::TouchSet& t)
    {
        log << QString::fromLatin1(what);
        locations << t.anyTouch()->locationIn(this);
        previous << t.anyTouch()->previousLocationIn(this);
        lastCount = t.count();
        lastAllCount = int(t.allTouches().size());
    }
};

// Records every action call of a recogniser as its state name.
QStringList* record(GestureRecognizer* r)
{
    // The list lives as long as the recogniser: it is freed on destroyed, which QObject emits from
    // its own destructor, after the subclass destructors have run. The returned pointer must not
    // be read once the recogniser is gone.
    auto* states = new QStringList;
    // Stored as text at the moment of the action, because the state moves on afterwards: a tap is
    // back at Possible by the time its touch has been handled.
    r->addTarget([states](GestureRecognizer* g) { *states << GestureRecognizer::stateName(g->state()); });
    QObject::connect(r, &QObject::destroyed, [states] { delete states; });
    return states;
}

// With no transform set, a window point minus (100, 100) is the point in view, and view covers
// 100..300 both ways with its centre at (200, 200). Points outside that square hit the root alone
// unless a test adds something there.
class GestureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<View>(QRectF(0, 0, 400, 400));
        view = new Recorder(QRectF(100, 100, 200, 200));
        root->addSubview(view);
        input = std::make_unique<kit::EventDispatcher>(root.get());
    }
    // Lasts 0.05 s on the test clock. No time passes after the lift, so the gap between two taps
    // is just what the test advances in between.
    void tap(QPointF p, int id = 0)
    {
        input->touchDown(p, id);
        clock.advance(0.05);
        input->touchUp(p, id);
    }
    // Two fingers: down at a0/b0, then moved in steps to a1/b1.
    void twoFingers(QPointF a0, QPointF b0, QPointF a1, QPointF b1, int steps = 4, bool lift = true)
    {
        // Both fingers go into one dispatch, so no separate one-finger event comes first.
        input->dispatch({{1, TouchPhase::Began, a0}, {2, TouchPhase::Began, b0}});
        for (int i = 1; i <= steps; ++i) {
            clock.advance(0.02);
            // Runs from 1/steps to 1: 0.25, 0.5, 0.75 and 1 for four steps. The fingers travel in
            // a straight line, so in a turning gesture the middle steps do not lie on an arc; the
            // tests rely on the end values.
            const qreal t = qreal(i) / steps;
            input->dispatch({{1, TouchPhase::Moved, a0 + (a1 - a0) * t}, {2, TouchPhase::Moved, b0 + (b1 - b0) * t}});
        }
        if (lift)
            input->dispatch({{1, TouchPhase::Ended, a1}, {2, TouchPhase::Ended, b1}});
    }

    // Members are destroyed from the last to the first: the dispatcher goes before the root it was
    // given, and the clock outlives both. Keep this order when adding members.
    kit::TestClock clock;
    std::unique_ptr<View> root;
    Recorder* view = nullptr;
    std::unique_ptr<kit::EventDispatcher> input;
};

} // namespace

TEST_F(GestureTest, TouchesReachTheDeepestViewInItsCoordinates)
{
    auto* inner = new Recorder(QRectF(50, 50, 50, 50));
    view->addSubview(inner);
    view->setTransform(QTransform().rotate(90)); // about the centre (200, 200)

    input->touchDown(QPointF(200, 200));
    input->touchMove(QPointF(210, 200));
    input->touchUp(QPointF(210, 200));
    EXPECT_EQ(view->log, (QStringList{"began", "moved", "ended"}));
    // The press at the centre is view (100, 100), the far corner of the inner square (50..100).
    // That corner is not part of the subview, so view itself is hit.
    EXPECT_TRUE(inner->log.isEmpty());
    // Window (210, 200) is 10 points right of the centre: in the turned view
    // that is 10 points up from its centre (100, 100).
    EXPECT_NEAR(view->locations.at(1).x(), 100, 1e-9);
    EXPECT_NEAR(view->locations.at(1).y(), 90, 1e-9);
    EXPECT_NEAR(view->previous.at(1).y(), 100, 1e-9);

    // The subview's square (50..100, 50..100) is now at window (200..250, 150..200).
    input->touchDown(QPointF(225, 175));
    // The offset (25, -25) from the centre turns back to (-25, -25), which is (75, 75) in view and
    // the middle of the inner square.
    input->touchUp(QPointF(225, 175));
    EXPECT_EQ(inner->log, (QStringList{"began", "ended"}));
}

TEST_F(GestureTest, TouchesFallThroughInvisibleViews)
{
    auto* cover = new Recorder(QRectF(0, 0, 400, 400));
    root->addSubview(cover);
    auto* coverTap = new kit::TapGestureRecognizer;
    cover->addGestureRecognizer(coverTap);
    QStringList* coverTaps = record(coverTap);
    cover->setAlpha(0);
    tap(QPointF(150, 150));
    EXPECT_TRUE(cover->log.isEmpty());
    EXPECT_TRUE(coverTaps->isEmpty());
    EXPECT_EQ(view->log, (QStringList{"began", "ended"}));

    cover->setAlpha(1);
    tap(QPointF(150, 150));
    EXPECT_EQ(*coverTaps, QStringList{"ended"});
    // A touch outside every view reaches nothing.
    cover->setHidden(true);
    // Drops the record of the first tap. Window (10, 10) is outside view's 100..300, so with the
    // cover hidden just the root is left under the finger.
    view->log.clear();
    tap(QPointF(10, 10));
    EXPECT_TRUE(view->log.isEmpty());
}

TEST_F(GestureTest, TapIsRecognisedAndCancelsTheViewsTouches)
{
    auto* tapRecognizer = new kit::TapGestureRecognizer;
    view->addGestureRecognizer(tapRecognizer);
    QStringList* states = record(tapRecognizer);
    QPointF where;
    tapRecognizer->addTarget([&](GestureRecognizer* g) { where = g->locationInView(view); });

    tap(QPointF(150, 160));
    EXPECT_EQ(*states, QStringList{"ended"});
    EXPECT_EQ(where, QPointF(50, 60));
    // The view saw the touch go down; its end turned into a cancel.
    EXPECT_EQ(view->log, (QStringList{"began", "cancelled"}));
    EXPECT_EQ(tapRecognizer->state(), State::Possible); // ready for the next one

    // Without cancelling, the view gets the normal end after the action.
    tapRecognizer->setCancelsTouchesInView(false);
    view->log.clear();
    tap(QPointF(150, 160));
    EXPECT_EQ(states->size(), 2);
    EXPECT_EQ(view->log, (QStringList{"began", "ended"}));
}

TEST_F(GestureTest, TapFailsWhenTheFingerMovesOrStaysTooLongBetweenTaps)
{
    auto* single = new kit::TapGestureRecognizer;
    view->addGestureRecognizer(single);
    QStringList* states = record(single);
    input->touchDown(QPointF(150, 150));
    input->touchMove(QPointF(165, 150)); // 15 points: no longer a tap
    input->touchUp(QPointF(165, 150));
    EXPECT_TRUE(states->isEmpty());
    // Once the tap has failed, the recogniser claims nothing, so the view gets its move and its
    // normal end.
    EXPECT_EQ(view->log, (QStringList{"began", "moved", "ended"}));

    // A small wobble stays a tap.
    input->touchDown(QPointF(150, 150));
    // Off by (6, 4), about 7.2 points, which is inside the allowance that 15 points broke. The
    // failure above does not carry over to this touch.
    input->touchMove(QPointF(156, 154));
    input->touchUp(QPointF(156, 154));
    EXPECT_EQ(*states, QStringList{"ended"});
}

TEST_F(GestureTest, DoubleTapCountsTapsByTimeAndDistance)
{
    auto* doubleTap = new kit::TapGestureRecognizer;
    doubleTap->setNumberOfTapsRequired(2);
    view->addGestureRecognizer(doubleTap);
    QStringList* doubles = record(doubleTap);

    tap(QPointF(150, 150));
    // 0.2 s from lift to the next press and a shift of (5, 2), about 5.4 points, still count as
    // the same series.
    clock.advance(0.2);
    tap(QPointF(155, 152));
    EXPECT_EQ(*doubles, QStringList{"ended"});

    // Too slow: the second tap starts a new count.
    clock.advance(1);
    tap(QPointF(150, 150));
    clock.advance(0.5);
    tap(QPointF(150, 150));
    EXPECT_EQ(doubles->size(), 1);
    // Too far apart.
    clock.advance(1);
    // The whole second before this tap ends the series the last one opened, so the next result
    // depends on distance: about 198 points, with a gap of just 0.1 s.
    tap(QPointF(110, 110));
    clock.advance(0.1);
    tap(QPointF(250, 250));
    EXPECT_EQ(doubles->size(), 1);

    // The touches carry the tap count too.
    struct Counter : View
    {
        using View::View;
        QList<int> counts;
        // Read at touch-down, so the count already includes the tap that is just starting.
        void touchesBegan(const kit::TouchSet& t) override { counts << t.anyTouch()->tapCount(); }
    };
    auto* counter = new Counter(QRectF(0, 0, 50, 50));
    root->addSubview(counter);
    clock.advance(1);
    tap(QPointF(10, 10));
    clock.advance(0.1);
    tap(QPointF(12, 10));
    clock.advance(0.1);
    tap(QPointF(12, 12));
    clock.advance(1);
    tap(QPointF(12, 12));
    EXPECT_EQ(counter->counts, (QList<int>{1, 2, 3, 1}));
}

TEST_F(GestureTest, SingleAndDoubleTapBothFireUnlessTheSingleWaits)
{
    auto* single = new kit::TapGestureRecognizer;
    auto* doubleTap = new kit::TapGestureRecognizer;
    doubleTap->setNumberOfTapsRequired(2);
    view->addGestureRecognizer(doubleTap);
    view->addGestureRecognizer(single);
    QStringList log;
    single->addTarget([&](GestureRecognizer*) { log << "single"; });
    doubleTap->addTarget([&](GestureRecognizer*) { log << "double"; });

    tap(QPointF(150, 150));
    clock.advance(0.1);
    tap(QPointF(150, 150));
    // The first tap fires the single at once. The second completes the double, and the single does
    // not fire again for it.
    EXPECT_EQ(log, (QStringList{"single", "double"}));

    // Asked to wait, a single tap comes only once the double tap has failed.
    single->requireGestureRecognizerToFail(doubleTap);
    log.clear();
    clock.advance(1);
    view->log.clear();
    tap(QPointF(150, 150));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(view->log, QStringList{"began"}); // the end waits for the decision
    // The double tap is still open 0.2 s after the lift and has failed by 0.4 s. No touch arrives
    // in between, so it is the clock that ends the wait and releases the single.
    clock.advance(0.2);
    EXPECT_TRUE(log.isEmpty());
    clock.advance(0.2);
    EXPECT_EQ(log, QStringList{"single"});
    EXPECT_EQ(view->log, (QStringList{"began", "cancelled"}));

    log.clear();
    clock.advance(1);
    tap(QPointF(150, 150));
    clock.advance(0.1);
    tap(QPointF(150, 150));
    // Gives a late single tap time to show up. The double tap succeeded, so the single that
    // depended on its failure must stay silent.
    clock.advance(1);
    EXPECT_EQ(log, QStringList{"double"});
}

TEST_F(GestureTest, TheDeepestViewsTapWinsOverAnAncestorsTap)
{
    // Covers window 110..160, so (120, 120) is over both views and (250, 250) over the outer one
    // alone.
    auto* inner = new Recorder(QRectF(10, 10, 50, 50));
    view->addSubview(inner);
    auto* innerTap = new kit::TapGestureRecognizer;
    auto* outerTap = new kit::TapGestureRecognizer;
    inner->addGestureRecognizer(innerTap);
    view->addGestureRecognizer(outerTap);
    QStringList* innerStates = record(innerTap);
    QStringList* outerStates = record(outerTap);
    tap(QPointF(120, 120));
    EXPECT_EQ(*innerStates, QStringList{"ended"});
    EXPECT_TRUE(outerStates->isEmpty());
    // Outside the inner view the ancestor's recogniser takes it.
    tap(QPointF(250, 250));
    EXPECT_EQ(*outerStates, QStringList{"ended"});
}

TEST_F(GestureTest, TouchedViewCanKeepItsTapFromAnAncestorsRecogniser)
{
    // Like a button inside a view with a tap recogniser: the button keeps a
    // single tap, but not a drag.
    struct Button : Recorder
    {
        using Recorder::Recorder;
        // Asked of the touched view about a recogniser that sits on its superview. For a pan the
        // cast gives null, so the answer is true; a double tap would pass as well, because it
        // needs two taps.
        bool shouldLetGestureBegin(GestureRecognizer* r) const override
        {
            auto* tap = qobject_cast<kit::TapGestureRecognizer*>(r);
            return !(tap && tap->numberOfTapsRequired() == 1);
        }
    };
    auto* button = new Button(QRectF(10, 10, 50, 50));
    view->addSubview(button);
    auto* tapRecognizer = new kit::TapGestureRecognizer;
    auto* pan = new kit::PanGestureRecognizer;
    view->addGestureRecognizer(tapRecognizer);
    view->addGestureRecognizer(pan);
    QStringList* taps = record(tapRecognizer);
    QStringList* pans = record(pan);
    tap(QPointF(120, 120));
    EXPECT_TRUE(taps->isEmpty());
    EXPECT_EQ(button->log, (QStringList{"began", "ended"}));
    tap(QPointF(250, 250)); // beside the button the recogniser works
    EXPECT_EQ(*taps, QStringList{"ended"});

    button->log.clear();
    input->touchDown(QPointF(120, 120));
    // 30 points in one move, past the pan's threshold, so the pan begins on this move and the
    // button gets a cancel in place of it.
    input->touchMove(QPointF(150, 120));
    input->touchUp(QPointF(150, 120));
    EXPECT_EQ(pans->first(), QStringLiteral("began"));
    EXPECT_EQ(button->log, (QStringList{"began", "cancelled"}));
}

TEST_F(GestureTest, PinchAndRotationRecogniseTogetherWhenTheDelegateAllows)
{
    struct Together : kit::GestureRecognizerDelegate
    {
        bool shouldRecognizeSimultaneously(GestureRecognizer*, GestureRecognizer*) override { return true; }
    } together;
    auto* pinch = new kit::PinchGestureRecognizer;
    auto* rotation = new kit::RotationGestureRecognizer;
    view->addGestureRecognizer(pinch);
    view->addGestureRecognizer(rotation);
    QStringList* pinches = record(pinch);
    QStringList* rotations = record(rotation);
    qreal lastScale = 0, lastRotation = 0;
    pinch->addTarget([&](GestureRecognizer*) { lastScale = pinch->scale(); });
    rotation->addTarget([&](GestureRecognizer*) { lastRotation = rotation->rotation(); });

    // Without a delegate the first to begin (the pinch) keeps the fingers.
    const QPointF c(200, 200);
    // A point at radius r and an angle in radians around the centre. Window y grows downwards, so
    // a growing angle goes clockwise on screen.
    auto at = [&](qreal r, qreal angle) { return c + QPointF(std::cos(angle), std::sin(angle)) * r; };
    // The fingers sit opposite each other: their distance goes from 80 to 160, a scale of 2, while
    // the line between them turns by 0.5.
    twoFingers(at(40, M_PI), at(40, 0), at(80, M_PI + 0.5), at(80, 0.5));
    EXPECT_EQ(pinches->first(), QStringLiteral("began"));
    EXPECT_EQ(pinches->last(), QStringLiteral("ended"));
    EXPECT_TRUE(rotations->isEmpty());
    EXPECT_NEAR(lastScale, 2.0, 1e-9);

    pinches->clear();
    pinch->setDelegate(&together);
    rotation->setDelegate(&together);
    twoFingers(at(40, M_PI), at(40, 0), at(80, M_PI + 0.5), at(80, 0.5));
    EXPECT_EQ(pinches->first(), QStringLiteral("began"));
    EXPECT_EQ(rotations->first(), QStringLiteral("began"));
    EXPECT_EQ(rotations->last(), QStringLiteral("ended"));
    EXPECT_NEAR(lastScale, 2.0, 1e-9);
    EXPECT_NEAR(lastRotation, 0.5, 1e-9); // clockwise on screen is positive
    // Two-finger gestures cancel the view's touches once they begin.
    EXPECT_EQ(view->log.last(), QStringLiteral("cancelled"));
}

TEST_F(GestureTest, ResettingScaleAndRotationMakesThemRelative)
{
    auto* pinch = new kit::PinchGestureRecognizer;
    view->addGestureRecognizer(pinch);
    QList<qreal> scales;
    pinch->addTarget([&](GestureRecognizer*) {
        scales << pinch->scale();
        pinch->setScale(1); // as the overlay does after each step
    });
    // Distance 50 → 100 → 200 in two steps: each step doubles.
    twoFingers(QPointF(175, 200), QPointF(225, 200), QPointF(150, 200), QPointF(250, 200), 1, false);
    input->dispatch({{1, TouchPhase::Moved, QPointF(100, 200)}, {2, TouchPhase::Moved, QPointF(300, 200)}});
    input->dispatch({{1, TouchPhase::Ended, QPointF(100, 200)}, {2, TouchPhase::Ended, QPointF(300, 200)}});
    ASSERT_EQ(scales.size(), 3); // began, changed, ended
    // The action for began already carries the change that started it, 100 / 50, rather than
    // starting from 1.
    EXPECT_NEAR(scales.at(0), 2.0, 1e-9);
    EXPECT_NEAR(scales.at(1), 2.0, 1e-9);
    // The fingers lift where they last were, so after the reset nothing is left to report.
    EXPECT_NEAR(scales.at(2), 1.0, 1e-9);

    auto* rotation = new kit::RotationGestureRecognizer;
    view->addGestureRecognizer(rotation);
    // The pinch sits on the same view and has no delegate, so it would compete for these fingers.
    pinch->setEnabled(false);
    qreal total = 0;
    rotation->addTarget([&](GestureRecognizer*) {
        total += rotation->rotation();
        rotation->setRotation(0);
    });
    // A full turn in 8 steps accumulates to 2π.
    input->dispatch({{1, TouchPhase::Began, QPointF(150, 200)}, {2, TouchPhase::Began, QPointF(250, 200)}});
    for (int i = 1; i <= 8; ++i) {
        // Each step is 45 degrees, well below the half turn at which two finger positions no
        // longer tell the direction.
        const qreal a = i * M_PI / 4;
        // The fingers stay on opposite sides of (200, 200) at a constant distance of 100. For i =
        // 2, d is (0, 50), so they are at (200, 150) and (200, 250).
        const QPointF d(50 * std::cos(a), 50 * std::sin(a));
        input->dispatch({{1, TouchPhase::Moved, QPointF(200, 200) - d}, {2, TouchPhase::Moved, QPointF(200, 200) + d}});
    }
    input->dispatch({{1, TouchPhase::Ended, QPointF(150, 200)}, {2, TouchPhase::Ended, QPointF(250, 200)}});
    // The fingers end where they began, so comparing the end with the start would give 0; the sum
    // of eight steps of π/4 gives the turn.
    EXPECT_NEAR(total, 2 * M_PI, 1e-9);
}

TEST_F(GestureTest, PanTranslationIsMeasuredInTheAskedViewAndCanBeReset)
{
    auto* pan = new kit::PanGestureRecognizer;
    view->addGestureRecognizer(pan);
    view->setTransform(QTransform().rotate(90));
    QStringList* states = record(pan);
    QList<QPointF> inView, inWindow;
    // With nullptr the translation is in window coordinates, unaffected by the view's turn.
    pan->addTarget([&](GestureRecognizer*) {
        inView << pan->translationInView(view);
        inWindow << pan->translationInView(nullptr);
    });

    input->touchDown(QPointF(200, 200));
    input->touchMove(QPointF(205, 200)); // under the 10-point threshold
    EXPECT_TRUE(states->isEmpty());
    // Now 20 points from the press. The translation counts from there, the first 5 points
    // included, so began reports (20, 0) and not just what exceeds the threshold.
    input->touchMove(QPointF(220, 200));
    input->touchMove(QPointF(230, 200));
    input->touchUp(QPointF(230, 200));
    EXPECT_EQ(*states, (QStringList{"began", "changed", "ended"}));
    EXPECT_EQ(inWindow.at(0), QPointF(20, 0));
    // The view is turned a quarter turn: window right is the view's up.
    EXPECT_NEAR(inView.at(0).x(), 0, 1e-9);
    EXPECT_NEAR(inView.at(0).y(), -20, 1e-9);
    EXPECT_EQ(inWindow.at(2), QPointF(30, 0));
    // The view saw the finger until the pan began (recognisers see a move
    // first, so the move that starts the pan reaches the view as a cancel).
    EXPECT_EQ(view->log, (QStringList{"began", "moved", "cancelled"}));

    // Resetting the translation makes each step relative.
    QList<QPointF> steps;
    pan->addTarget([&](GestureRecognizer*) {
        steps << pan->translationInView(nullptr);
        pan->setTranslation(QPointF(0, 0), nullptr);
    });
    input->touchDown(QPointF(200, 200));
    input->touchMove(QPointF(200, 215));
    // 22 points from the press but 7 from the last reset, so the step reads (0, 7).
    input->touchMove(QPointF(200, 222));
    input->touchUp(QPointF(200, 222));
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps.at(0), QPointF(0, 15));
    EXPECT_EQ(steps.at(1), QPointF(0, 7));
}

TEST_F(GestureTest, DelegateRefusingToBeginLeavesTheTouchesToTheView)
{
    struct Refuse : kit::GestureRecognizerDelegate
    {
        int asked = 0;
        bool shouldBegin(GestureRecognizer*) override { ++asked; return false; }
    } refuse;
    auto* pan = new kit::PanGestureRecognizer;
    pan->setDelegate(&refuse);
    view->addGestureRecognizer(pan);
    QStringList* states = record(pan);
    input->touchDown(QPointF(150, 150));
    input->touchMove(QPointF(180, 150));
    // Further still past the threshold, but the refusal holds for the rest of this touch: asked
    // stays at 1.
    input->touchMove(QPointF(200, 150));
    input->touchUp(QPointF(200, 150));
    EXPECT_EQ(refuse.asked, 1);
    EXPECT_TRUE(states->isEmpty());
    EXPECT_EQ(view->log, (QStringList{"began", "moved", "moved", "ended"}));
    EXPECT_EQ(pan->state(), State::Possible);
}

TEST_F(GestureTest, ViewGetsOnlyItsFirstTouchUnlessMultipleTouchIsOn)
{
    input->dispatch({{1, TouchPhase::Began, QPointF(150, 150)}});
    input->dispatch({{2, TouchPhase::Began, QPointF(250, 250)}});
    input->dispatch({{1, TouchPhase::Moved, QPointF(151, 150)}, {2, TouchPhase::Moved, QPointF(251, 250)}});
    EXPECT_EQ(view->log, (QStringList{"began", "moved"}));
    EXPECT_EQ(view->lastCount, 1);
    // The set holds the finger the view follows; allTouches() also counts the one kept from it.
    EXPECT_EQ(view->lastAllCount, 2);
    input->dispatch({{1, TouchPhase::Ended, QPointF(151, 150)}, {2, TouchPhase::Ended, QPointF(251, 250)}});

    view->log.clear();
    view->setMultipleTouchEnabled(true);
    input->dispatch({{1, TouchPhase::Began, QPointF(150, 150)}, {2, TouchPhase::Began, QPointF(250, 250)}});
    EXPECT_EQ(view->lastCount, 2);
    input->cancelAllTouches();
    EXPECT_EQ(view->log, (QStringList{"began", "cancelled"}));
    EXPECT_EQ(input->activeTouchCount(), 0);
}

TEST_F(GestureTest, DisablingOrDeletingRecognisersMidGesture)
{
    auto* pan = new kit::PanGestureRecognizer;
    view->addGestureRecognizer(pan);
    QStringList* states = record(pan);
    input->touchDown(QPointF(150, 150));
    input->touchMove(QPointF(180, 150));
    // The finger is still down and the pan running, so disabling ends it with a cancelled action
    // right away.
    pan->setEnabled(false);
    EXPECT_EQ(*states, (QStringList{"began", "cancelled"}));
    input->touchMove(QPointF(190, 150));
    input->touchUp(QPointF(190, 150));
    EXPECT_EQ(states->size(), 2);

    // A recogniser deleted while a dependent waits on it releases the dependent.
    auto* single = new kit::TapGestureRecognizer;
    auto* doubleTap = new kit::TapGestureRecognizer;
    doubleTap->setNumberOfTapsRequired(2);
    single->requireGestureRecognizerToFail(doubleTap);
    view->addGestureRecognizer(doubleTap);
    view->addGestureRecognizer(single);
    QStringList* singles = record(single);
    tap(QPointF(150, 150));
    // The clock is not advanced, so the double tap is still waiting for its second tap and holds
    // the single back.
    EXPECT_TRUE(singles->isEmpty());
    delete doubleTap;
    // Fires from within the delete, with no time passing and no further touch.
    EXPECT_EQ(*singles, QStringList{"ended"});

    // A view deleted by its own recogniser's action does no harm.
    auto* doomed = new Recorder(QRectF(0, 0, 50, 50));
    root->addSubview(doomed);
    auto* killer = new kit::TapGestureRecognizer([doomed](GestureRecognizer*) { doomed->discard(); });
    doomed->addGestureRecognizer(killer);
    tap(QPointF(10, 10));
    // The test runs no event loop, so deletions queued with deleteLater are carried out here by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(root->hitTest(QPointF(10, 10)), root.get());
}

// --- Through the window: mouse and wheel ----------------------------------------------------

TEST(WindowInput, MouseIsOneFingerAndTheWheelPinchesAndRotates)
{
    // Created before the host and so destroyed after it. The wheel gestures below end by this
    // clock.
    kit::TestClock clock;
    kit::WindowHost host(QSizeF(400, 300), 1);
    auto* view = new Recorder(QRectF(100, 100, 200, 100));
    host.rootView()->addSubview(view);
    QWidget* vp = host.viewport();
    const qreal f = 1.0 / host.devicePixelRatioF(); // viewport pixels per point

    // sendEvent delivers at once, so the log can be read right after. buttons is what is held down
    // after the event, which is why a release passes NoButton.
    auto mouse = [&](QEvent::Type type, QPointF points, Qt::MouseButtons buttons) {
        const QPointF pos = points * f;
        QMouseEvent e(type, pos, vp->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &e);
    };
    mouse(QEvent::MouseButtonPress, QPointF(150, 120), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(160, 125), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(160, 125), Qt::NoButton);
    EXPECT_EQ(view->log, (QStringList{"began", "moved", "ended"}));
    EXPECT_NEAR(view->locations.at(1).x(), 60, 1e-6);
    EXPECT_NEAR(view->locations.at(1).y(), 25, 1e-6);
    // A real double click arrives as press, release, double-click, release.
    view->log.clear();
    mouse(QEvent::MouseButtonPress, QPointF(150, 120), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(150, 120), Qt::NoButton);
    // Qt sends this in place of the second press, so it has to start a touch; the release after it
    // would otherwise end nothing.
    mouse(QEvent::MouseButtonDblClick, QPointF(150, 120), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(150, 120), Qt::NoButton);
    EXPECT_EQ(view->log, (QStringList{"began", "ended", "began", "ended"}));

    auto* pinch = new kit::PinchGestureRecognizer;
    auto* rotation = new kit::RotationGestureRecognizer;
    view->addGestureRecognizer(pinch);
    view->addGestureRecognizer(rotation);
    QStringList* pinches = record(pinch);
    QStringList* rotations = record(rotation);
    qreal scale = 0, angle = 0;
    QPointF pinchAt;
    pinch->addTarget([&](GestureRecognizer*) {
        scale = pinch->scale();
        pinchAt = pinch->locationInView(view);
    });
    rotation->addTarget([&](GestureRecognizer*) { angle = rotation->rotation(); });
    // dy is the wheel angle in eighths of a degree, so 120 is one notch of a common mouse wheel.
    auto wheel = [&](QPointF points, int dy, Qt::KeyboardModifiers mods) {
        const QPointF pos = points * f;
        QWheelEvent e(pos, vp->mapToGlobal(pos), QPoint(), QPoint(0, dy), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(vp, &e);
    };
    wheel(QPointF(200, 150), 120, Qt::NoModifier);
    // Joins the gesture the first notch began, so it reports changed. Each notch multiplies by
    // 1.1: 1.1 x 1.1 = 1.21.
    wheel(QPointF(200, 150), 120, Qt::NoModifier);
    EXPECT_EQ(*pinches, (QStringList{"began", "changed"}));
    EXPECT_NEAR(scale, 1.21, 1e-9);
    EXPECT_NEAR(pinchAt.x(), 100, 1e-6);
    // The wheel sends no lift here; the gesture ends once the wheel has been still for a while.
    clock.advance(0.5);
    EXPECT_EQ(pinches->last(), QStringLiteral("ended"));
    EXPECT_EQ(pinch->state(), State::Possible);

    wheel(QPointF(200, 150), -240, Qt::ShiftModifier);
    EXPECT_EQ(*rotations, QStringList{"began"});
    // Two notches back turn by -30 degrees, 15 for each notch.
    EXPECT_NEAR(angle, -M_PI / 6, 1e-9);
    EXPECT_EQ(pinches->size(), 3); // Shift+wheel does not pinch
    clock.advance(0.5);
    EXPECT_EQ(rotations->last(), QStringLiteral("ended"));

    // Over nothing with recognisers, the wheel does nothing.
    wheel(QPointF(20, 20), 120, Qt::NoModifier);
    clock.advance(0.5);
    EXPECT_EQ(pinches->size(), 3);
}

TEST(WindowInput, TouchScreenEventsDriveTwoFingerGestures)
{
    kit::TestClock clock;
    kit::WindowHost host(QSizeF(400, 300), 1);
    auto* view = new Recorder(QRectF(100, 100, 200, 100));
    host.rootView()->addSubview(view);
    auto* pinch = new kit::PinchGestureRecognizer;
    view->addGestureRecognizer(pinch);
    QStringList* pinches = record(pinch);
    qreal scale = 0;
    pinch->addTarget([&](GestureRecognizer*) { scale = pinch->scale(); });
    // Shown first, because the touches below pass through the window system and need a real
    // window.
    host.show();

    // Through the platform's touch path, as a touch screen delivers it.
    QPointingDevice* screen = QTest::createTouchDevice();
    QWidget* vp = host.viewport();
    const qreal f = 1.0 / host.devicePixelRatioF();
    auto at = [&](qreal x, qreal y) { return (QPointF(x, y) * f).toPoint(); };
    // Each chain is one touch event: the temporary sends what it collected when the statement
    // ends, so both fingers arrive together.
    QTest::touchEvent(vp, screen).press(0, at(180, 150)).press(1, at(220, 150));
    QTest::touchEvent(vp, screen).move(0, at(170, 150)).move(1, at(230, 150));
    // The distance goes 40, 60, 80, so the scale passes 1.5 and ends at 2.
    QTest::touchEvent(vp, screen).move(0, at(160, 150)).move(1, at(240, 150));
    QTest::touchEvent(vp, screen).release(0, at(160, 150)).release(1, at(240, 150));
    EXPECT_EQ(*pinches, (QStringList{"began", "changed", "ended"}));
    EXPECT_NEAR(scale, 2.0, 1e-6);
    EXPECT_EQ(view->log.first(), QStringLiteral("began"));
    EXPECT_EQ(view->log.last(), QStringLiteral("cancelled"));
}
