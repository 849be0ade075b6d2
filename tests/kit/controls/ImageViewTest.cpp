/*
 * Checks where an image view places its picture under each content mode, how an image scale turns
 * pixels into points, and what the view really paints. The layout tests compare imageRect() with
 * rectangles worked out by hand, so only the size of their plain images matters. The drawing test
 * renders the view and samples single pixels.
 */
#include "platform/kit/controls/ImageView.h"

#include <gtest/gtest.h>

using kit::ContentMode;
using kit::ImageView;

namespace {

QImage solid(int w, int h, const QColor& c)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

} // namespace

TEST(ImageViewLayout, ContentModesPlaceTheImage)
{
    struct Case {
        ContentMode mode;
        QRectF expected;
    };
    // A 200 x 100 image in a 100 x 100 view.
    const Case cases[] = {
        {ContentMode::ScaleToFill, QRectF(0, 0, 100, 100)},
        {ContentMode::AspectFit, QRectF(0, 25, 100, 50)},
        {ContentMode::AspectFill, QRectF(-50, 0, 200, 100)},
        {ContentMode::Center, QRectF(-50, 0, 200, 100)},
        {ContentMode::TopLeft, QRectF(0, 0, 200, 100)},
    };
    ImageView view(QRectF(0, 0, 100, 100));
    view.setImage(solid(200, 100, Qt::red));
    // One view serves every case, so the rectangle has to follow each change of mode. AspectFit
    // scales by the smaller ratio, 100 / 200 = 0.5, which gives 100 x 50 and leaves (100 - 50) / 2
    // = 25 above.
    for (const Case& c : cases) {
        view.setContentMode(c.mode);
        EXPECT_EQ(view.imageRect(), c.expected) << int(c.mode);
    }
}

TEST(ImageViewLayout, ScaleTurnsPixelsIntoPoints)
{
    ImageView view(solid(100, 60, Qt::red).copy());
    EXPECT_EQ(view.frame(), QRectF(0, 0, 100, 60));
    view.setImage(solid(100, 60, Qt::red), 2);
    EXPECT_EQ(view.imageSize(), QSizeF(50, 30));
    view.setContentMode(ContentMode::Center);
    view.setBounds(QRectF(0, 0, 100, 100));
    // Centred: (100 - 50) / 2 = 25 across and (100 - 30) / 2 = 35 down.
    EXPECT_EQ(view.imageRect(), QRectF(25, 35, 50, 30));
}

TEST(ImageViewDraw, AspectFitLeavesTheBandsClearAndALargeImageDrawsSmallWell)
{
    // A large picture of stripes: left half red, right half blue.
    QImage big(4000, 2000, QImage::Format_RGB32);
    big.fill(Qt::red);
    for (int y = 0; y < big.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(big.scanLine(y));
        for (int x = 2000; x < 4000; ++x)
            row[x] = qRgb(0, 0, 255);
    }
    ImageView view(QRectF(0, 0, 100, 100));
    view.setImage(big);
    view.setContentMode(ContentMode::AspectFit);
    const QImage out = kit::renderToImage(&view, 2);
    ASSERT_EQ(out.size(), QSize(200, 200));
    EXPECT_EQ(qAlpha(out.pixel(100, 10)), 0);   // band above
    EXPECT_EQ(qAlpha(out.pixel(100, 190)), 0);  // band below
    EXPECT_EQ(out.pixel(40, 100), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(160, 100), qRgb(0, 0, 255));
}
