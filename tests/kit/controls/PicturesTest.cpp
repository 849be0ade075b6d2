// Pictures made for a smaller screen are drawn from their sharper forms once
// the device's scale grows (a window made larger while the app runs).
#include "platform/kit/Device.h"
#include "platform/kit/Pictures.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/ImageView.h"
#include "tests/common/TestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

class ScaleFixture : public ::testing::Test
{
protected:
    void SetUp() override { m_saved = kit::Device::current(); setScale(1); }
    void TearDown() override
    {
        kit::Device::setCurrent(m_saved);
        kit::setSharperPicture({});
    }
    static void setScale(qreal scale)
    {
        kit::DeviceProfile d = kit::Device::current();
        d.scale = scale;
        kit::Device::setCurrent(d);
    }

private:
    kit::DeviceProfile m_saved;
};

// A disc with a thin ring: its edges show at once whether it was drawn at the
// scale it is shown at or blown up from a smaller one.
void drawRing(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 0.5));
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QRectF(1, 1, 14, 14));
}

QImage ringAt(qreal scale)
{
    QImage image(QSize(int(16 * scale), int(16 * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawRing(p);
    return image;
}

QImage withoutRatio(QImage image)
{
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace

TEST_F(ScaleFixture, ADrawnPictureIsDrawnAgainAtALargerScaleOnceAndKeptTheSameSizeInPoints)
{
    const QImage made = kit::drawnPicture(QSizeF(16, 16), drawRing);
    ASSERT_EQ(made.size(), QSize(16, 16));
    EXPECT_EQ(kit::pictureForScreen(made).cacheKey(), made.cacheKey()) << "at the scale it was made for";

    setScale(2);
    const QImage sharper = kit::pictureForScreen(made);
    EXPECT_EQ(sharper.size(), QSize(32, 32));
    EXPECT_EQ(sharper.devicePixelRatio(), 2);
    EXPECT_EQ(testsupport::maxChannelDifference(withoutRatio(sharper), withoutRatio(ringAt(2))), 0);
    // Views that keep only the first form ask at every paint: the second answer is the same picture.
    EXPECT_EQ(kit::pictureForScreen(made).cacheKey(), sharper.cacheKey());

    // Back at one, a picture made at two is kept (drawn smaller, not made again).
    setScale(1);
    EXPECT_EQ(kit::pictureForScreen(sharper).cacheKey(), sharper.cacheKey());
}

TEST_F(ScaleFixture, OnlyASharperFormOfTheSameSizeInPointsReplacesAPicture)
{
    const QImage plain = ringAt(1);
    QImage twice = ringAt(2);
    QImage larger = ringAt(2).scaled(48, 48);
    larger.setDevicePixelRatio(2);
    struct Case {
        const char* name;
        QImage answer;
        bool replaced;
    };
    const Case cases[] = {
        {"no sharper form", QImage(), false},
        {"the same size in points", twice, true},
        {"another size in points would move the layout", larger, false},
        {"not sharper", ringAt(1), false},
    };
    setScale(2);
    for (const Case& c : cases) {
        kit::setSharperPicture([&c](const QImage&, qreal) { return c.answer; });
        QImage held = plain;
        EXPECT_EQ(kit::sharpenPicture(held), c.replaced) << c.name;
        EXPECT_EQ(held.cacheKey(), c.replaced ? c.answer.cacheKey() : plain.cacheKey()) << c.name;
    }
}

TEST_F(ScaleFixture, ImageViewsAndButtonsDrawTheSharperFormAfterTheScaleGrows)
{
    const QImage made = kit::drawnPicture(QSizeF(16, 16), drawRing);
    kit::ImageView image(made);
    kit::Button button(QRectF(0, 0, 16, 16));
    button.setImage(made, kit::StateNormal);

    setScale(2);
    const QImage fresh = withoutRatio(ringAt(2));
    const QImage blownUp = withoutRatio(kit::renderToImage(&image, 1).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ASSERT_GT(testsupport::maxChannelDifference(blownUp, fresh), 40) << "the fixture must tell the two apart";
    EXPECT_LE(testsupport::maxChannelDifference(withoutRatio(kit::renderToImage(&image, 2)), fresh), 1);
    EXPECT_LE(testsupport::maxChannelDifference(withoutRatio(kit::renderToImage(&button, 2)), fresh), 1);
}
