// The window around the emulated screen: it opens at the screen's size, can be
// resized, fits the screen keeping its aspect between letterbox bars, draws at
// the window's own pixel size, and maps input to the points it shows.
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"
#include "platform/kit/WindowHost.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor kBars(228, 228, 228);

// A window on a red screen of 320 × 480 points with a 1-point black line
// across it at y = 100 and a tappable square at (100, 200, 40, 40).
struct Screen {
    Screen()
    {
        host.setLetterboxColor(kBars);
        host.rootView()->setBackgroundColor(Qt::red);
        auto* line = new kit::View(QRectF(0, 100, 320, 1));
        line->setBackgroundColor(Qt::black);
        host.rootView()->addSubview(line);
        target = new kit::View(QRectF(100, 200, 40, 40));
        target->addGestureRecognizer(new kit::TapGestureRecognizer([this](kit::GestureRecognizer*) { ++taps; }));
        host.rootView()->addSubview(target);
    }

    void resizeTo(const QSize& size)
    {
        host.resize(size);
        QApplication::processEvents();
    }

    QImage shot() { return host.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void clickAt(QPointF viewportPoint)
    {
        QTest::mouseClick(host.viewport(), Qt::LeftButton, Qt::NoModifier, viewportPoint.toPoint());
        QApplication::processEvents();
    }

    kit::TestClock clock;
    kit::WindowHost host{QSizeF(320, 480), 1};
    kit::View* target = nullptr;
    int taps = 0;
};

} // namespace

TEST(WindowHost, OpensAtTheScreensSizeTimesItsScaleAndCanBeMadeSmallerOrLarger)
{
    kit::WindowHost single(QSizeF(320, 480), 1);
    kit::WindowHost twice(QSizeF(1024, 768), 2);
    const qreal ratio = single.devicePixelRatioF();
    EXPECT_EQ(single.size(), QSize(qRound(320 / ratio), qRound(480 / ratio)));
    EXPECT_EQ(twice.size(), QSize(qRound(2048 / ratio), qRound(1536 / ratio)));
    EXPECT_DOUBLE_EQ(single.effectiveScale(), 1.0);
    // No fixed size: the window manager may resize it, down to a quarter.
    EXPECT_LT(single.minimumSize().width(), single.width());
    EXPECT_GT(single.maximumSize().width(), single.width());
    EXPECT_EQ(twice.minimumSize(), twice.naturalSize() / 4);
}

TEST(WindowHost, AResizedWindowFitsTheScreenKeepingItsAspectBetweenBars)
{
    struct Case {
        const char* name;
        QSize window;
        QRectF screen; // where the screen lands, logical pixels
    };
    const Case cases[] = {
        {"natural", {320, 480}, {0, 0, 320, 480}},
        {"wider: bars left and right", {640, 480}, {160, 0, 320, 480}},
        {"taller: bars above and below", {320, 960}, {0, 240, 320, 480}},
        {"twice, same shape", {640, 960}, {0, 0, 640, 960}},
        {"smaller and wider", {300, 150}, {100, 0, 100, 150}},
    };
    Screen s;
    s.host.show();
    for (const Case& c : cases) {
        s.resizeTo(c.window);
        ASSERT_EQ(s.host.size(), c.window) << c.name;
        const QRectF got = s.host.screenRect();
        EXPECT_NEAR(got.x(), c.screen.x(), 1) << c.name;
        EXPECT_NEAR(got.y(), c.screen.y(), 1) << c.name;
        EXPECT_NEAR(got.width(), c.screen.width(), 1) << c.name;
        EXPECT_NEAR(got.height(), c.screen.height(), 1) << c.name;

        const QImage shot = s.shot();
        const qreal r = shot.devicePixelRatio();
        auto at = [&](qreal x, qreal y) { return shot.pixelColor(int(x * r), int(y * r)); };
        EXPECT_EQ(at(got.center().x(), got.bottom() - 3), QColor(Qt::red)) << c.name;
        if (got.left() >= 2) {
            EXPECT_EQ(at(got.left() / 2, got.center().y()), kBars) << c.name << ": left bar";
        }
        if (c.window.height() - got.bottom() >= 2) {
            EXPECT_EQ(at(got.center().x(), (got.bottom() + c.window.height()) / 2), kBars) << c.name << ": lower bar";
        }
    }
}

TEST(WindowHost, ALargerWindowDrawsTheViewsAtItsPixelSizeNotAStretchedBitmap)
{
    // A 1-point line at two pixels per point is two sharp black rows: a
    // stretched 1x picture would smear it over three or four rows of grey.
    Screen s;
    s.host.show();
    s.resizeTo(QSize(640, 960));
    EXPECT_NEAR(s.host.effectiveScale(), 2.0 * s.host.devicePixelRatioF(), 1e-9);
    const QImage shot = s.shot();
    const qreal r = shot.devicePixelRatio();
    const int x = int(50 * r);
    int black = 0;
    int between = 0;
    for (int y = int(190 * r); y < int(214 * r); ++y) {
        const QColor c = shot.pixelColor(x, y);
        if (c == QColor(Qt::black))
            ++black;
        else if (c != QColor(Qt::red))
            ++between;
    }
    EXPECT_EQ(black, int(2 * r));
    EXPECT_EQ(between, 0);
}

TEST(WindowHost, AClickAfterAResizeLandsOnThePointItShows)
{
    Screen s;
    s.host.show();
    const QPointF targetCentre(120, 220); // points
    for (QSize size : {QSize(640, 960), QSize(800, 600), QSize(250, 700)}) {
        s.resizeTo(size);
        const QRectF screen = s.host.screenRect();
        const qreal f = screen.width() / 320;
        const int before = s.taps;
        s.clickAt(screen.topLeft() + targetCentre * f);
        EXPECT_EQ(s.taps, before + 1) << size.width() << "x" << size.height();
        EXPECT_EQ(s.host.viewportToWindow(screen.topLeft() + targetCentre * f), targetCentre);
        // Where the target was before the resize, nothing is tapped.
        s.clickAt(screen.topLeft() + QPointF(20, 20) * f);
        EXPECT_EQ(s.taps, before + 1);
    }
}

// A layout pass asked for together with a redraw runs before the window
// paints, so what layoutSubviews prepares for the paint is ready for it.
TEST(WindowHost, ALayoutPassAskedForWithARedrawRunsBeforeThePaint)
{
    struct Recording : kit::View
    {
        using View::View;
        QString events; // L: a layout pass, D: drawn
        void layoutSubviews() override { events += QChar('L'); }
        void draw(QPainter*, const QRectF&) override { events += QChar('D'); }
    };
    Screen s;
    auto* view = new Recording(QRectF(10, 10, 50, 50));
    s.host.rootView()->addSubview(view);
    s.host.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->events.contains(QChar('D')); }, 5000));
    QTest::qWait(20);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        view->events.clear();
        view->setNeedsDisplay();
        view->setNeedsLayout();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->events.contains(QChar('D')); }, 5000));
        EXPECT_TRUE(view->events.startsWith(QChar('L'))) << view->events.toStdString();
    }
}
