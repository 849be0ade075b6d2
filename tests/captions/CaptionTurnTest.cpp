// A turned caption on the window: its handle circles are copied upright at
// their turned centres, and its label is laid down from one picture kept
// across angles and moves. Whatever came before, the window must show what a
// window drawing the caption for the first time in that state shows.
#include "captions/CaptionView.h"

#include "platform/kit/Device.h"
#include "platform/kit/WindowHost.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Runs each test as a phone at scale 2, where one point is two device pixels, and puts the shared
// current device back afterwards so that other tests are not affected.
class CaptionTurnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = kit::Device::current();
        kit::DeviceProfile phone = *kit::Device::named(QStringLiteral("phone"));
        phone.scale = 2;
        kit::Device::setCurrent(phone);
    }
    void TearDown() override { kit::Device::setCurrent(saved); }

    // Draws the window into an image with one pixel per device pixel, so a point at (130, 120) is
    // found at (260, 240). DrawChildren leaves out the widget's own background, and whatever stays
    // unpainted shows as magenta.
    static QImage painted(kit::WindowHost& host)
    {
        QImage out(host.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::magenta);
        static_cast<QWidget&>(host).render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
        return out;
    }

    // A selected caption in the middle of a green window; gradient or solid.
    static CaptionView* show(kit::WindowHost& host, bool gradient)
    {
        host.rootView()->setBackgroundColor(QColor(40, 90, 60));
        auto* c = new CaptionView(QRectF(0, 0, 224, 224));
        c->textView()->setText(QStringLiteral("Golden hour"));
        QFont font(QStringLiteral("Helvetica"));
        font.setPixelSize(36);
        c->textView()->setFont(font);
        c->setTextFX(3);
        if (gradient) {
            c->textView()->gradientLayer()->setGradient({{Qt::black, QColor(247, 23, 78), Qt::black}, {}});
            c->textView()->setColorType(1);
        } else {
            c->textView()->setPureColor(QColor(250, 200, 40));
        }
        QImage icon(24, 24, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::red);
        // 24 pixels at ratio 2 make an icon 12 points across.
        icon.setDevicePixelRatio(2);
        c->setEditImage(icon);
        c->setCenter(QPointF(130, 120));
        host.rootView()->addSubview(c);
        return c;
    }

    // Adds the angle to both records of it: rotate(), in radians, and the transform. The new
    // rotation stands on the left of the product and so applies before the existing transform; a
    // caption that was moved earlier turns in place instead of swinging around the window.
    static void turn(CaptionView& c, qreal degrees)
    {
        c.setRotate(c.rotate() + degrees * M_PI / 180);
        c.setTransform(QTransform().rotate(degrees) * c.transform());
    }

    kit::DeviceProfile saved;
};

} // namespace

TEST_F(CaptionTurnTest, TurnedHandleCirclesAreTheUprightImagesAtTheTurnedCentres)
{
    kit::WindowHost host(QSizeF(260, 240), 2);
    CaptionView* c = show(host, true);
    turn(*c, 33);
    const QImage window = painted(host);
    const QColor background(40, 90, 60);
    struct Handle
    {
        int code;
        QImage image;
        // In points: 8 becomes 16 device pixels, so the circle's corner lies 16 pixels left of and
        // above its centre.
        qreal radius;
    } const handles[] = {
        {MakeupView::kTopHandle, c->greenPointS(), 8},         {MakeupView::kLeftHandle, c->greenPointS(), 8},
        {MakeupView::kBottomHandle, c->greenPointS(), 8},      {MakeupView::kRightHandle, c->greenPointS(), 8},
        {MakeupView::kBottomLeftHandle, c->bluePointS(), 8}, {MakeupView::kBottomRightHandle, c->bluePointS(), 8},
    };
    for (const Handle& h : handles) {
        SCOPED_TRACE(h.code);
        // Where the circle's corner goes on the device, to the nearest pixel.
        const QPointF centre = c->convertPointToView(c->drawnCenter(h.code), nullptr) * 2;
        const QPoint corner(int(std::round(centre.x() - 2 * h.radius)), int(std::round(centre.y() - 2 * h.radius)));
        // The circle copied there over the background, as nothing else is
        // drawn inside its rim.
        QImage expected(h.image.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(background);
        QPainter p(&expected);
        QImage pixels = h.image;
        // At ratio 1 drawImage lays the picture down pixel for pixel instead of scaling it to its
        // size in points.
        pixels.setDevicePixelRatio(1);
        p.drawImage(0, 0, pixels);
        p.end();
        int compared = 0, differing = 0;
        // 2 * 8 - 3 = 13, which leaves out the edge, where the circle blends with what lies behind
        // it.
        const qreal inner = 2 * h.radius - 3; // device pixels, inside the white rim
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                // The added 0.5 gives the middle of the pixel, measured from the circle's centre
                // at (16, 16).
                if (std::hypot(x + 0.5 - 2 * h.radius, y + 0.5 - 2 * h.radius) > inner)
                    continue;
                ++compared;
                differing += window.pixel(corner.x() + x, corner.y() + y) != expected.pixel(x, y);
            }
        }
        // With nothing compared, differing would be 0 as well. A disc of radius 13 holds about 530
        // pixels, well above this bound.
        EXPECT_GT(compared, 100);
        EXPECT_EQ(differing, 0);
    }
}

