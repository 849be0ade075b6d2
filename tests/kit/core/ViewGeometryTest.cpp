// Geometry model, hierarchy, tags, autoresizing and hit testing of views.
#include "platform/kit/View.h"

#include <QtMath>
#include "tests/kit/core/Printers.h"

#include <gtest/gtest.h>

#include <memory>

using kit::View;

namespace {

void expectRect(const QRectF& actual, const QRectF& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

void expectPoint(const QPointF& actual, const QPointF& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

} // namespace

TEST(ViewGeometry, FrameCentreAndBoundsKeepHalves)
{
    View view(QRectF(41.5, 10.25, 83, 20.5));
    expectPoint(view.center(), QPointF(83, 20.5));
    expectRect(view.bounds(), QRectF(0, 0, 83, 20.5));
    expectRect(view.frame(), QRectF(41.5, 10.25, 83, 20.5));

    view.setCenter(QPointF(100.5, 50));
    expectRect(view.frame(), QRectF(59, 39.75, 83, 20.5));
    view.setBounds(QRectF(0, 0, 10, 4));
    expectRect(view.frame(), QRectF(95.5, 48, 10, 4));
    // Setting the frame sets the centre and the bounds' size, not the bounds' origin.
    view.setBounds(QRectF(5, 7, 10, 4));
    view.setFrame(QRectF(1, 2, 3, 4));
    expectPoint(view.center(), QPointF(2.5, 4));
    expectRect(view.bounds(), QRectF(5, 7, 3, 4));
}

TEST(ViewGeometry, TransformAppliesAboutTheCentre)
{
    View parent(QRectF(0, 0, 400, 400));
    auto* view = new View(QRectF(100, 100, 100, 50));
    parent.addSubview(view);

    // A quarter turn: the frame is the bounding box of the turned bounds.
    view->setTransform(QTransform().rotate(90));
    expectPoint(view->center(), QPointF(150, 125));
    expectRect(view->bounds(), QRectF(0, 0, 100, 50));
    expectRect(view->frame(), QRectF(125, 75, 50, 100), 1e-9);
    // The centre stays fixed; a corner goes where the turn puts it.
    expectPoint(view->convertPointToView(QPointF(50, 25), &parent), QPointF(150, 125));
    expectPoint(view->convertPointToView(QPointF(0, 0), &parent), QPointF(175, 75));

    // Scaling doubles the frame around the centre.
    view->setTransform(QTransform::fromScale(2, 2));
    expectRect(view->frame(), QRectF(50, 75, 200, 100));

    // 45 degrees: the frame grows to the diagonal extent.
    view->setTransform(QTransform().rotate(45));
    const double half = (100 + 50) / 2.0 / std::sqrt(2.0);
    expectRect(view->frame(), QRectF(150 - half, 125 - half, 2 * half, 2 * half), 1e-9);

    // Back to identity: the original frame returns exactly.
    view->setTransform(QTransform());
    expectRect(view->frame(), QRectF(100, 100, 100, 50));
}

TEST(ViewGeometry, TranslationInLocalSpaceFollowsTheRotation)
{
    // A view turned a quarter turn and then moved along its own x axis moves
    // down the screen, as a translation applied before the rotation does.
    View parent(QRectF(0, 0, 400, 400));
    auto* view = new View(QRectF(100, 100, 100, 100));
    parent.addSubview(view);
    QTransform t = QTransform().rotate(90);
    t.translate(10, 0);
    view->setTransform(t);
    expectPoint(view->convertPointToView(QPointF(50, 50), &parent), QPointF(150, 160));
    expectPoint(view->center(), QPointF(150, 150));
}

TEST(ViewGeometry, ConversionRoundTripsThroughNestedTransformedViews)
{
    View root(QRectF(0, 0, 1024, 768));
    auto* a = new View(QRectF(100, 50, 300, 300));
    auto* b = new View(QRectF(20.5, 30, 100, 60));
    auto* c = new View(QRectF(0, 0, 500, 200));
    root.addSubview(a);
    a->addSubview(b);
    root.addSubview(c);
    a->setTransform(QTransform().rotate(30).scale(1.5, 0.75));
    b->setTransform(QTransform().rotate(-75));
    a->setBounds(QRectF(-12, 8, 300, 300)); // a scrolled origin shifts its content

    const QPointF p(13.25, -4.5);
    const QPointF inC = b->convertPointToView(p, c);
    expectPoint(c->convertPointToView(inC, b), p, 1e-9);
    expectPoint(b->convertPointFromView(inC, c), p, 1e-9);
    expectPoint(b->convertPointFromView(b->convertPointToView(p, nullptr), nullptr), p, 1e-9);

    // The bounds' origin is the top-left of what the view shows: b's centre
    // (70.5, 60) in a lies 12 points right of and 8 points above where it
    // would be with the origin at zero.
    a->setTransform(QTransform());
    expectPoint(b->convertPointToView(b->bounds().center(), &root), QPointF(100 + 70.5 + 12, 50 + 60 - 8));

    const QRectF r(1, 2, 30, 40);
    const QRectF back = c->convertRectToView(b->convertRectToView(r, c), b);
    EXPECT_TRUE(back.contains(r.adjusted(0.001, 0.001, -0.001, -0.001)));
}

TEST(ViewGeometry, ViewWithTagSearchesSelfFirstThenDepthFirst)
{
    View root;
    root.setTag(5);
    auto* a = new View;
    auto* a1 = new View;
    auto* b = new View;
    a->setTag(1);
    a1->setTag(7);
    b->setTag(7);
    root.addSubview(a);
    a->addSubview(a1);
    root.addSubview(b);

    EXPECT_EQ(root.viewWithTag(5), &root);
    EXPECT_EQ(root.viewWithTag(1), a);
    // Depth first: a's child comes before the later sibling with the same tag.
    EXPECT_EQ(root.viewWithTag(7), a1);
    EXPECT_EQ(b->viewWithTag(7), b);
    EXPECT_EQ(root.viewWithTag(99), nullptr);
    EXPECT_EQ(a->viewWithTag(5), nullptr); // never looks upwards
}

TEST(ViewHierarchy, StackingOrderChanges)
{
    View root;
    View *a = new View, *b = new View, *c = new View, *d = new View;
    root.addSubview(a);
    root.addSubview(b);
    root.addSubview(c);
    using List = QList<View*>;
    EXPECT_EQ(root.subviews(), (List{a, b, c}));

    root.bringSubviewToFront(a);
    EXPECT_EQ(root.subviews(), (List{b, c, a}));
    root.sendSubviewToBack(a);
    EXPECT_EQ(root.subviews(), (List{a, b, c}));
    root.insertSubview(d, 1);
    EXPECT_EQ(root.subviews(), (List{a, d, b, c}));
    root.insertSubviewAbove(a, c);
    EXPECT_EQ(root.subviews(), (List{d, b, c, a}));
    root.insertSubviewBelow(a, d);
    EXPECT_EQ(root.subviews(), (List{a, d, b, c}));
    root.exchangeSubviews(0, 3);
    EXPECT_EQ(root.subviews(), (List{c, d, b, a}));
    // Adding a subview again moves it on top.
    root.addSubview(d);
    EXPECT_EQ(root.subviews(), (List{c, b, a, d}));
    root.insertSubview(b, 100);
    EXPECT_EQ(root.subviews(), (List{c, a, d, b}));

    // A view moved to another superview leaves the first one.
    View other;
    other.addSubview(a);
    EXPECT_EQ(root.subviews(), (List{c, d, b}));
    EXPECT_EQ(a->superview(), &other);

    b->removeFromSuperview();
    EXPECT_EQ(root.subviews(), (List{c, d}));
    EXPECT_EQ(b->superview(), nullptr);
    delete b; // removed views belong to the caller

    // A view cannot become its own descendant.
    c->addSubview(&root);
    EXPECT_EQ(root.superview(), nullptr);
}

TEST(ViewHierarchy, BorderIsNotASubview)
{
    View root;
    root.setBorderWidth(2);
    auto* a = new View;
    root.addSubview(a);
    EXPECT_EQ(root.subviews(), QList<View*>{a});
    root.setTag(3);
    EXPECT_EQ(root.viewWithTag(0), a);
}

TEST(ViewLayout, AutoresizingMasks)
{
    struct Case
    {
        const char* name;
        kit::AutoresizingMask mask;
        QRectF expected; // in a 300 × 200 superview grown to 400 × 260
    };
    const QRectF start(20, 30, 100, 40); // margins: left 20, right 180, top 30, bottom 130
    const Case cases[] = {
        {"none", kit::AutoresizingNone, QRectF(20, 30, 100, 40)},
        {"width", kit::FlexibleWidth, QRectF(20, 30, 200, 100 * 0 + 40)},
        {"right margin", kit::FlexibleRightMargin, QRectF(20, 30, 100, 40)},
        {"left margin", kit::FlexibleLeftMargin | kit::FlexibleTopMargin, QRectF(120, 90, 100, 40)},
        {"height and bottom", kit::FlexibleHeight | kit::FlexibleBottomMargin, QRectF(20, 30, 100, 40 + 60 * 40.0 / 170)},
        // Both margins: shared in proportion, left 20 : right 180.
        {"both margins", kit::FlexibleLeftMargin | kit::FlexibleRightMargin, QRectF(20 + 100 * 20.0 / 200, 30, 100, 40)},
        {"everything", 0x3f, QRectF(20 + 100 * 20.0 / 300, 30 + 60 * 30.0 / 200, 100 + 100 * 100.0 / 300, 40 + 60 * 40.0 / 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View parent(QRectF(0, 0, 300, 200));
        auto* child = new View(start);
        child->setAutoresizingMask(c.mask);
        parent.addSubview(child);
        parent.setBounds(QRectF(0, 0, 400, 260));
        expectRect(child->frame(), c.expected, 1e-9);
    }
}

TEST(ViewLayout, CentredTipStaysCentredAndSubviewResizingCanBeTurnedOff)
{
    View parent(QRectF(0, 0, 320, 480));
    auto* tip = new View(QRectF(110, 200, 100, 80));
    tip->setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleRightMargin | kit::FlexibleTopMargin |
                             kit::FlexibleBottomMargin);
    parent.addSubview(tip);
    parent.setFrame(QRectF(0, 0, 1024, 768));
    expectPoint(tip->center(), QPointF(512, 384));
    expectRect(tip->bounds(), QRectF(0, 0, 100, 80));

    parent.setAutoresizesSubviews(false);
    parent.setFrame(QRectF(0, 0, 320, 480));
    expectPoint(tip->center(), QPointF(512, 384));
}

TEST(ViewLayout, LayoutSubviewsRunsAfterASizeChange)
{
    struct Counting : View
    {
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    };
    Counting view;
    view.layoutIfNeeded();
    view.layouts = 0;
    view.setFrame(QRectF(0, 0, 50, 50));
    view.setFrame(QRectF(0, 0, 60, 50));
    EXPECT_EQ(view.layouts, 0); // deferred to a layout pass
    view.layoutIfNeeded();
    EXPECT_EQ(view.layouts, 1); // two changes, one pass
    view.setCenter(QPointF(3, 3)); // moving is not a size change
    view.layoutIfNeeded();
    EXPECT_EQ(view.layouts, 1);
}

// --- Hit testing -------------------------------------------------------------------------

class HitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<View>(QRectF(0, 0, 300, 300));
        below = new View(QRectF(0, 0, 300, 300));
        above = new View(QRectF(50, 50, 100, 100));
        inner = new View(QRectF(10, 10, 30, 30));
        root->addSubview(below);
        root->addSubview(above);
        above->addSubview(inner);
    }
    std::unique_ptr<View> root;
    View* below = nullptr;
    View* above = nullptr;
    View* inner = nullptr;
};

TEST_F(HitTest, DeepestViewOnTopWins)
{
    EXPECT_EQ(root->hitTest(QPointF(65, 65)), inner);
    EXPECT_EQ(root->hitTest(QPointF(100, 100)), above);
    EXPECT_EQ(root->hitTest(QPointF(200, 200)), below);
    // Maximum edges are outside: x = 150 is already past `above`.
    EXPECT_EQ(root->hitTest(QPointF(150, 100)), below);
    EXPECT_EQ(root->hitTest(QPointF(50, 50)), above);
    EXPECT_EQ(root->hitTest(QPointF(-1, 5)), nullptr);
}

TEST_F(HitTest, InvisibleOrInertViewsLetTouchesFallThrough)
{
    struct Case
    {
        const char* name;
        std::function<void(View*)> apply;
    };
    const Case cases[] = {
        {"alpha 0", [](View* v) { v->setAlpha(0); }},
        {"alpha below 0.01", [](View* v) { v->setAlpha(0.009); }},
        {"hidden", [](View* v) { v->setHidden(true); }},
        {"interaction off", [](View* v) { v->setUserInteractionEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.apply(above);
        // Neither the view nor its subviews take the touch; the view below does.
        EXPECT_EQ(root->hitTest(QPointF(65, 65)), below);
        EXPECT_EQ(root->hitTest(QPointF(100, 100)), below);
    }
    SetUp();
    above->setAlpha(0.01);
    EXPECT_EQ(root->hitTest(QPointF(100, 100)), above);
}

TEST_F(HitTest, OverridesDecide)
{
    // A view whose pointInside declines passes the touch on, subviews included.
    struct Declining : View
    {
        using View::View;
        bool pointInside(const QPointF&) const override { return false; }
    };
    auto* declining = new Declining(QRectF(0, 0, 300, 300));
    root->addSubview(declining);
    EXPECT_EQ(root->hitTest(QPointF(65, 65)), inner);

    // A view may take touches outside its bounds by overriding hitTest.
    struct Generous : View
    {
        using View::View;
        View* hitTest(const QPointF& p) override { return QRectF(-20, -20, 60, 60).contains(p) ? this : nullptr; }
    };
    auto* generous = new Generous(QRectF(200, 200, 20, 20));
    below->addSubview(generous);
    EXPECT_EQ(root->hitTest(QPointF(185, 185)), generous);
    EXPECT_EQ(root->hitTest(QPointF(250, 250)), below);
}

TEST_F(HitTest, TransformedViewsAreHitWhereTheyAreDrawn)
{
    above->setTransform(QTransform().rotate(45));
    // The corner of the unturned square is now outside it...
    EXPECT_EQ(root->hitTest(QPointF(52, 52)), below);
    // ...and a point beyond the old right edge, on the diagonal, is inside.
    EXPECT_EQ(root->hitTest(QPointF(165, 100)), above);
}
