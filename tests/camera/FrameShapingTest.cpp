/*
 * Checks the steps that shape a camera frame: cutting it to the photo's proportions, turning it
 * upright and limiting its size. The small test frame's colours encode each pixel's position, so a
 * wrong turn or mirror shows even when the size is right. Where nothing has to change, the tests
 * compare buffer addresses to make sure that no pixels were copied.
 */
#include "platform/camera/FrameShaping.h"
#include "tests/common/TestSupport.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <gtest/gtest.h>

#include <cstring>

using camera::cropToPhotoAspect;
using camera::photoAspectSize;
using testsupport::gradientImage;
using testsupport::maxChannelDifference;

namespace {

struct AspectCase {
    QSize frame;
    bool portrait;
    QSize expected;
};

class PhotoAspect : public ::testing::TestWithParam<AspectCase> {};

TEST_P(PhotoAspect, CutsTheLargestCentredRectangleOfThePresetShape)
{
    const AspectCase& c = GetParam();
    EXPECT_EQ(photoAspectSize(c.frame, c.portrait), c.expected);

    const QImage source = gradientImage(c.frame.width(), c.frame.height());
    const QImage cut = cropToPhotoAspect(source, c.portrait);
    ASSERT_EQ(cut.size(), c.expected);
    // The halves round down: cutting 641 columns to 640 gives 1 / 2 = 0, so the odd column comes
    // off the right.
    const int dx = (c.frame.width() - c.expected.width()) / 2;
    const int dy = (c.frame.height() - c.expected.height()) / 2;
    EXPECT_EQ(maxChannelDifference(cut, source.copy(dx, dy, c.expected.width(), c.expected.height())), 0);
}

// One side is kept whole and the other follows from it. 1280 × 960 in portrait keeps 960 rows and
// 960 × 3 / 4 = 720 columns; 960 × 1280 in landscape keeps 960 columns and 720 rows. The 3 × 1
// frame would need 0.75 columns in portrait, which rounds to 1.
INSTANTIATE_TEST_SUITE_P(
    Frames, PhotoAspect,
    ::testing::Values(
        AspectCase{{1280, 960}, false, {1280, 960}}, // already 4:3
        AspectCase{{1280, 960}, true, {720, 960}},   // portrait from the middle of a landscape webcam
        AspectCase{{1280, 720}, false, {960, 720}},  // 16:9 narrowed
        AspectCase{{1280, 720}, true, {540, 720}},
        AspectCase{{960, 1280}, true, {960, 1280}},
        AspectCase{{960, 1280}, false, {960, 720}},  // a portrait file in a landscape layout
        AspectCase{{641, 480}, false, {640, 480}},   // odd sizes round to the nearest pixel
        AspectCase{{3, 1}, true, {1, 1}}));

TEST(PhotoAspectTest, FrameOfTheRightShapeIsNotCopied)
{
    const QImage frame = gradientImage(400, 300);
    const QImage same = cropToPhotoAspect(frame, false);
    // Equal addresses mean that both images share one buffer. constBits() matters here, since
    // bits() would make a shared image copy its pixels first.
    EXPECT_EQ(same.constBits(), frame.constBits());
    EXPECT_TRUE(cropToPhotoAspect(QImage(), true).isNull());
    // A frame without width has no shape to cut, so the size is invalid, not 0 × 0.
    EXPECT_FALSE(photoAspectSize(QSize(0, 10), true).isValid());
}

// A 4 × 2 RGBA frame whose pixel (x, y) has red 40·x + 1 and green 100·y + 1.
QVideoFrame smallFrame()
{
    QVideoFrame frame(QVideoFrameFormat(QSize(4, 2), QVideoFrameFormat::Format_RGBA8888));
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    for (int y = 0; y < 2; ++y) {
        uchar* row = frame.bits(0) + y * frame.bytesPerLine(0);
        for (int x = 0; x < 4; ++x) {
            row[4 * x + 0] = uchar(40 * x + 1);
            row[4 * x + 1] = uchar(100 * y + 1);
            row[4 * x + 2] = 9;
            row[4 * x + 3] = 255;
        }
    }
    frame.unmap();
    return frame;
}

// Reverses the colours of smallFrame(): red 121 and green 101 give (120 / 40, 100 / 100) = (3, 1).
QPoint sourcePixelAt(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return {(qRed(c) - 1) / 40, (qGreen(c) - 1) / 100};
}

TEST(UprightImageTest, AppliesTheFramesTurnAndMirror)
{
    // A fresh frame for each case: a frame keeps the first image made of it.
    QImage plain = camera::uprightImage(smallFrame());
    ASSERT_EQ(plain.size(), QSize(4, 2));
    EXPECT_EQ(plain.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(sourcePixelAt(plain, 3, 1), QPoint(3, 1));

    // Turned a quarter clockwise: the source's bottom-left corner comes to the top-left.
    QVideoFrame quarter = smallFrame();
    quarter.setRotationAngle(QVideoFrame::Rotation90);
    QImage turned = camera::uprightImage(quarter);
    ASSERT_EQ(turned.size(), QSize(2, 4));
    // Pixel (x, y) of the turned image comes from (y, 1 − x) of the source, so (0, 0) shows (0, 1)
    // and (1, 3) shows (3, 0).
    EXPECT_EQ(sourcePixelAt(turned, 0, 0), QPoint(0, 1));
    EXPECT_EQ(sourcePixelAt(turned, 1, 3), QPoint(3, 0));

    QVideoFrame mirroredFrame = smallFrame();
    mirroredFrame.setMirrored(true);
    QImage mirrored = camera::uprightImage(mirroredFrame);
    ASSERT_EQ(mirrored.size(), QSize(4, 2));
    // Mirroring swaps left and right only: column 0 shows column 3 of the same row.
    EXPECT_EQ(sourcePixelAt(mirrored, 0, 0), QPoint(3, 0));
}

TEST(UprightImageTest, InvalidFrameGivesNullImage)
{
    EXPECT_TRUE(camera::uprightImage(QVideoFrame()).isNull());
}

TEST(LimitLongerSideTest, ScalesOnlyWhatIsTooLarge)
{
    const QImage big = gradientImage(4000, 3000);
    // The factor is 1280 / 4000 = 0.32, and 3000 × 0.32 = 960.
    EXPECT_EQ(camera::limitLongerSide(big, 1280).size(), QSize(1280, 960));
    const QImage small = gradientImage(640, 480);
    EXPECT_EQ(camera::limitLongerSide(small, 1280).constBits(), small.constBits());
}

} // namespace