// Each change is made twice from the same starting state: in a window that has been painted before
// and may reuse its pictures, and in a new one that is first painted when the change is complete.
// The two must match in every pixel, so a picture kept too long shows up as a difference.
TEST_F(CaptionTurnTest, TheWindowShowsATurnedCaptionAsAFreshDrawingAfterEachChange)
{
    struct Case
    {
        const char* name;
        bool gradient;
        // between: a repaint in the window that keeps pictures, nothing in the
        // fresh one.
        std::function<void(CaptionView&, const std::function<void()>& between)> change;
    } cases[] = {
        {"turned one way, then further", true,
         [](CaptionView& c, const std::function<void()>& between) {
             // The total is 21.5 degrees, with a repaint at 12 so that a picture from the earlier
             // angle exists when the second turn comes.
             turn(c, 12);
             between();
             turn(c, 9.5);
         }},
        {"turned, then moved", true,
         [](CaptionView& c, const std::function<void()>& between) {
             turn(c, -25);
             between();
             // The translation applies before the turn already in the transform, so the caption
             // moves along its own tilted axes and lands at a fractional position in the window.
             c.setTransform(QTransform::fromTranslate(6.5, -3) * c.transform());
         }},
        {"turned, then restyled", true,
         [](CaptionView& c, const std::function<void()>& between) {
             turn(c, 30);
             between();
             c.setTextFX(10);
         }},
        {"turned, then resized", true,
         [](CaptionView& c, const std::function<void()>& between) {
             turn(c, 30);
             between();
             c.changeSize(QSizeF(-30, -20));
         }},
        {"turned, then half transparent", true,
         [](CaptionView& c, const std::function<void()>& between) {
             turn(c, 18);
             between();
             c.textView()->setAlpha(0.5);
         }},
        {"turned, then upright elsewhere", true,
         [](CaptionView& c, const std::function<void()>& between) {
             turn(c, 40);
             between();
             // This replaces the whole transform, so the turn is gone from it and the caption must
             // be drawn upright after a turned picture was kept.
             c.setTransform(QTransform::fromTranslate(10, 4));
         }},
        {"solid colour, turned one way, then further", false,
         [](CaptionView& c, const std::function<void()>& between) {
             turn(c, -14);
             between();
             turn(c, -7);
         }},
        {"solid colour, turned, then deselected", false,
         [](CaptionView& c, const std::function<void()>& between) {
             turn(c, 22);
             between();
             c.setActive(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::WindowHost cached(QSizeF(260, 240), 2);
        CaptionView* a = show(cached, c.gradient);
        painted(cached); // fills the label's layers, then composes the picture
        const QImage before = painted(cached);
        // The callback paints in the middle of the change, leaving pictures of the intermediate
        // state that the final painting must not show.
        c.change(*a, [&] { painted(cached); });
        painted(cached); // a changed label fills its layers during a paint
        const QImage after = painted(cached);

        kit::WindowHost fresh(QSizeF(260, 240), 2);
        CaptionView* b = show(fresh, c.gradient);
        // Nothing is painted in between here, so this window never holds a picture of the
        // intermediate state.
        c.change(*b, [] {});
        painted(fresh);
        // A change with no visible effect would make the comparison with the fresh window prove
        // nothing.
        EXPECT_NE(after, before);
        EXPECT_EQ(after, painted(fresh));
    }
}

// Follows the paint events of a shown window while the caption turns three times by 6 degrees and
// then back by 15. The repainted area must stay near the caption's old and new boxes, not spread
// over the window.
TEST_F(CaptionTurnTest, ATurnRepaintsNoMoreThanTheCaptionsBoxAtTheOldAndTheNewAngle)
{
    // Adds up the regions of the paint events it sees. It is declared before the host and so
    // outlives the window it watches.
    struct RegionSpy : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            // False passes the event on, so the viewport still paints itself.
            return false;
        }
        QRegion painted;
    } spy;
    kit::WindowHost host(QSizeF(480, 400), 2);
    // A hidden widget gets no paint events, so the window has to be shown.
    host.show();
    CaptionView* c = show(host, true);
    c->setCenter(QPointF(240, 200));
    host.viewport()->installEventFilter(&spy);
    // The upright rectangle around the turned caption, in window points. It is worked out at each
    // call, so it follows the current angle.
    auto box = [&] { return c->convertRectToView(c->bounds(), nullptr); };
    // Works off the updates left from showing and filling the window, so the regions collected
    // later come from the turns.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        host.viewport()->repaint();
    }
    for (qreal degrees : {6.0, 6.0, 6.0, -15.0}) {
        SCOPED_TRACE(degrees);
        // Taken before the turn, since the old box must be repainted too to clear away the
        // caption's former outline.
        const QRectF before = box();
        turn(*c, degrees);
        // Cleared before the events are processed, which is when the turn's repaint arrives, so
        // each step is judged by its own region.
        spy.painted = QRegion();
        QCoreApplication::processEvents();
        ASSERT_FALSE(spy.painted.isEmpty());
        // At scale 2, with the few pixels the view adds for antialiasing.
        const QRect allowed = QRectF(before.united(box()).topLeft() * 2, before.united(box()).bottomRight() * 2)
                                  .toAlignedRect()
                                  .adjusted(-3, -3, 3, 3);
        // toAlignedRect rounds outwards before the margin is added: a left edge at 100.3 becomes
        // 100, and painting may start at 97. The bounding rectangle is tested, so one stray patch
        // far from the caption is enough to fail.
        EXPECT_TRUE(allowed.contains(spy.painted.boundingRect()))
            << "repainted " << spy.painted.boundingRect().width() << " x " << spy.painted.boundingRect().height();
    }
}
