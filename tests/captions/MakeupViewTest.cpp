// The transformable overlay: hit areas, touch and gesture handling, resizing
// and its drawing, driven through the toolkit's event dispatcher and window.
#include "captions/MakeupView.h"

#include "platform/kit/Device.h"
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"
#include "platform/kit/WindowHost.h"
#include "tests/kit/core/Printers.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using kit::TouchPhase;
using M = MakeupView;

namespace {

// Plays the owner's part: one selected overlay at a time, the previous one
// deactivated; writes down what it was told.
struct Owner : MakeupViewDelegate {
    // A QPointer, so when freshOverlay deletes the selected overlay this turns null by itself and
    // the next setActiveItem call does not touch a dead view.
    QPointer<MakeupView> activeItem;
    QPointer<MakeupView> watched; // whose attachment is noted on "select none"
    QStringList log;

    // Every call is logged before the early return below, so selecting the same item again still
    // shows in the log. A null item means "select none", and the note on attachment records
    // whether the watched overlay still had its superview at that very moment.
    void setActiveItem(MakeupView* item) override
    {
        if (item)
            log << "select " + item->objectName();
        else
            log << (watched && watched->superview() ? QStringLiteral("select none (attached)")
                                                     : QStringLiteral("select none"));
        // Without this return, selecting the current item again would switch it off in the next
        // step.
        if (item == activeItem)
            return;
        // Only the previous item is switched off. The new one is never switched on here, so a test
        // that finds it active has seen the view do that itself.
        if (activeItem)
            activeItem->setActive(false);
        activeItem = item;
    }
    void editClicked(MakeupView* item) override { log << "edit " + item->objectName(); }
};

// A plain opaque colour that no handle uses, so the drawing test can recognise the icon from a
// single pixel.
QImage editIcon()
{
    QImage icon(12, 12, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::red);
    return icon;
}

// A 400 × 400 root over a view that catches what passes through, with one
// overlay whose frame is (100, 100, 200, 200): centre (200, 200), content
// rectangle (52, 52, 96, 96), so a local point p is at window p + (100, 100).
struct OverlayFixture : ::testing::Test {
    // The initialisers follow the order of the members: root is declared before input, so the
    // dispatcher receives a view that already exists.
    OverlayFixture() : root(std::make_unique<kit::View>(QRectF(0, 0, 400, 400))), input(root.get())
    {
        below = new kit::View(QRectF(0, 0, 400, 400));
        root->addSubview(below);
        overlay = addOverlay("A", QRectF(100, 100, 200, 200), true);
    }

    // Builds an overlay that starts out active and selected. Whether it gets an edit image is what
    // the tests use to choose between gesture recognisers and plain touch callbacks. A second call
    // leaves the first overlay inactive, because the owner keeps one selection.
    MakeupView* addOverlay(const char* name, const QRectF& frame, bool recognisers)
    {
        auto* v = new MakeupView(frame);
        v->setObjectName(QString::fromLatin1(name));
        v->setDelegate(&owner);
        if (recognisers)
            v->setEditImage(editIcon());
        root->addSubview(v);
        owner.setActiveItem(v);
        // The selection made during setup is dropped, so a test's log holds only what its own
        // input caused.
        owner.log.clear();
        return v;
    }

    // Replaces the overlay by a fresh one, with or without its recognisers.
    void freshOverlay(bool recognisers)
    {
        // Deleting also clears both QPointers that refer to the view. After a case in which the
        // overlay was removed and destroyed the pointer is already null, and deleting null does
        // nothing.
        delete overlay.data();
        overlay = addOverlay("A", QRectF(100, 100, 200, 200), recognisers);
        owner.watched = overlay;
    }

    // A null target view stands for window coordinates. With the default frame and no transform,
    // local (166, 166) gives window (266, 266); after a move or turn the result follows the
    // transform.
    QPointF win(const QPointF& local) const { return overlay->convertPointToView(local, nullptr); }

    // One finger through window points: down at the first, moved through the
    // rest, lifted at the last.
    void finger(const QList<QPointF>& path, bool lift = true)
    {
        // A path of one point skips the loop and becomes a tap: down and up at the same place,
        // 0.02 seconds apart.
        input.touchDown(path.first());
        for (qsizetype i = 1; i < path.size(); ++i) {
            clock.advance(0.02);
            input.touchMove(path.at(i));
        }
        clock.advance(0.02);
        if (lift)
            input.touchUp(path.last());
        clock.advance(1.0); // no tap counts across sequences
    }

    // Declared first, so it is constructed before the views and the dispatcher and destroyed after
    // them.
    kit::TestClock clock;
    std::unique_ptr<kit::View> root;
    kit::EventDispatcher input;
    kit::View* below = nullptr;
    // Lets a test see through isNull() that the overlay was really destroyed, not just taken out
    // of its superview.
    QPointer<MakeupView> overlay;
    Owner owner;
};

// Compares with a tolerance because sizes are reached by adding and scaling floating-point values;
// the name tells which table row failed.
void expectSize(const QSizeF& actual, const QSizeF& expected, const char* name)
{
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << name;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << name;
}

} // namespace

