// Drawing of view trees, checked by pixel properties of the rendered image.
#include "platform/kit/Animation.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"
#include "platform/kit/WindowHost.h"

#include <QGraphicsScene>
#include <QPainter>
#include "tests/kit/core/Printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using kit::View;

namespace {

QColor pixel(const QImage& image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y)); // unpremultiplied
}

// The alpha of every pixel of one row, as a string of '#' (opaque), '.' (clear)
// and '+' (in between), for readable expectations.
QString alphaRow(const QImage& image, int y, int from, int to)
{
    QString row;
    for (int x = from; x < to; ++x) {
        const int a = qAlpha(image.pixel(x, y));
        row += a == 255 ? QLatin1Char('#') : a == 0 ? QLatin1Char('.') : QLatin1Char('+');
    }
    return row;
}

// Draws image over an opaque white background.
QImage overWhite(const QImage& image)
{
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(QRect(QPoint(0, 0), image.size()), image);
    return out;
}

} // namespace

TEST(ViewRender, ImageHasTheBoundsSizeTimesScaleAndIsClearOutsideContent)
{
    View view(QRectF(0, 0, 20.5, 10));
    auto* box = new View(QRectF(5, 2, 4, 3));
    box->setBackgroundColor(Qt::red);
    view.addSubview(box);
    const QImage image = kit::renderToImage(&view, 2);
    ASSERT_EQ(image.size(), QSize(41, 20));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(pixel(image, 10, 4), QColor(Qt::red));
    EXPECT_EQ(pixel(image, 17, 9), QColor(Qt::red));
    EXPECT_EQ(qAlpha(image.pixel(18, 9)), 0); // x = 9 points is past the box
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0);
}

TEST(ViewRender, TwoPointBorderIsFourPixelsWideAtScaleTwo)
{
    View view(QRectF(0, 0, 20, 20));
    view.setBackgroundColor(Qt::white);
    view.setBorderWidth(2);
    view.setBorderColor(QColor(254, 112, 34));
    // A subview filling the view does not cover the border, which is drawn above.
    auto* content = new View(QRectF(0, 0, 20, 20));
    content->setBackgroundColor(Qt::blue);
    view.addSubview(content);

    const QImage image = kit::renderToImage(&view, 2);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pixel(image, x, 20), QColor(254, 112, 34)) << x;
    EXPECT_EQ(pixel(image, 4, 20), QColor(Qt::blue));
    EXPECT_EQ(pixel(image, 35, 20), QColor(Qt::blue));
    for (int x = 36; x < 40; ++x)
        EXPECT_EQ(pixel(image, x, 20), QColor(254, 112, 34)) << x;
    EXPECT_EQ(pixel(image, 20, 3), QColor(254, 112, 34));
    EXPECT_EQ(pixel(image, 20, 4), QColor(Qt::blue));
}

TEST(ViewRender, HalfAlphaOverWhiteIsMidGrey)
{
    View root(QRectF(0, 0, 10, 10));
    root.setBackgroundColor(Qt::white);
    auto* black = new View(QRectF(0, 0, 10, 10));
    black->setBackgroundColor(Qt::black);
    black->setAlpha(0.5);
    root.addSubview(black);
    const QImage image = kit::renderToImage(&root, 2);
    const QColor c = pixel(image, 10, 10);
    EXPECT_NEAR(c.red(), 128, 2);
    EXPECT_EQ(c.red(), c.green());
    EXPECT_EQ(c.alpha(), 255);
}

