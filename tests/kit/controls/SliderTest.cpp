/*
 * Checks how a slider turns its value into a thumb position and back, when it reports changes, and
 * how its images are chosen and stretched. The fixture adds a slider with the range 0 to 100 to a
 * touch driver's root and logs the value at each ValueChanged, so a test can compare both the
 * value and the number of reports. The last test leaves the slider out and draws a stretchable
 * image straight into a picture.
 */
#include "platform/kit/controls/Slider.h"

#include "platform/kit/controls/StretchableImage.h"
#include "tests/kit/controls/TouchDriver.h"

#include <QPainter>
#include <gtest/gtest.h>

using kit::Control;
using kit::Slider;

namespace {

// The slider is 232 points wide, so with the default 28 point thumb the centre has 232 - 28 = 204
// points of travel. Most distances in the tests follow from that number.
struct SliderFixture : ::testing::Test {
    SliderFixture()
    {
        slider = new Slider(QRectF(54, 18, 232, 25));
        slider->setMinimumValue(0);
        slider->setMaximumValue(100);
        touch.root->addSubview(slider);
        slider->addTarget(kit::ValueChanged, [this](Control*) { changes.append(slider->value()); });
    }
    // The thumb's centre in window points.
    QPointF thumbCentre() const { return slider->convertPointToView(slider->thumbRect().center(), nullptr); }

    kittest::TouchDriver touch;
    Slider* slider = nullptr;
    QList<float> changes;
};

QImage thumbImage(int side)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

} // namespace