// --- Hit areas ----------------------------------------------------------------------------

TEST_F(OverlayFixture, PointsClassifyByTheHandleSquaresInTheirOrder)
{
    // Content (52..148); squares of 32 points.
    struct Case {
        QPointF p;
        int code;
    } const cases[] = {
        {{52, 52}, M::kContent},        {{147.9, 147.9}, M::kContent},
        {{148, 100}, M::kNothing},       // the maximum edge lies outside
        {{34, 34}, M::kDeleteHandle},    {{18, 18}, M::kDeleteHandle},  {{50, 34}, M::kNothing},
        {{100, 16}, M::kTopHandle},      {{166, 34}, M::kEditHandle},   {{34, 166}, M::kBottomLeftHandle},
        {{100, 184}, M::kBottomHandle},  {{166, 166}, M::kBottomRightHandle},
        {{16, 100}, M::kLeftHandle},     {{184, 100}, M::kRightHandle},
        // The right and bottom squares reach 8 points past the bounds; the
        // left and top ones lie 8 points inward of their circles.
        {{207, 100}, M::kRightHandle},   {{100, 207}, M::kBottomHandle},
        {{8, 100}, M::kLeftHandle},      {{7.9, 100}, M::kNothing},     {{100, 7.9}, M::kNothing},
        {{100, 100 - 84}, M::kTopHandle}, {{30, 100}, M::kLeftHandle},
        {{100, 40}, M::kNothing},
    };
    // Despite its name, setTouchPosition is used here as a query that returns the code for a
    // point. Squares include their minimum edge and exclude their maximum one: the delete square
    // spans 18 to 50 around (34, 34), so (18, 18) is in and (50, 34) is out.
    for (const Case& c : cases)
        EXPECT_EQ(overlay->setTouchPosition(c.p), c.code) << c.p.x() << ", " << c.p.y();
    // Once inactive, only the content still answers; a point that was a corner handle a moment ago
    // now gives kNothing.
    overlay->setActive(false);
    EXPECT_EQ(overlay->setTouchPosition(QPointF(100, 100)), M::kContent);
    EXPECT_EQ(overlay->setTouchPosition(QPointF(166, 166)), M::kNothing);
    // Classifying stores nothing.
    EXPECT_EQ(overlay->touchPosition(), M::kNothing);
}

// Checks which view the dispatcher picks. Local (205, 100) lies 5 points beyond the overlay's
// right edge and must still reach it, so the hit test cannot simply reject points outside the
// bounds.
TEST_F(OverlayFixture, TouchesPassThroughWhereTheOverlayTakesNone)
{
    struct Case {
        const char* name;
        bool active;
        QPointF local;
        bool overlayTakesIt;
    } const cases[] = {
        {"active, content", true, {100, 100}, true},
        {"active, a handle", true, {166, 166}, true},
        {"active, edge square beyond the bounds", true, {205, 100}, true},
        {"active, margin between handles", true, {100, 40}, false},
        {"inactive, content", false, {100, 100}, true},
        {"inactive, a handle's place", false, {166, 166}, false},
        {"inactive, delete handle's place", false, {34, 34}, false},
    };
    for (const Case& c : cases) {
        overlay->setActive(c.active);
        input.touchDown(win(c.local));
        // The cast gives both branches one type, since overlay is a QPointer to MakeupView and
        // below is a plain View pointer.
        EXPECT_EQ(input.touchedView(), c.overlayTakesIt ? static_cast<kit::View*>(overlay) : below) << c.name;
        // Cancelling rather than lifting ends the sequence without completing a tap, which on the
        // content would flip the selection.
        input.cancelAllTouches();
        clock.advance(1.0);
    }
}

TEST_F(OverlayFixture, OnlyThePlainPanRecognizerIsHeldOffTheHandles)
{
    // A derived recogniser must be let through even on a handle, so a check by a cast that also
    // accepts subclasses would fail these rows.
    struct SubPan : kit::PanGestureRecognizer {};
    SubPan subPan;
    struct Case {
        const char* name;
        bool active;
        QPointF local;
        bool pan, subclass, pinch;
    } const cases[] = {
        {"active, corner handle", true, {166, 166}, false, true, true},
        {"active, edge handle", true, {100, 16}, false, true, true},
        {"active, content", true, {100, 100}, true, true, true},
        {"active, nothing", true, {100, 40}, true, true, true},
        {"inactive", false, {166, 166}, true, true, true},
    };
    for (const Case& c : cases) {
        overlay->setActive(c.active);
        // Called for its side effect: hitTest stores the handle under the point, and shouldBegin
        // then decides from that stored position. Without this call each row would be judged by
        // the position left from the row before.
        overlay->hitTest(c.local);
        EXPECT_EQ(overlay->shouldBegin(overlay->panRecognizer()), c.pan) << c.name;
        EXPECT_EQ(overlay->shouldBegin(&subPan), c.subclass) << c.name;
        EXPECT_EQ(overlay->shouldBegin(overlay->pinchRecognizer()), c.pinch) << c.name;
        // Pan and tap may run together in every row, whatever was hit and whether or not the
        // overlay is active.
        EXPECT_TRUE(overlay->shouldRecognizeSimultaneously(overlay->panRecognizer(), overlay->tapRecognizer()));
    }
}