TEST(ViewRender, CornerRadiusLeavesTheCornersClearAndClipsSubviews)
{
    View view(QRectF(0, 0, 20, 20));
    view.setBackgroundColor(Qt::green);
    view.setCornerRadius(6);
    view.setClipsToBounds(true);
    auto* fill = new View(QRectF(-5, -5, 30, 30)); // reaches past the corners
    fill->setBackgroundColor(Qt::blue);
    view.addSubview(fill);

    const QImage image = kit::renderToImage(&view, 2);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(39, 39)), 0);
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
    EXPECT_EQ(pixel(image, 20, 0), QColor(Qt::blue)); // the straight edge is reached
    EXPECT_EQ(pixel(image, 20, 20), QColor(Qt::blue));

    // Rounded layers are kept as pictures; a new colour or gradient shows.
    view.setBackgroundColor(Qt::red);
    fill->setHidden(true);
    EXPECT_EQ(pixel(kit::renderToImage(&view, 2), 20, 20), QColor(Qt::red));
    kit::Gradient g;
    g.colors = {Qt::yellow};
    view.setGradient(g);
    EXPECT_EQ(pixel(kit::renderToImage(&view, 2), 20, 20), QColor(Qt::yellow));
    EXPECT_EQ(qAlpha(kit::renderToImage(&view, 2).pixel(0, 0)), 0);
    view.setGradient({});
    fill->setHidden(false);

    // Without clipping the subview shows in the corners.
    view.setClipsToBounds(false);
    const QImage unclipped = kit::renderToImage(&view, 2);
    EXPECT_EQ(pixel(unclipped, 0, 0), QColor(Qt::blue));
}

TEST(ViewRender, HalfTransparentGroupDoesNotDarkenWhereChildrenOverlap)
{
    // Two overlapping black children of a half-transparent parent: the overlap
    // must look like the rest, as one layer at half alpha.
    auto build = [](View& root) {
        root.setBackgroundColor(Qt::white);
        auto* group = new View(QRectF(0, 0, 30, 10));
        group->setAlpha(0.5);
        root.addSubview(group);
        for (qreal x : {0.0, 10.0}) {
            auto* child = new View(QRectF(x, 0, 20, 10));
            child->setBackgroundColor(Qt::black);
            group->addSubview(child);
        }
    };
    View root(QRectF(0, 0, 30, 10));
    build(root);
    const QImage image = kit::renderToImage(&root, 1);
    const int single = pixel(image, 5, 5).red();
    const int overlap = pixel(image, 15, 5).red();
    EXPECT_NEAR(single, 128, 2);
    EXPECT_EQ(single, overlap);

    // The window draws the same way (through its own path, an effect).
    kit::WindowHost host(QSizeF(30, 10), 1);
    build(*host.rootView());
    QImage live(30, 10, QImage::Format_ARGB32_Premultiplied);
    live.fill(Qt::transparent);
    {
        QPainter p(&live);
        host.scene()->render(&p, QRectF(0, 0, 30, 10), QRectF(0, 0, 30, 10));
    }
    EXPECT_NEAR(pixel(live, 5, 5).red(), 128, 3);
    EXPECT_NEAR(pixel(live, 15, 5).red(), pixel(live, 5, 5).red(), 1);
}

