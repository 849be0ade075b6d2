/*
 * Checks the geometry of the picture operations: sizes after scaling, which part a square crop
 * keeps, where pixels land after turns and mirrors, and which device pixel ratio the result
 * carries. Sources are synthetic gradients, so a single pixel compared between input and output
 * shows where it came from. The display scale is state shared by the whole process, so tests that
 * depend on it set it through a guard that puts the old value back. Sizes are mostly asserted
 * before pixels are read, which keeps the raw lookups inside the image.
 */
#include "edit/ImageFilter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using testsupport::gradientImage;
using testsupport::maxChannelDifference;

// Sets the display scale for one scope. The old value is read in the initialiser list, before the
// body overwrites it, and the destructor restores it even when a fatal assertion leaves the test
// early. Nested guards unwind in reverse order, so the outermost one restores the original value.
struct ScaleGuard {
    explicit ScaleGuard(qreal s) : old(ImageFilter::displayScale()) { ImageFilter::setDisplayScale(s); }
    ~ScaleGuard() { ImageFilter::setDisplayScale(old); }
    qreal old;
};

// Reads the raw 32-bit word, so the image must have four bytes per pixel and x, y must lie inside
// it. Comparing words from two images also needs the same channel order in both; callers OR in
// 0xff000000 when the top byte should not count.
quint32 pixel(const QImage& img, int x, int y)
{
    return reinterpret_cast<const quint32*>(img.constScanLine(y))[x];
}

TEST(ImageFilterSizes, ResizeOperationsRoundUpAndUseTheirScale)
{
    // The asked size is in points, while pixels and scale are the expected size and device pixel
    // ratio of the result.
    struct Case {
        const char* what;
        QSize source;
        qreal displayScale;
        QSizeF asked;
        bool hd;
        QSize pixels;
        qreal scale;
    };
    // The 99.5-point rows pin down the order of rounding: resizeHD goes 99.5 to 100 to 200 pixels,
    // where scaling first would give 199.
    const Case cases[] = {
        {"resizeHD fills 320 points at scale 2 whatever the aspect", {1024, 700}, 2.0, {320, 320}, true, {640, 640}, 2.0},
        {"resizeHD at scale 1", {50, 50}, 1.0, {668, 668}, true, {668, 668}, 1.0},
        {"resizeHD rounds points up before scaling", {10, 10}, 2.0, {99.5, 50}, true, {200, 100}, 2.0},
        {"resize ignores the display scale", {1024, 1024}, 2.0, {3000, 3000}, false, {3000, 3000}, 1.0},
        {"resize rounds up", {64, 64}, 2.0, {99.5, 50}, false, {100, 50}, 1.0},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so one row's scale never leaks into the next.
        ScaleGuard guard(c.displayScale);
        const QImage src = gradientImage(c.source.width(), c.source.height());
        const QImage out = c.hd ? ImageFilter::resizeHD(src, c.asked) : ImageFilter::resize(src, c.asked);
        EXPECT_EQ(out.size(), c.pixels) << c.what;
        EXPECT_DOUBLE_EQ(out.devicePixelRatio(), c.scale) << c.what;
        EXPECT_EQ(src.size(), c.source) << "the receiver is untouched: " << c.what;
    }
}

TEST(ImageFilterSizes, MinSizeCoversKeepingTheAspectRatio)
{
    ScaleGuard guard(1.0);
    // s = max(320/640, 320/480) = 2/3: 426.67 rounds up to 427.
    const QImage out = ImageFilter::minSize(gradientImage(640, 480), {320, 320});
    EXPECT_EQ(out.size(), QSize(427, 320));
    ScaleGuard hd(2.0);
    // At scale 2 the result is 427 * 2 by 320 * 2 pixels. Rounding after scaling would also give
    // 854 (from 853.33), so this size does not tell the two orders apart.
    const QImage out2 = ImageFilter::minSize(gradientImage(640, 480), {320, 320});
    EXPECT_EQ(out2.size(), QSize(854, 640));
    EXPECT_DOUBLE_EQ(out2.devicePixelRatio(), 2.0);
}