TEST_F(SliderFixture, ValueMapsLinearlyOntoTheThumbsTravel)
{
    // Default thumb: 28 points, so the centre travels 14 .. 218.
    struct Case {
        float min, max, value;
        qreal centre;
    };
    // The centre is 14 + 204 * (value - min) / (max - min): 0.25 of 0..1 gives 14 + 51 = 65, and 0
    // in -1..1 gives 14 + 102 = 116.
    const Case cases[] = {{0, 100, 0, 14}, {0, 100, 100, 218}, {0, 100, 50, 116}, {0, 1, 0.25f, 65}, {-1, 1, 0, 116}};
    for (const Case& c : cases) {
        slider->setMinimumValue(c.min);
        slider->setMaximumValue(c.max);
        // The value comes after both limits, so it is judged against the new range and not the one
        // left by the previous case.
        slider->setValue(c.value);
        EXPECT_NEAR(slider->thumbRect().center().x(), c.centre, 1e-4) << c.min << " " << c.max << " " << c.value;
    }
    // Out of range values clamp.
    slider->setMinimumValue(0);
    slider->setMaximumValue(100);
    slider->setValue(250);
    EXPECT_EQ(slider->value(), 100);
    slider->setValue(-3);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(SliderFixture, DraggingTheThumbChangesTheValueByTheDistanceAndReportsEachStep)
{
    slider->setValue(50);
    const QPointF start = thumbCentre();
    // 204 points of travel for 100: 51 points are 25.
    touch.drag(start, start + QPointF(51, 3), 5);
    EXPECT_NEAR(slider->value(), 75, 1e-3);
    // One report for each of the five moves; the 3 points of vertical drift do not affect the
    // value.
    ASSERT_EQ(changes.size(), 5);
    EXPECT_NEAR(changes.back(), 75, 1e-3);
    EXPECT_FALSE(slider->isHighlighted());
    // Past the end it stops at the maximum.
    touch.drag(thumbCentre(), thumbCentre() + QPointF(300, 0), 3);
    EXPECT_EQ(slider->value(), 100);
}

TEST_F(SliderFixture, NotContinuousReportsOnceOnRelease)
{
    slider->setContinuous(false);
    slider->setValue(10);
    touch.drag(thumbCentre(), thumbCentre() + QPointF(102, 0), 6);
    // 102 points are half the travel, so the value goes from 10 to 60. The six moves in between
    // stay silent and the release reports once.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_NEAR(changes[0], 60, 1e-3);
    // A drag that ends where it began reports nothing.
    changes.clear();
    const QPointF c = thumbCentre();
    touch.input.touchDown(c);
    touch.input.touchMove(c + QPointF(30, 0));
    touch.input.touchMove(c);
    touch.input.touchUp(c);
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(SliderFixture, TouchOnTheTrackAwayFromTheThumbMovesNothing)
{
    slider->setValue(0);
    // With the value at 0 the default thumb covers x 0 to 28, so x = 200 is well clear of it.
    const QPointF far = slider->convertPointToView(QPointF(200, 12), nullptr);
    touch.drag(far, far + QPointF(20, 0), 4);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(SliderFixture, SetValueAnimatedMovesTheThumbWithoutReporting)
{
    slider->setValue(0);
    slider->setValue(100, true);
    EXPECT_EQ(slider->value(), 100);
    EXPECT_TRUE(changes.isEmpty());
    // The model is there at once; the drawn thumb gets there over time.
    const QList<kit::View*> parts = slider->subviews();
    // Relies on the thumb being the last of the slider's subviews; adding a part after it would
    // make this test look at the wrong view.
    kit::View* thumb = parts.back();
    EXPECT_NEAR(thumb->center().x(), 218, 1e-4);
    EXPECT_LT(thumb->presentation().center.x(), 100);
    touch.clock.advance(0.5);
    EXPECT_NEAR(thumb->presentation().center.x(), 218, 1e-4);
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(SliderFixture, ThumbImagesPerStateAndTheirSizeSetTheTravel)
{
    slider->setThumbImage(thumbImage(20));
    QImage light = thumbImage(20);
    light.fill(Qt::yellow);
    slider->setThumbImage(light, kit::StateHighlighted);
    slider->setValue(100);
    // A 20 point thumb has its centre 10 points from the end: 232 - 10 = 222, where the default
    // one stops at 218.
    EXPECT_NEAR(slider->thumbRect().center().x(), 222, 1e-4);
    EXPECT_EQ(slider->currentThumbImage().pixel(0, 0), QColor(Qt::white).rgb());
    touch.input.touchDown(thumbCentre());
    // Touching the thumb highlights the slider, which selects the yellow image; before the touch
    // the normal white one was current.
    EXPECT_EQ(slider->currentThumbImage().pixel(0, 0), QColor(Qt::yellow).rgb());
    touch.input.touchUp(thumbCentre());
}

TEST(StretchableImageDraw, CapsKeepTheirSizeAndTheMiddlePointStretches)
{
    // 30 points: left cap red (0..13), the stretched point green (14), right
    // cap blue (15..29).
    QImage img(30, 4, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 30; ++x) {
        const QColor c = x < 14 ? Qt::red : x == 14 ? Qt::green : Qt::blue;
        for (int y = 0; y < 4; ++y)
            img.setPixelColor(x, y, c);
    }
    // The left cap is 14 points, the next point stretches, and the right cap is the rest: 30 - 14
    // - 1 = 15. Drawn 100 wide, red fills 0..13, green 14..84 and blue 85..99, so the sample at 84
    // is the last green column.
    const kit::StretchableImage stretch(img, 14, 0);
    QImage out(100, 4, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is read.
        QPainter p(&out);
        stretch.draw(p, QRectF(0, 0, 100, 4));
    }
    EXPECT_EQ(out.pixelColor(5, 2), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(12, 2), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(50, 2), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(84, 2), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(87, 2), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(99, 2), QColor(Qt::blue));

    // A 2x image has its caps in points.
    QImage twice = img.scaled(60, 8);
    // The ratio makes 60 x 8 pixels count as 30 x 4 points, so the cap of 14 points spans 28
    // pixels.
    twice.setDevicePixelRatio(2);
    const kit::StretchableImage retina(twice, 14, 0);
    EXPECT_EQ(retina.size(), QSizeF(30, 4));
    QImage out2(200, 8, QImage::Format_ARGB32_Premultiplied);
    out2.fill(Qt::transparent);
    out2.setDevicePixelRatio(2);
    {
        QPainter p(&out2);
        retina.draw(p, QRectF(0, 0, 100, 4));
    }
    // Pixel 20 is point 10, inside the red cap. Had the cap been taken as 14 pixels, this pixel
    // would already be green.
    EXPECT_EQ(out2.pixelColor(20, 4), QColor(Qt::red));
    EXPECT_EQ(out2.pixelColor(100, 4), QColor(Qt::green));
    EXPECT_EQ(out2.pixelColor(190, 4), QColor(Qt::blue));
}