TEST(ViewRender, MaskImageAndMaskViewCutTheViewAndItsSubviews)
{
    View view(QRectF(0, 0, 10, 10));
    view.setBackgroundColor(Qt::red);
    auto* child = new View(QRectF(0, 0, 10, 10));
    child->setBackgroundColor(Qt::blue);
    view.addSubview(child);

    // Left half opaque, right half clear.
    QImage mask(10, 10, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter(&mask).fillRect(0, 0, 5, 10, Qt::black);
    view.setMaskImage(mask);
    QImage image = kit::renderToImage(&view, 2);
    EXPECT_EQ(pixel(image, 4, 10), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(image.pixel(15, 10)), 0);

    // A view as the mask: only its opaque square lets the content through.
    view.setMaskImage(QImage());
    auto* maskView = new View(QRectF(6, 6, 4, 4));
    maskView->setBackgroundColor(QColor(0, 0, 0, 128));
    view.setMaskView(maskView);
    image = kit::renderToImage(&view, 2);
    EXPECT_EQ(qAlpha(image.pixel(4, 4)), 0);
    EXPECT_NEAR(qAlpha(image.pixel(16, 16)), 128, 2);
    EXPECT_EQ(qRed(image.pixel(16, 16)) , 0);
    EXPECT_EQ(view.subviews(), QList<View*>{child}); // the mask is no subview
}

TEST(ViewRender, ContentsGradientAndCustomDrawing)
{
    struct Cross : View
    {
        using View::View;
        void draw(QPainter* p, const QRectF& b) override { p->fillRect(QRectF(b.center().x() - 1, 0, 2, b.height()), Qt::black); }
    };
    Cross view(QRectF(0, 0, 20, 20));
    // Contents made at 2x fill the bounds.
    QImage contents(40, 40, QImage::Format_ARGB32_Premultiplied);
    contents.fill(Qt::yellow);
    view.setContents(contents, 2);
    kit::Gradient g;
    g.colors = {QColor(255, 0, 0, 0), QColor(255, 0, 0, 255)};
    g.startPoint = QPointF(0, 0);
    g.endPoint = QPointF(1, 0); // left to right
    view.setGradient(g);

    const QImage image = kit::renderToImage(&view, 2);
    // Left: yellow shows through the clear end of the gradient; right: red.
    const QColor left = pixel(image, 0, 5);
    EXPECT_EQ(left.red(), 255);
    EXPECT_GT(left.green(), 245);
    EXPECT_EQ(left.blue(), 0);
    const QColor right = pixel(image, 39, 5);
    EXPECT_GT(right.red(), 250);
    EXPECT_LT(right.green(), 20);
    // The custom drawing lies above both.
    EXPECT_EQ(pixel(image, 19, 5), QColor(Qt::black));
    EXPECT_EQ(pixel(image, 20, 35), QColor(Qt::black));
    EXPECT_NE(pixel(image, 17, 5), QColor(Qt::black));
}

TEST(ViewRender, GradientWithLocationsAndRoundedBorderEdge)
{
    View view(QRectF(0, 0, 100, 10));
    kit::Gradient g;
    g.colors = {Qt::black, Qt::white, Qt::white};
    g.locations = {0.0, 0.2, 1.0};
    g.startPoint = QPointF(0, 0.5);
    g.endPoint = QPointF(1, 0.5);
    view.setGradient(g);
    const QImage image = kit::renderToImage(&view, 1);
    EXPECT_LT(pixel(image, 0, 5).red(), 10);
    EXPECT_NEAR(pixel(image, 10, 5).red(), 128, 10); // halfway to the 20 % stop
    EXPECT_GT(pixel(image, 30, 5).red(), 250);
}

TEST(ViewRender, HiddenAndClearViewsAreNotDrawnButTransformsAre)
{
    View root(QRectF(0, 0, 20, 20));
    auto* hidden = new View(QRectF(0, 0, 10, 10));
    hidden->setBackgroundColor(Qt::red);
    hidden->setHidden(true);
    auto* clear = new View(QRectF(10, 0, 10, 10));
    clear->setBackgroundColor(Qt::red);
    clear->setAlpha(0);
    auto* moved = new View(QRectF(0, 0, 10, 10));
    moved->setBackgroundColor(Qt::green);
    moved->setTransform(QTransform::fromTranslate(10, 10));
    root.addSubview(hidden);
    root.addSubview(clear);
    root.addSubview(moved);
    const QImage image = kit::renderToImage(&root, 1);
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(image.pixel(15, 5)), 0);
    EXPECT_EQ(pixel(image, 15, 15), QColor(Qt::green));
    EXPECT_EQ(alphaRow(image, 15, 8, 12), QStringLiteral("..##"));
}

TEST(ViewRender, WindowRendersAtItsScale)
{
    kit::WindowHost host(QSizeF(32, 24), 2);
    auto* box = new View(QRectF(1, 1, 2, 2));
    box->setBackgroundColor(Qt::white);
    host.rootView()->setBackgroundColor(Qt::black);
    host.rootView()->addSubview(box);
    const QImage image = host.renderWindow();
    ASSERT_EQ(image.size(), QSize(64, 48));
    EXPECT_EQ(alphaRow(overWhite(image), 3, 0, 8), QStringLiteral("########"));
    EXPECT_EQ(pixel(image, 1, 3), QColor(Qt::black));
    EXPECT_EQ(pixel(image, 2, 3), QColor(Qt::white));
    EXPECT_EQ(pixel(image, 5, 5), QColor(Qt::white));
    EXPECT_EQ(pixel(image, 6, 5), QColor(Qt::black));
    // The widget is the window's size in logical pixels at that scale.
    EXPECT_EQ(host.size(), QSize(64, 48) / host.devicePixelRatioF());
}