// --- Resizing -------------------------------------------------------------------------------

TEST_F(OverlayFixture, CornerDragsStopAnAxisPastTheCentreLine)
{
    // Window centre (200, 200); bottom-right handle at (266, 266), bottom-left
    // at (134, 266). Each step changes an axis by twice the change of the
    // finger's distance from the centre, while the finger is on the handle's
    // side of that axis' centre line.
    struct Case {
        // First row, traced: the finger goes from 66 to 130 points right of the centre, a change
        // of 64, so the width grows by 128 from 96 to 224. In the last row 134 to 100 is 34 points
        // further out, giving 96 + 68 = 164.
        const char* name;
        QList<QPointF> path;
        QSizeF content;
    } const cases[] = {
        {"both axes follow", {{266, 266}, {300, 300}, {330, 330}}, {224, 224}},
        {"left of the centre: width stops", {{266, 266}, {150, 300}, {120, 330}}, {96, 224}},
        {"above the centre: height stops", {{266, 266}, {300, 150}, {330, 120}}, {224, 96}},
        {"past both: nothing changes", {{266, 266}, {150, 150}, {120, 120}}, {96, 96}},
        {"bottom-left, right of the centre: width stops", {{134, 266}, {250, 300}, {280, 330}}, {96, 224}},
        {"bottom-left follows to the left", {{134, 266}, {100, 300}}, {164, 164}},
    };
    for (const Case& c : cases) {
        // Each row needs a new overlay, because the previous drag left a changed size behind.
        freshOverlay(true);
        finger(c.path);
        expectSize(overlay->cropRect().size(), c.content, c.name);
        // The margin for the handles is 52 points on each side and does not scale, so the bounds
        // are always the content plus 104.
        expectSize(overlay->bounds().size(), c.content + QSizeF(104, 104), c.name);
        EXPECT_EQ(overlay->center(), QPointF(200, 200)) << c.name;
        // Resizing works on the bounds; the transform is kept for moving and turning.
        EXPECT_TRUE(overlay->transform().isIdentity()) << c.name;
        EXPECT_EQ(overlay->touchPosition(), M::kNothing) << c.name;
        // The value that pressedPoint holds while no finger is down. Together with kNothing above
        // it shows that lifting has reset the touch state.
        EXPECT_EQ(overlay->pressedPoint(), QPointF(-100, -100)) << c.name;
    }
}

// Three ways of shrinking meet the same lower limit. The corner drag would take the width from 96
// to 96 - 2 × 61 = -26 on its first step, and the pinch to 0.96; both must end at 10, with bounds
// of 10 + 104 = 114.
TEST_F(OverlayFixture, TheContentNeverShrinksBelowTenPoints)
{
    struct Case {
        const char* name;
        // Stored as a function so that it runs after freshOverlay and acts on the new overlay, not
        // on the one present when the table was built.
        std::function<void()> shrink;
    } const cases[] = {
        {"corner handle dragged to the centre", [&] { finger({{266, 266}, {205, 205}, {201, 201}}); }},
        {"changeSize", [&] { overlay->changeSize(QSizeF(-1000, -500)); }},
        {"wheel pinch", [&] {
             input.syntheticPinch(QPointF(200, 200), 0.01);
             // A synthetic gesture has no finger to lift and ends by elapsed time, so the clock
             // has to move on before the next case.
             clock.advance(1.0);
         }},
    };
    for (const Case& c : cases) {
        freshOverlay(true);
        c.shrink();
        expectSize(overlay->cropRect().size(), QSizeF(10, 10), c.name);
        expectSize(overlay->bounds().size(), QSizeF(114, 114), c.name);
        EXPECT_EQ(overlay->center(), QPointF(200, 200)) << c.name;
    }
}

// Both fingers start inside the content, 30 points either side of the centre, and end at 60, a
// scale of 2. Their midpoint stays put, so a pan running alongside adds no movement. The content
// doubles to 192, while the bounds become 192 + 104 = 296 and not twice 200.
TEST_F(OverlayFixture, ATwoFingerPinchOfScaleTwoDoublesTheContentAboutTheCentre)
{
    input.dispatch({{1, TouchPhase::Began, {170, 200}}, {2, TouchPhase::Began, {230, 200}}});
    for (int i = 1; i <= 6; ++i) {
        clock.advance(0.02);
        // Runs from 35 in the first step to 60 in the last, which is where the two fingers are
        // then lifted.
        const qreal spread = 30 + 30 * i / 6.0;
        input.dispatch({{1, TouchPhase::Moved, {200 - spread, 200}}, {2, TouchPhase::Moved, {200 + spread, 200}}});
    }
    input.dispatch({{1, TouchPhase::Ended, {140, 200}}, {2, TouchPhase::Ended, {260, 200}}});
    expectSize(overlay->cropRect().size(), QSizeF(192, 192), "content");
    expectSize(overlay->bounds().size(), QSizeF(296, 296), "bounds");
    EXPECT_EQ(overlay->center(), QPointF(200, 200));
    EXPECT_NEAR(overlay->transform().dx(), 0, 1e-9);
    EXPECT_NEAR(overlay->transform().dy(), 0, 1e-9);
    // The anchor is given in the superview's coordinates, so it equals the centre here and not
    // half the bounds.
    EXPECT_EQ(overlay->anchorPoint(), QPointF(200, 200));
}

