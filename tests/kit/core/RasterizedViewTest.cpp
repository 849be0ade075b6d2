// A rasterised view is drawn on the window with its subviews as one picture,
// kept while only its place or turn changes. Whatever happened before, the
// window must show what a window drawing the same views for the first time
// shows, and turning must not draw the subviews again.
#include "platform/kit/View.h"
#include "platform/kit/WindowHost.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

using kit::View;

namespace {

QImage paintedViewport(kit::WindowHost& host)
{
    QImage out(host.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::magenta);
    static_cast<QWidget&>(host).render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

// Draws a slanted bar and counts how often it is asked to.
class CountingView : public View
{
public:
    using View::View;
    void draw(QPainter* painter, const QRectF& bounds) override
    {
        ++draws;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(20, 40, 230), 1.5));
        painter->drawLine(bounds.topLeft() + QPointF(1, 1), bounds.bottomRight() - QPointF(1, 1));
    }
    int draws = 0;
};

QImage softSpot(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 0, 0, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(3, 2, side - 6, side - 5));
    p.end();
    image.setDevicePixelRatio(2);
    return image;
}

// A holder that moves and turns, as an overlay does, holding a rasterised
// content view: a soft shadow picture, over it a masked gradient (a group of
// its own) with a subview, and a view with drawing of its own.
struct Content
{
    View* holder = nullptr;
    View* content = nullptr;
    View* shadow = nullptr;
    View* masked = nullptr;
    View* child = nullptr;
    CountingView* drawn = nullptr;
};

Content buildContent(View* root)
{
    root->setBackgroundColor(QColor(30, 80, 50));
    Content c;
    c.holder = new View(QRectF(20, 15, 50, 40));
    root->addSubview(c.holder);
    c.content = new View(QRectF(5, 6, 40, 28));
    c.content->setRasterized(true);
    c.holder->addSubview(c.content);
    c.shadow = new View(QRectF(0, 0, 40, 28));
    c.shadow->setContents(softSpot(80));
    c.content->addSubview(c.shadow);
    c.masked = new View(QRectF(2, 2, 36, 24));
    c.masked->setGradient({{QColor(250, 30, 90), QColor(255, 200, 220)}, {}});
    auto* mask = new View(QRectF(0, 0, 36, 24));
    mask->setContents(softSpot(60));
    c.masked->setMaskView(mask);
    c.shadow->addSubview(c.masked);
    c.child = new View(QRectF(4, 4, 10, 8));
    c.child->setBackgroundColor(QColor(255, 255, 0, 180));
    c.masked->addSubview(c.child);
    c.drawn = new CountingView(QRectF(10, 3, 24, 22));
    c.content->addSubview(c.drawn);
    return c;
}

void turn(Content& c, qreal degrees)
{
    c.holder->setTransform(QTransform().rotate(degrees) * c.holder->transform());
}

} // namespace

TEST(RasterizedView, TheWindowShowsAFreshDrawingAfterEachChange)
{
    struct Case
    {
        const char* name;
        std::function<void(Content&, kit::WindowHost&)> change;
    } cases[] = {
        {"moved", [](Content& c, kit::WindowHost&) { c.holder->setCenter(c.holder->center() + QPointF(3.5, -2)); }},
        {"turned", [](Content& c, kit::WindowHost&) { turn(c, 25); }},
        {"turned one way, then the other",
         [](Content& c, kit::WindowHost& host) {
             turn(c, 25);
             paintedViewport(host);
             turn(c, -60);
         }},
        {"turned, then moved",
         [](Content& c, kit::WindowHost& host) {
             turn(c, -30);
             paintedViewport(host);
             c.holder->setCenter(c.holder->center() + QPointF(2, 1.5));
         }},
        {"a subview changed while turned",
         [](Content& c, kit::WindowHost& host) {
             turn(c, 15);
             paintedViewport(host);
             c.child->setBackgroundColor(QColor(0, 255, 255));
         }},
        {"a subview drawn again while turned",
         [](Content& c, kit::WindowHost& host) {
             turn(c, 15);
             paintedViewport(host);
             c.drawn->setCenter(c.drawn->center() + QPointF(-4, 2));
         }},
        {"half transparent while turned",
         [](Content& c, kit::WindowHost& host) {
             turn(c, 40);
             paintedViewport(host);
             c.content->setAlpha(0.5);
         }},
        {"no longer rasterised while turned",
         [](Content& c, kit::WindowHost& host) {
             turn(c, 40);
             paintedViewport(host);
             c.content->setRasterized(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::WindowHost cached(QSizeF(90, 70), 2);
        Content a = buildContent(cached.rootView());
        const QImage before = paintedViewport(cached);
        c.change(a, cached);
        const QImage after = paintedViewport(cached);

        kit::WindowHost fresh(QSizeF(90, 70), 2);
        Content b = buildContent(fresh.rootView());
        c.change(b, fresh);
        EXPECT_NE(after, before); // the change shows
        EXPECT_EQ(after, paintedViewport(fresh));
    }
}

TEST(RasterizedView, TurningAndMovingLayTheSamePictureDown)
{
    kit::WindowHost host(QSizeF(90, 70), 2);
    Content c = buildContent(host.rootView());
    paintedViewport(host);
    turn(c, 10);
    const QImage first = paintedViewport(host); // composed once for the turn
    const int draws = c.drawn->draws;
    ASSERT_GT(draws, 0);
    for (qreal degrees : {5.0, -12.5, 30.0}) {
        turn(c, degrees);
        c.holder->setCenter(c.holder->center() + QPointF(0.5, -0.5));
        EXPECT_NE(paintedViewport(host), first);
    }
    EXPECT_EQ(c.drawn->draws, draws);
    // A change inside makes the picture again.
    c.drawn->setNeedsDisplay();
    paintedViewport(host);
    EXPECT_EQ(c.drawn->draws, draws + 1);
}