TEST(ViewRender, RoundedContentsAndTurnedContentsFollowChanges)
{
    // Contents whose left half is red and right half blue, made at 2x.
    auto halves = [](QColor left, QColor right) {
        QImage image(40, 20, QImage::Format_RGB32);
        QPainter p(&image);
        p.fillRect(0, 0, 20, 20, left);
        p.fillRect(20, 0, 20, 20, right);
        p.end();
        image.setDevicePixelRatio(2);
        return image;
    };
    View root(QRectF(0, 0, 40, 40));
    auto* view = new View(QRectF(10, 10, 20, 10));
    view->setContents(halves(Qt::red, Qt::blue));
    view->setCornerRadius(4);
    view->setClipsToBounds(true);
    root.addSubview(view);

    QImage image = kit::renderToImage(&root, 2);
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0); // the rounded corner is cut
    EXPECT_EQ(pixel(image, 30, 30), QColor(Qt::red));
    EXPECT_EQ(pixel(image, 50, 30), QColor(Qt::blue));

    // New contents show at once.
    view->setContents(halves(Qt::green, Qt::yellow));
    image = kit::renderToImage(&root, 2);
    EXPECT_EQ(pixel(image, 30, 30), QColor(Qt::green));

    // Turned a half turn about its centre, the halves swap sides; turned a
    // quarter turn, they stack (left half on top).
    view->setClipsToBounds(false);
    view->setTransform(QTransform().rotate(180));
    image = kit::renderToImage(&root, 2);
    EXPECT_EQ(pixel(image, 30, 30), QColor(Qt::yellow));
    EXPECT_EQ(pixel(image, 50, 30), QColor(Qt::green));
    view->setTransform(QTransform().rotate(90));
    image = kit::renderToImage(&root, 2);
    // Now 10 × 20 points at (15, 5): pixels 30..50 across, 10..50 down.
    EXPECT_EQ(pixel(image, 40, 20), QColor(Qt::green));
    EXPECT_EQ(pixel(image, 40, 40), QColor(Qt::yellow));
    EXPECT_EQ(qAlpha(image.pixel(27, 20)), 0);
    // Moved while turned, the picture moves with it.
    view->setCenter(view->center() + QPointF(5, 0));
    image = kit::renderToImage(&root, 2);
    EXPECT_EQ(pixel(image, 50, 20), QColor(Qt::green));
    EXPECT_EQ(qAlpha(image.pixel(37, 20)), 0);
}

namespace {

// What the window's viewport paints, over a canvas filled with a colour no
// view uses: any canvas pixel left shows where nothing was painted.
QImage paintedViewport(kit::WindowHost& host)
{
    const QColor canvas(255, 0, 255);
    QImage out(host.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(canvas);
    static_cast<QWidget&>(host).render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

// Pixels of image whose colour is not one of colours.
int pixelsOtherThan(const QImage& image, std::initializer_list<QColor> colours)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = pixel(image, x, y);
            count += std::find(colours.begin(), colours.end(), c) == colours.end();
        }
    }
    return count;
}

} // namespace

TEST(WindowBackground, OpaqueRootIsAllThatShowsEvenWhileAScreenSlidesOff)
{
    kit::WindowHost host(QSizeF(40, 30), 1);
    const QColor rootColour(20, 200, 40);
    host.rootView()->setBackgroundColor(rootColour);
    // A screen half off the window, as in a slide transition.
    auto* screen = new View(QRectF(25, 0, 40, 30));
    screen->setBackgroundColor(Qt::white);
    host.rootView()->addSubview(screen);
    const QImage image = paintedViewport(host);
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(pixelsOtherThan(image, {rootColour, QColor(Qt::white)}), 0);
    EXPECT_EQ(pixel(image, 24, 10), rootColour);
    EXPECT_EQ(pixel(image, 25, 10), QColor(Qt::white));
}