TEST_F(OverlayFixture, ChangeSizeKeepsATurnedAndMovedOverlayInPlace)
{
    // The angle field and the transform are set separately and must agree; a test that turns an
    // overlay by hand has to set both.
    overlay->setRotate(0.7);
    // In Qt's order the left factor applies first, so the overlay is shifted and then turned, and
    // dx and dy hold the turned shift.
    overlay->setTransform(QTransform::fromTranslate(30, -20) * QTransform().rotateRadians(0.7));
    const QPointF contentCentre = overlay->localToSuperview().map(overlay->cropRect().center());
    const QTransform before = overlay->transform();

    // The argument is a change, not a new size: 96 + 40 by 96 + 20 makes 136 by 116.
    overlay->changeSize(QSizeF(40, 20));

    expectSize(overlay->cropRect().size(), QSizeF(136, 116), "content");
    EXPECT_EQ(overlay->center(), QPointF(200, 200));
    EXPECT_EQ(overlay->anchorPoint(), QPointF(200, 200));
    const QPointF after = overlay->localToSuperview().map(overlay->cropRect().center());
    EXPECT_NEAR(after.x(), contentCentre.x(), 1e-9);
    EXPECT_NEAR(after.y(), contentCentre.y(), 1e-9);
    // m11 and m12 carry the turn, dx and dy the move. A resize that was not about the content's
    // centre would have to shift dx and dy to hold the content in place.
    EXPECT_NEAR(overlay->transform().m11(), before.m11(), 1e-12);
    EXPECT_NEAR(overlay->transform().m12(), before.m12(), 1e-12);
    EXPECT_NEAR(overlay->transform().dx(), before.dx(), 1e-9);
    EXPECT_NEAR(overlay->transform().dy(), before.dy(), 1e-9);
    EXPECT_NEAR(overlay->rotate(), 0.7, 1e-12);
}

// --- Turning and moving -------------------------------------------------------------------

TEST_F(OverlayFixture, ARotationDragKeepsThePressedHandleUnderTheFinger)
{
    // Moved first, so that the content's centre is at window (230, 220). The
    // top handle's circle is at local (100, 16): 84 points above it. The
    // finger goes most of the way round.
    const QTransform moved = QTransform::fromTranslate(30, 20);
    overlay->setTransform(moved);
    const QPointF centre(230, 220), pressed(100, 16);
    input.touchDown(win(pressed));
    // The rest of the drag only makes sense if the press was taken as the top handle, so the test
    // stops here otherwise.
    ASSERT_EQ(overlay->touchPosition(), M::kTopHandle);
    // With y pointing down, straight up from the centre is -90 degrees: (100, 16) - (100, 100) is
    // (0, -84).
    const qreal startAngle = -M_PI / 2;
    QPointF finger;
    // These are finger directions, not turns. Starting from -90, they stand for turns of 45, 90,
    // 150, 240, 290 and 350 degrees, so the drag passes the half turn where an arctangent jumps.
    for (qreal degrees : {-45.0, 0.0, 60.0, 150.0, 200.0, 260.0}) {
        const qreal a = qDegreesToRadians(degrees);
        // The finger stays on a circle of 84 points, the pressed handle's own distance, so each
        // move is a pure turn.
        finger = centre + 84 * QPointF(std::cos(a), std::sin(a));
        clock.advance(0.02);
        input.touchMove(finger);
        // In the turned overlay the finger lies on the ray from the centre
        // through the pressed point.
        const QPointF local = overlay->convertPointFromView(finger, nullptr) - QPointF(100, 100);
        EXPECT_NEAR(std::atan2(local.y(), local.x()), startAngle, 1e-5) << degrees;
        // rotate is the angle the transform turns by, and the finger's turn;
        // the overlay turns about its content's centre.
        const QTransform expected = QTransform().rotateRadians(overlay->rotate()) * moved;
        const QTransform t = overlay->transform();
        EXPECT_NEAR(t.m11(), expected.m11(), 1e-9) << degrees;
        EXPECT_NEAR(t.m12(), expected.m12(), 1e-9) << degrees;
        EXPECT_NEAR(t.dx(), expected.dx(), 1e-9) << degrees;
        EXPECT_NEAR(t.dy(), expected.dy(), 1e-9) << degrees;
        // Sine and cosine are compared rather than the angles, because angles a full turn apart
        // are equally right: 350 degrees and -10 degrees both pass.
        EXPECT_NEAR(std::cos(overlay->rotate()), std::cos(a - startAngle), 1e-5) << degrees;
        EXPECT_NEAR(std::sin(overlay->rotate()), std::sin(a - startAngle), 1e-5) << degrees;
        const QPointF c = overlay->localToSuperview().map(overlay->cropRect().center());
        EXPECT_NEAR(c.x(), centre.x(), 1e-9);
        EXPECT_NEAR(c.y(), centre.y(), 1e-9);
    }
    input.touchUp(finger);
    EXPECT_EQ(overlay->pressedPoint(), QPointF(-100, -100));
    EXPECT_EQ(overlay->touchPosition(), M::kNothing);
}