TEST(ImageFilterCrop, CropSquareKeepsTheCentre)
{
    const QImage tall = gradientImage(480, 640);
    const QImage out = ImageFilter::cropSquare(tall);
    ASSERT_EQ(out.size(), QSize(480, 480));
    EXPECT_FALSE(out.hasAlphaChannel());
    // Drawn at (0, -80): output row 0 is source row 80.
    EXPECT_EQ(pixel(out, 0, 0) | 0xff000000u, pixel(tall, 0, 80) | 0xff000000u);
    // The last output row, 479, comes from source row 479 + 80 = 559, leaving 80 rows cut off at
    // each end.
    EXPECT_EQ(pixel(out, 479, 479) | 0xff000000u, pixel(tall, 479, 559) | 0xff000000u);

    const QImage wide = gradientImage(900, 600);
    const QImage out2 = ImageFilter::cropSquare(wide);
    ASSERT_EQ(out2.size(), QSize(600, 600));
    // A wide picture loses columns instead: (900 - 600) / 2 = 150 on each side.
    EXPECT_EQ(pixel(out2, 0, 0) | 0xff000000u, pixel(wide, 150, 0) | 0xff000000u);

    const QImage square = gradientImage(300, 300);
    EXPECT_EQ(maxChannelDifference(ImageFilter::cropSquare(square), square), 0);
}

TEST(ImageFilterCrop, CropSquareOfAScaledImageWorksInPoints)
{
    QImage hd = gradientImage(800, 600);
    hd.setDevicePixelRatio(2.0);
    // 800 x 600 pixels at ratio 2 are 400 x 300 points, so the square is 300 on a side and comes
    // out at ratio 1, with fewer pixels than the source's 600-pixel height.
    const QImage out = ImageFilter::cropSquare(hd);
    EXPECT_EQ(out.size(), QSize(300, 300));
    EXPECT_DOUBLE_EQ(out.devicePixelRatio(), 1.0);
}

TEST(ImageFilterTurn, QuarterTurnsSwapSidesAndMovePixelsCounterClockwise)
{
    const QImage src = gradientImage(300, 200);
    const float quarter = float(std::numbers::pi / 2);

    const QImage left = ImageFilter::turn(src, quarter);
    ASSERT_EQ(left.size(), QSize(200, 300));
    // Counter-clockwise on screen: the top-right corner goes to the top-left.
    EXPECT_EQ(pixel(left, 0, 0), pixel(src, 299, 0));
    EXPECT_EQ(pixel(left, 0, 299), pixel(src, 0, 0));

    const QImage right = ImageFilter::turn(src, -quarter);
    ASSERT_EQ(right.size(), QSize(200, 300));
    // Clockwise, the source's bottom-left corner becomes the top-left.
    EXPECT_EQ(pixel(right, 0, 0), pixel(src, 0, 199));

    EXPECT_EQ(ImageFilter::turn(src, float(std::numbers::pi)).size(), QSize(300, 200));

    // A turn and its inverse, or a full turn, give back the same pixels.
    EXPECT_EQ(maxChannelDifference(ImageFilter::turn(left, -quarter), src), 0);
    const QImage square = gradientImage(64, 64);
    // A float multiple of pi/2 is not an exact quarter turn, yet the side must stay exactly 64:
    // the truncation that other angles get would turn a tiny error into 63. The list also runs
    // past a full turn both ways.
    for (double k : {-3.0, -2.0, -1.0, 1.0, 2.0, 4.0, 5.0})
        EXPECT_EQ(ImageFilter::turn(square, float(k * std::numbers::pi / 2)).size(), QSize(64, 64)) << k;
    EXPECT_EQ(maxChannelDifference(ImageFilter::turn(square, float(2 * std::numbers::pi)), square), 0);
    EXPECT_EQ(maxChannelDifference(ImageFilter::turn(square, float(-4 * std::numbers::pi / 2)), square), 0);
}