TEST(WindowBackground, WhatTheRootLeavesUncoveredShowsTheWindowBackground)
{
    const QColor rootColour(0, 200, 0);
    struct Case
    {
        const char* name;
        QSizeF size;
        std::function<void(View*)> setUp;
        QPoint bare; // a pixel the root does not cover
    };
    const std::vector<Case> cases = {
        {"clear root", QSizeF(40, 30), [](View*) {}, QPoint(20, 15)},
        {"translucent root colour", QSizeF(40, 30),
         [&](View* r) { r->setBackgroundColor(QColor(0, 200, 0, 128)); }, QPoint(20, 15)},
        {"rounded root", QSizeF(40, 30),
         [&](View* r) {
             r->setBackgroundColor(rootColour);
             r->setCornerRadius(8);
         },
         QPoint(0, 0)},
        {"half-alpha root", QSizeF(40, 30),
         [&](View* r) {
             r->setBackgroundColor(rootColour);
             r->setAlpha(0.5);
         },
         QPoint(20, 15)},
        {"window wider than the root's whole pixels", QSizeF(40.5, 30),
         [&](View* r) { r->setBackgroundColor(rootColour); }, QPoint(40, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::WindowHost host(c.size, 1);
        c.setUp(host.rootView());
        const QImage image = paintedViewport(host);
        // Only the window's black and the root's green, alone or blended: no
        // canvas (red or blue) anywhere.
        int canvasPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                canvasPixels += pixel(image, x, y).red() != 0 || pixel(image, x, y).blue() != 0;
        }
        EXPECT_EQ(canvasPixels, 0);
        const QColor bare = pixel(image, c.bare.x(), c.bare.y());
        EXPECT_NE(bare, rootColour);
        EXPECT_LT(bare.green(), 200);
    }
}

// --- A background under opaque subviews ------------------------------------------
//
// A view leaves its plain background fill out where a subview drawn next is
// sure to cover it opaquely. The tests see what was filled through a subview
// that claims to paint its bounds opaquely but draws nothing: the pixels left
// out stay as they were (clear offscreen, the canvas in the window).

namespace {

class Claimant : public View
{
public:
    using View::View;
    bool claims = true;
    bool draws = false; // drawing makes the claim true
    bool paintsOpaqueBounds() const override { return claims; }
    void draw(QPainter* painter, const QRectF& bounds) override
    {
        if (!draws)
            return;
        painter->fillRect(bounds, QColor(30, 90, 200));
        painter->setPen(QPen(QColor(250, 220, 0), 0.7));
        painter->drawLine(bounds.topLeft(), bounds.bottomRight());
        painter->drawEllipse(bounds.center(), bounds.width() / 3, bounds.height() / 3);
    }
};

// '#' where a pixel of the row is exactly colour, '.' elsewhere.
QString colourRow(const QImage& image, int y, const QColor& colour)
{
    QString row;
    for (int x = 0; x < image.width(); ++x)
        row += pixel(image, x, y) == colour ? QLatin1Char('#') : QLatin1Char('.');
    return row;
}

// A scene drawn both ways at a scale: offscreen, with the model values (clear
// where nothing paints), and by a window, with the presentation (over the
// canvas of paintedViewport). build adds the views to the top view.
struct BothWays
{
    QImage offscreen;
    QImage window;
};

BothWays drawBothWays(QSizeF size, qreal scale, const std::function<void(View* top)>& build)
{
    BothWays out;
    {
        View top(QRectF(QPointF(0, 0), size));
        build(&top);
        out.offscreen = kit::renderToImage(&top, scale).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        out.offscreen.setDevicePixelRatio(1);
    }
    kit::WindowHost host(size, scale);
    build(host.rootView());
    out.window = paintedViewport(host);
    return out;
}

} // namespace

TEST(CoveredBackground, OnlyWholePixelsUnderAnOpaqueSubviewAreLeftOut)
{
    // At scale 2 the subview spans device pixels 6.5 to 27.5 across and 2.5 to
    // 9.5 down: its edge pixels are filled as before, the 20 x 6 inside are not.
    const BothWays drawn = drawBothWays(QSizeF(20, 6), 2, [](View* top) {
        top->setBackgroundColor(Qt::red);
        top->addSubview(new Claimant(QRectF(3.25, 1.25, 10.5, 3.5)));
    });
    for (const QImage& image : {drawn.offscreen, drawn.window}) {
        ASSERT_EQ(image.size(), QSize(40, 12));
        const QString full(40, QLatin1Char('#'));
        const QString holed =
            QString(7, QLatin1Char('#')) + QString(20, QLatin1Char('.')) + QString(13, QLatin1Char('#'));
        EXPECT_EQ(colourRow(image, 2, Qt::red), full);
        EXPECT_EQ(colourRow(image, 3, Qt::red), holed);
        EXPECT_EQ(colourRow(image, 8, Qt::red), holed);
        EXPECT_EQ(colourRow(image, 9, Qt::red), full);
    }
    EXPECT_EQ(qAlpha(drawn.offscreen.pixel(10, 5)), 0);
    EXPECT_EQ(pixel(drawn.window, 10, 5), QColor(255, 0, 255)); // the canvas
}

TEST(CoveredBackground, SubviewsThatMayLetTheBackgroundShowLeaveItFilled)
{
    struct Case
    {
        const char* name;
        std::function<void(View* top, View* parent, Claimant* sub)> setUp;
    };
    const std::vector<Case> cases = {
        {"half alpha", [](View*, View*, Claimant* s) { s->setAlpha(0.5); }},
        {"rounded corners", [](View*, View*, Claimant* s) { s->setCornerRadius(1); }},
        {"turned", [](View*, View*, Claimant* s) { s->setTransform(QTransform().rotate(30)); }},
        {"hidden", [](View*, View*, Claimant* s) { s->setHidden(true); }},
        {"clear, no claim", [](View*, View*, Claimant* s) { s->claims = false; }},
        {"translucent colour, no claim",
         [](View*, View*, Claimant* s) {
             s->claims = false;
             s->setBackgroundColor(QColor(0, 0, 255, 128));
         }},
        {"masked",
         [](View*, View*, Claimant* s) {
             QImage mask(4, 4, QImage::Format_ARGB32_Premultiplied);
             mask.fill(Qt::white);
             s->setMaskImage(mask);
         }},
        {"stacked behind its superview",
         [](View*, View*, Claimant* s) { s->setFlag(QGraphicsItem::ItemStacksBehindParent); }},
        // A rounded clip is antialiased: it would cut the subview's pixels
        // along its edge only partly.
        {"inside a rounded clip",
         [](View* top, View*, Claimant*) {
             top->setCornerRadius(3);
             top->setClipsToBounds(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BothWays drawn = drawBothWays(QSizeF(20, 12), 2, [&](View* top) {
            auto* parent = new View(QRectF(0, 0, 20, 12));
            parent->setBackgroundColor(Qt::red);
            top->addSubview(parent);
            auto* sub = new Claimant(QRectF(5, 4, 6, 4));
            parent->addSubview(sub);
            c.setUp(top, parent, sub);
        });
        // The middle of the subview shows the parent's red, alone or under the
        // subview's own translucent colour.
        for (const QImage& image : {drawn.offscreen, drawn.window}) {
            const QColor middle = pixel(image, 16, 12);
            EXPECT_EQ(middle.alpha(), 255);
            EXPECT_GE(middle.red(), 127);
            EXPECT_EQ(middle.green(), 0);
        }
    }
}

TEST(CoveredBackground, PicturesAreTheSameAsWithTheWholeBackgroundFilled)
{
    // Each scene is drawn with subviews that draw opaquely and say so, and
    // again with the same subviews saying nothing, so that nothing is left out.
    struct Case
    {
        const char* name;
        std::function<void(View* top, const std::function<Claimant*(const QRectF&)>& claimant)> build;
    };
    const std::vector<Case> cases = {
        {"subview off whole pixels",
         [](View* top, const auto& claimant) {
             top->setBackgroundColor(Qt::red);
             top->addSubview(claimant(QRectF(3.3, 1.7, 9.45, 5.15)));
         }},
        {"translucent background off whole pixels",
         [](View* top, const auto& claimant) {
             auto* parent = new View(QRectF(0.3, 0.6, 17.2, 9.9));
             parent->setBackgroundColor(QColor(255, 0, 0, 100));
             top->addSubview(parent);
             parent->addSubview(claimant(QRectF(2.15, 1.4, 9.45, 5.3)));
         }},
        {"nested, overlapping and sticking out of a clipping parent",
         [](View* top, const auto& claimant) {
             top->setBackgroundColor(Qt::white);
             auto* parent = new View(QRectF(1.25, 1.5, 16, 9));
             parent->setBackgroundColor(QColor(0, 160, 0));
             parent->setClipsToBounds(true);
             top->addSubview(parent);
             auto* below = new View(QRectF(1, 1, 8, 5));
             below->setBackgroundColor(QColor(255, 255, 0, 90));
             parent->addSubview(below);
             Claimant* sub = claimant(QRectF(3.6, 2.3, 14.1, 8.2)); // past the parent's right and bottom
             sub->setBackgroundColor(QColor(0, 0, 0, 120)); // filled under its own drawing
             parent->addSubview(sub);
             sub->addSubview(claimant(QRectF(0.7, 0.9, 4.05, 3.3)));
             parent->addSubview(claimant(QRectF(2.1, 0.35, 5.5, 4.4)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (qreal scale : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(scale);
            auto drawn = [&](bool claims) {
                return drawBothWays(QSizeF(20, 12), scale, [&](View* top) {
                    c.build(top, [claims](const QRectF& frame) {
                        auto* v = new Claimant(frame);
                        v->claims = claims;
                        v->draws = true;
                        return v;
                    });
                });
            };
            const BothWays skipping = drawn(true);
            const BothWays filling = drawn(false);
            EXPECT_EQ(skipping.offscreen, filling.offscreen);
            EXPECT_EQ(skipping.window, filling.window);
            // Nothing of the window's canvas shows: every pixel was painted.
            EXPECT_EQ(colourRow(skipping.window, skipping.window.height() / 2, QColor(255, 0, 255)),
                      QString(skipping.window.width(), QLatin1Char('.')));
        }
    }
}

TEST(CoveredBackground, TheWindowGoesByThePresentationRenderingByTheModel)
{
    kit::TestClock clock;
    const QPointF before(5, 6), after(15, 6);
    const BothWays drawn = drawBothWays(QSizeF(20, 12), 1, [&](View* top) {
        top->setBackgroundColor(Qt::red);
        auto* sub = new Claimant(QRectF(0, 0, 4, 4));
        sub->setCenter(before);
        top->addSubview(sub);
        // Moving: the model is at once where it goes, the presentation not yet.
        kit::Animation::animate(1.0, [&] { sub->setCenter(after); });
    });
    EXPECT_EQ(pixel(drawn.window, 5, 6), QColor(255, 0, 255));
    EXPECT_EQ(pixel(drawn.window, 15, 6), QColor(Qt::red));
    EXPECT_EQ(qAlpha(drawn.offscreen.pixel(15, 6)), 0);
    EXPECT_EQ(pixel(drawn.offscreen, 5, 6), QColor(Qt::red));
}

// A masked group is composed once and laid down again while only its place
// changes. Whatever changed, the window must show what a window drawing the
// same views for the first time shows.
namespace {

struct MaskedGroup
{
    View* holder = nullptr; // moves and turns the group, as an overlay does
    View* group = nullptr;  // gradient, a subview and a mask view
    View* child = nullptr;
    View* mask = nullptr;
};

QImage softSpot(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 1, side - 5, side - 3));
    p.end();
    image.setDevicePixelRatio(2);
    return image;
}

MaskedGroup buildMaskedGroup(View* root)
{
    root->setBackgroundColor(Qt::white);
    MaskedGroup g;
    g.holder = new View(QRectF(14, 10, 32, 20));
    root->addSubview(g.holder);
    g.group = new View(QRectF(0, 0, 32, 20));
    kit::Gradient gradient;
    gradient.colors = {Qt::black, QColor(247, 23, 78), Qt::black};
    g.group->setGradient(gradient);
    g.holder->addSubview(g.group);
    g.child = new View(QRectF(4, 4, 10, 8));
    g.child->setBackgroundColor(QColor(0, 0, 255, 160));
    g.group->addSubview(g.child);
    g.mask = new View(QRectF(0, 0, 32, 20));
    g.mask->setContents(softSpot(64, Qt::black));
    g.group->setMaskView(g.mask);
    return g;
}

} // namespace

TEST(GroupPicture, ACachedDrawEqualsAFreshOneAfterEachChange)
{
    struct Case
    {
        const char* name;
        std::function<void(MaskedGroup&)> change;
    } cases[] = {
        {"moved by whole device pixels", [](MaskedGroup& g) { g.holder->setCenter(g.holder->center() + QPointF(1.5, -2)); }},
        {"the group itself moved", [](MaskedGroup& g) { g.group->setCenter(g.group->center() + QPointF(-3, 0.5)); }},
        {"turned", [](MaskedGroup& g) { g.holder->setTransform(QTransform().rotate(25)); }},
        {"turned, then moved",
         [](MaskedGroup& g) {
             g.holder->setTransform(QTransform().rotate(-40));
             g.holder->setCenter(g.holder->center() + QPointF(2, 1));
         }},
        {"resized", [](MaskedGroup& g) { g.group->setBounds(QRectF(0, 0, 28, 18)); }},
        {"subview colour", [](MaskedGroup& g) { g.child->setBackgroundColor(QColor(0, 200, 0)); }},
        {"subview moved", [](MaskedGroup& g) { g.child->setCenter(g.child->center() + QPointF(6, 2)); }},
        {"subview hidden", [](MaskedGroup& g) { g.child->setHidden(true); }},
        {"subview added",
         [](MaskedGroup& g) {
             auto* more = new View(QRectF(18, 2, 8, 8));
             more->setBackgroundColor(Qt::yellow);
             g.group->addSubview(more);
         }},
        {"gradient", [](MaskedGroup& g) { g.group->setGradient({{Qt::white, Qt::red}, {}, {0, 0}, {1, 1}}); }},
        {"mask contents", [](MaskedGroup& g) { g.mask->setContents(softSpot(40, QColor(0, 0, 0, 120))); }},
        {"mask moved", [](MaskedGroup& g) { g.mask->setCenter(g.mask->center() + QPointF(5, 0)); }},
        {"group alpha", [](MaskedGroup& g) { g.group->setAlpha(0.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::WindowHost cached(QSizeF(60, 40), 2);
        MaskedGroup a = buildMaskedGroup(cached.rootView());
        const QImage before = paintedViewport(cached);
        c.change(a);
        const QImage after = paintedViewport(cached);

        kit::WindowHost fresh(QSizeF(60, 40), 2);
        MaskedGroup b = buildMaskedGroup(fresh.rootView());
        c.change(b);
        const QImage expected = paintedViewport(fresh);
        EXPECT_NE(after, before); // the change shows
        EXPECT_EQ(after, expected);
    }
}

TEST(GroupPicture, AMoveByAFractionOfAPixelLandsOnTheNearestWholePixel)
{
    // 0.3 by 0.2 points at scale 2 is 0.6 by 0.4 device pixels: the picture
    // goes one pixel right, as if the group had moved by half a point.
    kit::WindowHost cached(QSizeF(60, 40), 2);
    MaskedGroup a = buildMaskedGroup(cached.rootView());
    paintedViewport(cached);
    a.holder->setCenter(a.holder->center() + QPointF(0.3, 0.2));
    const QImage moved = paintedViewport(cached);

    kit::WindowHost fresh(QSizeF(60, 40), 2);
    MaskedGroup b = buildMaskedGroup(fresh.rootView());
    b.holder->setCenter(b.holder->center() + QPointF(0.5, 0));
    EXPECT_EQ(moved, paintedViewport(fresh));
}