TEST_F(OverlayFixture, TouchSetsOfTwoOrMoreDoNothing)
{
    // Without recognisers and with every finger delivered to the overlay, the
    // touch callbacks alone decide.
    freshOverlay(false);
    // Makes the dispatcher hand the second finger to the overlay as well; otherwise it would see a
    // single finger and move.
    overlay->setMultipleTouchEnabled(true);
    const QPointF a(180, 200), b(220, 200), step(40, 30);
    input.dispatch({{1, TouchPhase::Began, a}, {2, TouchPhase::Began, b}});
    input.dispatch({{1, TouchPhase::Moved, a + step}, {2, TouchPhase::Moved, b + step}});
    input.dispatch({{1, TouchPhase::Ended, a + step}, {2, TouchPhase::Ended, b + step}});
    EXPECT_TRUE(overlay->transform().isIdentity());
    // An empty log shows that the two lifted fingers were not taken for a tap that selects or
    // deselects.
    EXPECT_TRUE(owner.log.isEmpty()) << owner.log.join(", ").toStdString();
    EXPECT_FALSE(overlay->tapped());

    // One finger doing the same moves the overlay, whatever its rotation.
    overlay->setTransform(QTransform().rotateRadians(M_PI / 2));
    overlay->setRotate(M_PI / 2);
    // The finger's step of (40, 30) must move the centre from (200, 200) to (240, 230). Applying
    // it in the overlay's own axes would send it elsewhere, as those are turned by 90 degrees.
    finger({a, a + step});
    const QPointF moved = overlay->localToSuperview().map(overlay->cropRect().center());
    EXPECT_NEAR(moved.x(), 240, 1e-9);
    EXPECT_NEAR(moved.y(), 230, 1e-9);
    EXPECT_TRUE(owner.log.isEmpty());
}

// --- Delete, edit and selection ---------------------------------------------------------------

TEST_F(OverlayFixture, DeleteAndEditActOnlyWhenReleasedOnTheirHandle)
{
    // Delete at local (34, 34), window (134, 134); edit at window (266, 134).
    struct Case {
        // The squares reach 16 points from their centres: delete covers window 118 to 150 on both
        // axes, edit 250 to 282 across. So (140, 134) and (120, 120) are still on delete and (104,
        // 104) is off it. Sliding off and back to (268, 136) still edits, since the place of
        // release decides.
        const char* name;
        bool recognisers;
        QList<QPointF> path;
        bool removed;
        QStringList log;
    } const cases[] = {
        {"tap delete", true, {{134, 134}}, true, {"select none (attached)"}},
        {"tap delete, no recognisers", false, {{134, 134}}, true, {"select none (attached)"}},
        {"slide a little on delete", true, {{134, 134}, {140, 134}}, true, {"select none (attached)"}},
        {"slide off delete", true, {{134, 134}, {120, 120}, {104, 104}}, false, {}},
        {"slide off delete, no recognisers", false, {{134, 134}, {104, 104}}, false, {}},
        {"tap edit", true, {{266, 134}}, false, {"edit A"}},
        {"tap edit, no recognisers", false, {{266, 134}}, false, {"edit A"}},
        {"slide off edit", true, {{266, 134}, {280, 120}, {296, 104}}, false, {}},
        {"slide off edit, no recognisers", false, {{266, 134}, {296, 104}}, false, {}},
        {"slide off edit and back, no recognisers", false, {{266, 134}, {296, 104}, {268, 136}}, false, {"edit A"}},
    };
    for (const Case& c : cases) {
        freshOverlay(c.recognisers);
        finger(c.path);
        // Removal from the superview is immediate, while the object itself lives on until its
        // deferred deletion. The expected "(attached)" in the log means the owner is told before
        // the overlay is detached.
        EXPECT_EQ(overlay->superview() == nullptr, c.removed) << c.name;
        EXPECT_EQ(owner.log, c.log) << c.name;
        // A finger that slides off delete or edit must neither move nor resize the overlay.
        EXPECT_TRUE(overlay->transform().isIdentity()) << c.name;
        expectSize(overlay->cropRect().size(), QSizeF(96, 96), c.name);
        // No event loop runs in the test, so pending deferred deletions are delivered by hand;
        // only then can the pointer turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(overlay.isNull(), c.removed) << c.name;
    }
}