TEST(ImageFilterTurn, InPlaceTurnsAndMirrorsMatchTheCopyingOnes)
{
    // Odd and even sides: the odd one has a centre pixel that must stay put.
    for (int side : {5, 64, 67}) {
        const QImage src = gradientImage(side, side);
        for (int k = -3; k <= 4; ++k) {
            const float angle = float(k * std::numbers::pi / 2);
            // copy() gives this image pixels of its own. Plain assignment would share them with
            // src, which is the separate case checked at the end of this test.
            QImage given = src.copy();
            EXPECT_EQ(maxChannelDifference(ImageFilter::turn(std::move(given), angle), ImageFilter::turn(src, angle)), 0)
                << side << " turned " << k;
        }
        QImage a = src.copy(), b = src.copy();
        EXPECT_EQ(maxChannelDifference(ImageFilter::mirrorLeftRight(std::move(a)), ImageFilter::mirrorLeftRight(src)), 0);
        EXPECT_EQ(maxChannelDifference(ImageFilter::mirrorTopBottom(std::move(b)), ImageFilter::mirrorTopBottom(src)), 0);
    }
    // A picture that is still shared elsewhere is not changed under its other owner.
    const QImage src = gradientImage(16, 16);
    // Assignment only shares the pixel data, so moving from this handle still leaves src as an
    // owner. The check below compares src with a freshly made gradient, because src is what a
    // careless in-place turn would have altered.
    QImage shared = src;
    ImageFilter::turn(std::move(shared), float(std::numbers::pi / 2));
    EXPECT_EQ(maxChannelDifference(src, gradientImage(16, 16)), 0);
}

TEST(ImageFilterTurn, OtherAnglesUseTheTruncatedBoundingBox)
{
    const QImage src = gradientImage(100, 100);
    const QImage out = ImageFilter::turn(src, std::numbers::pi / 4);
    // 100 * (cos 45 + sin 45) = 141.42, truncated.
    EXPECT_EQ(out.size(), QSize(141, 141));
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0) << "corners outside the turned picture stay transparent";
    // (70, 70) is the middle of the 141-pixel box, which the turned picture covers at any angle.
    EXPECT_EQ(qAlpha(out.pixel(70, 70)), 255);
}

TEST(ImageFilterTurn, ScaleIsKeptSoAHighDensityLayerKeepsItsPixels)
{
    QImage hd = gradientImage(640, 640);
    hd.setDevicePixelRatio(2.0);
    const QImage turned = ImageFilter::turn(hd, float(std::numbers::pi / 2));
    // Working in points would have given 320 x 320; turns and mirrors keep both pixels and ratio,
    // unlike cropSquare, which returns to ratio 1.
    EXPECT_EQ(turned.size(), QSize(640, 640));
    EXPECT_DOUBLE_EQ(turned.devicePixelRatio(), 2.0);
    const QImage mirrored = ImageFilter::mirrorLeftRight(hd);
    EXPECT_EQ(mirrored.size(), QSize(640, 640));
    EXPECT_DOUBLE_EQ(mirrored.devicePixelRatio(), 2.0);
}

TEST(ImageFilterMirror, MirrorsAboutTheCentreLinesAndTwiceIsIdentity)
{
    const QImage src = gradientImage(30, 20);
    const QImage lr = ImageFilter::mirrorLeftRight(src);
    // Column x maps to width - 1 - x, so column 0 takes column 29; rows follow the same rule
    // below, with 19 for row 0.
    EXPECT_EQ(pixel(lr, 0, 5), pixel(src, 29, 5));
    const QImage tb = ImageFilter::mirrorTopBottom(src);
    EXPECT_EQ(pixel(tb, 5, 0), pixel(src, 5, 19));
    EXPECT_EQ(maxChannelDifference(ImageFilter::mirrorLeftRight(lr), src), 0);
    EXPECT_EQ(maxChannelDifference(ImageFilter::mirrorTopBottom(tb), src), 0);
    // The two mirrors commute.
    EXPECT_EQ(maxChannelDifference(ImageFilter::mirrorTopBottom(lr), ImageFilter::mirrorLeftRight(tb)), 0);
}

TEST(ImageFilterRewrite, IsADetachedCopyAtTheSameScale)
{
    QImage src = gradientImage(40, 30);
    src.setDevicePixelRatio(2.0);
    QImage copy = ImageFilter::rewrite(src);
    EXPECT_EQ(copy.size(), src.size());
    EXPECT_DOUBLE_EQ(copy.devicePixelRatio(), 2.0);
    copy.fill(Qt::black);
    EXPECT_NE(pixel(src, 10, 10), pixel(copy, 10, 10));
}

} // namespace