// Runs each round once through the recognisers and once through the touch callbacks, as both
// routes must select and deselect alike.
TEST_F(OverlayFixture, TapsFlipTheSelectionAndBringTheOverlayToTheFront)
{
    for (bool recognisers : {true, false}) {
        const char* name = recognisers ? "with recognisers" : "touch callbacks only";
        freshOverlay(recognisers);
        // With nothing watched, deselecting logs the plain "select none" without the note on
        // attachment.
        owner.watched = nullptr;
        overlay->setFrame(QRectF(0, 0, 200, 200)); // content at window 52..148
        // Its frame starts at 180, so the tap at (100, 100) falls on the first overlay alone.
        // Adding it also takes the selection away from the first, which the two assertions below
        // rely on.
        MakeupView* other = addOverlay("B", QRectF(180, 180, 200, 200), recognisers);
        ASSERT_FALSE(overlay->isActive());
        ASSERT_TRUE(other->isActive());

        finger({{100, 100}});
        EXPECT_TRUE(overlay->isActive()) << name;
        EXPECT_FALSE(other->isActive()) << name;
        // The last subview is the frontmost. The second overlay was added later and was in front
        // until the tap.
        EXPECT_EQ(root->subviews().last(), overlay) << name;
        EXPECT_EQ(owner.activeItem, overlay) << name;
        EXPECT_EQ(owner.log.last(), QStringLiteral("select A")) << name;

        owner.log.clear();
        finger({{100, 100}});
        EXPECT_FALSE(overlay->isActive()) << name;
        EXPECT_EQ(owner.activeItem, nullptr) << name;
        EXPECT_EQ(owner.log, QStringList{"select none"}) << name;
        // Removed before the next round, so that its frame does not cover part of the fresh
        // overlay.
        delete other;
    }
}

// --- The desktop: mouse and wheel through the window ------------------------------------------

TEST(MakeupViewWindow, TheMouseMovesAndTheWheelResizesAndTurnsASelectedOverlay)
{
    kit::TestClock clock;
    kit::WindowHost host(QSizeF(400, 400), 1);
    auto* overlay = new MakeupView(QRectF(100, 100, 200, 200));
    overlay->setEditImage(editIcon());
    host.rootView()->addSubview(overlay);
    QWidget* vp = host.viewport();
    // The tests speak in the host's points, while Qt events carry widget coordinates; this factor
    // converts between them on screens with a device pixel ratio other than 1.
    const qreal f = 1.0 / host.devicePixelRatioF();
    // The last argument is the set of buttons held after the event: left for press and move, none
    // for release. sendEvent delivers at once, so the overlay has reacted when this returns.
    auto mouse = [&](QEvent::Type type, QPointF points, Qt::MouseButtons buttons) {
        const QPointF pos = points * f;
        QMouseEvent e(type, pos, vp->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &e);
    };
    auto wheel = [&](QPointF points, int dy, Qt::KeyboardModifiers mods) {
        const QPointF pos = points * f;
        // The angle delta counts 120 for one notch. The event carries no scroll phase, so nothing
        // in it says when the gesture is over.
        QWheelEvent e(pos, vp->mapToGlobal(pos), QPoint(), QPoint(0, dy), Qt::NoButton, mods, Qt::NoScrollPhase,
                      false);
        QCoreApplication::sendEvent(vp, &e);
        // Waits out the synthetic gesture, so the next turn of the wheel starts a new one and this
        // one's end has been handled.
        clock.advance(kit::EventDispatcher::kSyntheticGestureEnd + 0.1);
    };

    // A mouse drag on the content pans it.
    mouse(QEvent::MouseButtonPress, QPointF(200, 200), Qt::LeftButton);
    for (int x = 210; x <= 250; x += 10) {
        clock.advance(0.02);
        mouse(QEvent::MouseMove, QPointF(x, 200), Qt::LeftButton);
    }
    mouse(QEvent::MouseButtonRelease, QPointF(250, 200), Qt::NoButton);
    EXPECT_NEAR(overlay->transform().dx(), 50, 1e-9);
    EXPECT_NEAR(overlay->transform().dy(), 0, 1e-9);
    clock.advance(1.0);

    // In small steps too: the content stays under the pointer when the pan takes
    // over from the touch callbacks, without running ahead by the pan's threshold.
    mouse(QEvent::MouseButtonPress, QPointF(250, 200), Qt::LeftButton);
    // Thirty steps of one point on each axis take the earlier offset of (50, 0) to (80, 30). Steps
    // this small cross the pan's threshold slowly, so a jump at the handover would show in the
    // sum.
    for (int step = 1; step <= 30; ++step) {
        clock.advance(0.01);
        mouse(QEvent::MouseMove, QPointF(250 + step, 200 + step), Qt::LeftButton);
    }
    mouse(QEvent::MouseButtonRelease, QPointF(280, 230), Qt::NoButton);
    EXPECT_NEAR(overlay->transform().dx(), 80, 1e-6);
    EXPECT_NEAR(overlay->transform().dy(), 30, 1e-6);
    clock.advance(1.0);
    // Puts the content's centre back at window (250, 200), the point the wheel is aimed at below.
    overlay->setTransform(QTransform::fromTranslate(50, 0));

    // One notch up pinches by 1.1: the content grows about the centre.
    wheel(QPointF(250, 200), 120, Qt::NoModifier);
    expectSize(overlay->cropRect().size(), QSizeF(105.6, 105.6), "wheel");
    EXPECT_EQ(overlay->center(), QPointF(200, 200));
    auto contentCentre = [&] { return overlay->localToSuperview().map(overlay->cropRect().center()); };
    EXPECT_NEAR(contentCentre().x(), 250, 1e-9);

    // Shift+wheel turns it by 15 degrees a notch, through the same angle field.
    wheel(QPointF(250, 200), 240, Qt::ShiftModifier);
    // Two notches of 15 degrees are 30 degrees, or π/6. The transform is checked as well, since
    // field and transform must turn together.
    EXPECT_NEAR(overlay->rotate(), M_PI / 6, 1e-9);
    EXPECT_NEAR(overlay->transform().m12(), std::sin(M_PI / 6), 1e-9);
    EXPECT_NEAR(contentCentre().x(), 250, 1e-9); // it turns about its own centre
    EXPECT_NEAR(contentCentre().y(), 200, 1e-9);
    expectSize(overlay->cropRect().size(), QSizeF(105.6, 105.6), "shift+wheel");

    // Over a corner handle the wheel resizes too, and leaves the handle
    // unpressed when it ends.
    const QPointF corner = overlay->convertPointToView(overlay->drawnCenter(M::kBottomRightHandle), nullptr);
    // One notch down divides by the same 1.1 that one notch up multiplied by: 105.6 / 1.1 = 96.
    wheel(corner, -120, Qt::NoModifier);
    expectSize(overlay->cropRect().size(), QSizeF(96, 96), "over a handle");
    EXPECT_EQ(overlay->touchPosition(), M::kNothing);

    // Over an unselected overlay's margin the wheel reaches what lies below.
    overlay->setActive(false);
    wheel(overlay->convertPointToView(overlay->drawnCenter(M::kBottomRightHandle), nullptr), 120, Qt::NoModifier);
    expectSize(overlay->cropRect().size(), QSizeF(96, 96), "unselected margin");
}

// --- Handle images and drawing ----------------------------------------------------------------

struct ScreenScale {
    // Swaps in a device profile that differs from the current one only in its scale. Restoring in
    // the destructor puts the old profile back on each way out of a test, a failed assertion
    // included.
    explicit ScreenScale(qreal scale) : saved(kit::Device::current())
    {
        kit::DeviceProfile p = saved;
        p.scale = scale;
        kit::Device::setCurrent(p);
    }
    ~ScreenScale() { kit::Device::setCurrent(saved); }
    kit::DeviceProfile saved;
};

TEST(MakeupViewDrawing, HandleImagesAreMadeAtTheScreensScale)
{
    ScreenScale two(2);
    // Must be created after the scale is set, as its handle images are made for the current device
    // scale.
    MakeupView v(QRectF(0, 0, 200, 200));
    struct Case {
        const char* name;
        QImage image;
        // Point sizes times 2: 32 points give 64 pixels, 16 give 32, and 38.4 give 76.8, which
        // becomes 77.
        int pixels;
        QColor fill;
    } const cases[] = {
        {"bluePoint", v.bluePoint(), 64, QColor(40, 129, 249)},
        {"bluePointS", v.bluePointS(), 32, QColor(40, 129, 249)},
        {"greenPoint", v.greenPoint(), 64, QColor(56, 253, 65)},
        {"greenPointS", v.greenPointS(), 32, QColor(56, 253, 65)},
        {"redPoint", v.redPoint(), 77, QColor(0, 0, 0)}, // 38.4 points
        {"redPointS", v.redPointS(), 64, QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.image.size(), QSize(c.pixels, c.pixels)) << c.name;
        EXPECT_EQ(c.image.devicePixelRatio(), 2.0) << c.name;
        // The middle pixel shows the fill at half opacity. pixelColor undoes the
        // premultiplication, and the rounding in that is why the colours get a tolerance of 3.
        const QColor mid = c.image.pixelColor(c.pixels / 2, c.pixels / 2);
        EXPECT_NEAR(mid.alpha(), 128, 2) << c.name;
        EXPECT_NEAR(mid.red(), c.fill.red(), 3) << c.name;
        EXPECT_NEAR(mid.green(), c.fill.green(), 3) << c.name;
        EXPECT_NEAR(mid.blue(), c.fill.blue(), 3) << c.name;
        // The white rim at the top, outside the fill; the corners stay clear.
        const QColor rim = c.image.pixelColor(c.pixels / 2, 1);
        EXPECT_GT(rim.red(), 200) << c.name;
        EXPECT_GT(rim.blue(), 200) << c.name;
        // A clear corner pixel shows that the image is a disc and not a filled square.
        EXPECT_EQ(c.image.pixelColor(0, 0).alpha(), 0) << c.name;
    }
}

TEST(MakeupViewDrawing, AnActiveOverlayDrawsItsFrameAndHandlesAnInactiveOneNothing)
{
    ScreenScale two(2);
    MakeupView v(QRectF(0, 0, 200, 200));
    v.setEditImage(editIcon());
    // Samples are named in points and doubled, since the image is rendered at scale 2.
    auto at = [](const QImage& image, QPointF points) {
        return image.pixelColor(int(points.x() * 2), int(points.y() * 2));
    };
    auto isWhite = [](QColor c) { return c.alpha() > 240 && c.red() > 240 && c.green() > 240 && c.blue() > 240; };
    auto isHalfGreen = [](QColor c) { return std::abs(c.alpha() - 128) <= 3 && c.green() > 240 && c.red() < 70; };
    auto isHalfBlue = [](QColor c) { return std::abs(c.alpha() - 128) <= 3 && c.blue() > 240 && c.red() < 50; };

    const QImage image = kit::renderToImage(&v, 2);
    ASSERT_EQ(image.size(), QSize(400, 400));
    EXPECT_TRUE(isWhite(at(image, {70, 52}))) << "the content rectangle's top line";
    EXPECT_TRUE(isWhite(at(image, {52, 70}))) << "its left line";
    EXPECT_EQ(at(image, {70, 70}).alpha(), 0) << "inside the content";
    // Halfway between the content's right edge at 148 and the near edge of the right handle's
    // circle at 176.
    EXPECT_TRUE(isWhite(at(image, {162, 100}))) << "the right connector line";
    EXPECT_TRUE(isHalfGreen(at(image, {100, 16}))) << "top handle";
    EXPECT_TRUE(isHalfGreen(at(image, {184, 100}))) << "right handle";
    EXPECT_TRUE(isHalfBlue(at(image, {166, 166}))) << "bottom-right handle";
    EXPECT_TRUE(isHalfBlue(at(image, {34, 166}))) << "bottom-left handle";
    // Sampled 10 points right of the centre, still on the disc but clear of the diagonal strokes
    // of the cross.
    const QColor deleteDisc = at(image, {44, 34});
    EXPECT_NEAR(deleteDisc.alpha(), 128, 3);
    EXPECT_LT(deleteDisc.red(), 10);
    EXPECT_TRUE(isWhite(at(image, {34, 34}))) << "the delete cross";
    EXPECT_TRUE(isWhite(at(image, {38, 30}))) << "its other stroke";
    EXPECT_EQ(at(image, {166, 34}), QColor(Qt::red)) << "the edit icon, centred on its circle";
    EXPECT_EQ(at(image, {4, 190}).alpha(), 0);
    // 12 points right of the corner handle's centre: outside the normal
    // circle, inside the pressed one.
    EXPECT_EQ(at(image, {178, 166}).alpha(), 0);
    // Hit testing alone records the handle as pressed, and the next drawing uses that state; no
    // touch event is needed.
    v.hitTest(QPointF(166, 166));
    const QImage pressed = kit::renderToImage(&v, 2);
    EXPECT_TRUE(isHalfBlue(at(pressed, {178, 166}))) << "pressed corner handle";
    // 154 and 178 both lie 12 points from the centre at 166, so the larger circle has to grow
    // evenly on both sides.
    EXPECT_TRUE(isHalfBlue(at(pressed, {154, 166}))) << "pressed corner handle, centred where it was";

    v.setActive(false);
    const QImage inactive = kit::renderToImage(&v, 2);
    int drawn = 0;
    // Counts every pixel that is not fully clear, so even a faint leftover of a line or handle
    // fails the test.
    for (int y = 0; y < inactive.height(); ++y)
        for (int x = 0; x < inactive.width(); ++x)
            drawn += inactive.pixelColor(x, y).alpha() != 0;
    EXPECT_EQ(drawn, 0);
}

// The overlay is drawn without a clip to its bounds: its frame and handles,
// each at its pressed size too, must keep inside them.
TEST(MakeupViewDrawing, EveryHandleStaysInsideTheBoundsEvenPressed)
{
    ScreenScale two(2);
    kit::View parent(QRectF(0, 0, 300, 300));
    // The parent leaves 50 points free around the overlay, so anything drawn past its bounds lands
    // on visible pixels and can be counted.
    auto* v = new MakeupView(QRectF(50, 50, 200, 200));
    v->setEditImage(editIcon());
    parent.addSubview(v);
    // Relies on the handle codes being consecutive from kDeleteHandle to kRightHandle; a new
    // handle must be numbered within that range to be covered.
    for (int code = MakeupView::kDeleteHandle; code <= MakeupView::kRightHandle; ++code) {
        SCOPED_TRACE(code);
        v->hitTest(v->drawnCenter(code));
        // Confirms that a handle's drawn centre lies in its own touch square, so the image that
        // follows really shows this handle pressed.
        ASSERT_EQ(v->touchPosition(), code);
        const QImage image = kit::renderToImage(&parent, 2);
        // The allowed area is the frame (50, 50, 200, 200) at scale 2, hence pixels 100 to 499 on
        // both axes.
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                outside += qAlpha(image.pixel(x, y)) != 0 && !QRect(100, 100, 400, 400).contains(x, y);
        EXPECT_EQ(outside, 0);
    }
}
