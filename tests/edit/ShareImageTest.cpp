/*
 * Checks that a photo composed with a filter and a light, and a picture overlaid with captions,
 * come out with the expected size and pixels. The light tests mostly start from a black photo,
 * over which the result is the light alone, so composeLitPhoto can be compared with a light
 * resized or built separately. The caption tests give positions in preview points and probe the
 * picture in pixels, converting by the ratio of the two widths. One test lowers the texture limit
 * of the shared pipeline and has to put it back for whatever runs after it.
 */
#include "edit/ImageFilter.h"
#include "edit/ResourceImage.h"
#include "edit/ShareImage.h"
#include "platform/gpu/Pipeline.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <numbers>

namespace {

using testsupport::maxChannelDifference;

QImage solid(int side, QColor c)
{
    QImage img(side, side, QImage::Format_RGBX8888);
    img.fill(c);
    return img;
}

TEST(ShareImage, WithoutLightTheResultIsTheFilteredPhoto)
{
    ImageInfo info;
    // The light is chosen but has zero opacity, so a trace of it would show as a difference from
    // the photo.
    info.setOpacity(0.0f);
    info.setLight(7);
    const QImage photo = testsupport::gradientImage(256, 256);
    const QImage out = composeLitPhoto(photo, info);
    ASSERT_EQ(out.size(), photo.size());
    // Filter 0 is the identity table: only 8-bit rounding may differ.
    EXPECT_LE(maxChannelDifference(out, photo), 1);

    // The opacity is still 0, so this change comes from the filter and not from the light.
    info.setFilter(13);
    const QImage sepia = composeLitPhoto(photo, info);
    EXPECT_GT(maxChannelDifference(sepia, photo), 20) << "a real filter changes the photo";
}

TEST(ShareImage, OverBlackTheResultIsTheLightAtThePhotosSize)
{
    ImageInfo info;
    // The opacity stays at its default, and the comparison holds only while that default shows the
    // light at full strength.
    info.setLight(3);
    const QImage out = composeLitPhoto(solid(300, Qt::black), info);
    ASSERT_EQ(out.size(), QSize(300, 300));
    const QImage light = ImageFilter::resize(resourceImage("Rays3.jpg"), QSizeF(300, 300));
    EXPECT_LE(maxChannelDifference(out, light), 1);
    EXPECT_EQ(qAlpha(out.pixel(150, 150)), 255);
}

TEST(ShareImage, EveryOrientationMatchesTheFullSizeLightLayer)
{
    // The export orients the light at its own size and stretches it in the pipeline;
    // the result must equal stretching first and orienting afterwards.
    for (int k = -1; k <= 2; ++k) {
        // Bit 0 is the horizontal mirror and bit 1 the vertical one, so 0 to 3 gives neither, one,
        // the other and both. With four turns from -90 to 180 degrees and two sizes this makes 32
        // comparisons.
        for (int flips = 0; flips < 4; ++flips) {
            ImageInfo info;
            info.setLight(29);
            info.setRotate(float(k * std::numbers::pi / 2));
            info.setHorizontalFlip(flips & 1);
            info.setVerticalFlip(flips & 2);
            for (int side : {300, 1500}) {
                const QImage out = composeLitPhoto(solid(side, Qt::black), info);
                EXPECT_LE(maxChannelDifference(out, buildExportLight(info, QSize(side, side))), 1)
                    << "turns " << k << " flips " << flips << " side " << side;
            }
        }
    }
}

TEST(ShareImage, ANonSquarePhotoTakesTheFullSizeRoute)
{
    ImageInfo info;
    info.setLight(9);
    info.setRotate(float(std::numbers::pi));
    QImage black(320, 200, QImage::Format_RGBX8888);
    black.fill(Qt::black);
    const QImage out = composeLitPhoto(black, info);
    ASSERT_EQ(out.size(), QSize(320, 200));
    EXPECT_LE(maxChannelDifference(out, buildExportLight(info, QSize(320, 200))), 1);
}

TEST(ShareImage, EquivalentOrientationsGiveTheSamePicture)
{
    const QImage black = solid(200, Qt::black);
    ImageInfo plain;
    plain.setLight(20);
    const QImage reference = composeLitPhoto(black, plain);

    struct Case {
        const char* what;
        float rotate;
        bool h, v;
    };
    // Mirroring both ways equals a half turn, so a further half turn brings the light back to
    // where it began.
    const Case same[] = {
        {"a full turn", float(2 * std::numbers::pi), false, false},
        {"minus a full turn", float(-2 * std::numbers::pi), false, false},
        {"both mirrors and a half turn", float(std::numbers::pi), true, true},
    };
    for (const Case& c : same) {
        ImageInfo info = plain;
        info.setRotate(c.rotate);
        info.setHorizontalFlip(c.h);
        info.setVerticalFlip(c.v);
        EXPECT_LE(maxChannelDifference(composeLitPhoto(black, info), reference), 1) << c.what;
    }

    // Without this counter-check the cases above would also pass if the orientation were ignored
    // altogether.
    ImageInfo turned = plain;
    turned.setRotate(float(std::numbers::pi / 2));
    EXPECT_GT(maxChannelDifference(composeLitPhoto(black, turned), reference), 30)
        << "a quarter turn of an asymmetric light shows";
}

TEST(ShareImage, MissingPhotoGivesNothing)
{
    ImageInfo info;
    EXPECT_TRUE(composeLitPhoto(QImage(), info).isNull());
}

TEST(ShareImage, APhotoLargerThanTheLargestTextureComesBackScaledDown)
{
    auto& pipeline = gpu::Pipeline::shared();
    const int old = pipeline.maxTextureSide();
    pipeline.setMaxTextureSide(128);
    ImageInfo info;
    const QImage out = composeLitPhoto(solid(300, Qt::darkGray), info);
    pipeline.setMaxTextureSide(old);
    EXPECT_EQ(out.size(), QSize(128, 128));
}

} // namespace

// --- Captions over the picture -------------------------------------------------------

namespace {

QImage solidImage(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

ExportCaption whiteCaption(QPointF centre, QSizeF label, qreal alpha = 1.0, float rotate = 0)
{
    ExportCaption c;
    c.center = centre;
    c.labelSize = label;
    c.alpha = alpha;
    c.rotate = rotate;
    // The lambda holds its own copy of the label size, because it runs after this function has
    // returned.
    c.render = [label] { return solidImage(label.toSize(), Qt::white); };
    return c;
}

} // namespace

TEST(ShareImageCaptions, TheWorkedExamplePlacesAndTurnsTheLabel)
{
    // A 960-pixel photo under a 320-point preview: ratio 3.
    ExportCaption c;
    c.center = QPointF(160, 100);
    c.translation = QPointF(20, 30);
    c.labelSize = QSizeF(200, 60);
    c.shadowYOffset = 2;
    c.rotate = 0.3f;
    // Across: (160 + 20) × 3 = 540 is the centre, and half of 200 × 3 to its left gives 240. Down:
    // (100 + 30) × 3 = 390, less half of 180 gives 300, and the shadow offset of 2 × 3 moves the
    // target to 306. The turn still pivots on 390, not on the shifted middle.
    const CaptionPlacement p = placeCaption(c, 3.0);
    EXPECT_EQ(p.target, QRectF(240, 306, 600, 180));
    // The turn leaves the visible centre in place and turns clockwise on screen.
    const QPointF centre(540, 390);
    const QPointF mapped = p.turn.map(centre);
    EXPECT_NEAR(mapped.x(), centre.x(), 1e-3);
    EXPECT_NEAR(mapped.y(), centre.y(), 1e-3);
    // For 0.3 radians the point 100 to the right moves to about 95.5 across and 29.6 down from the
    // centre.
    const QPointF right = p.turn.map(centre + QPointF(100, 0));
    EXPECT_NEAR(right.x() - centre.x(), 100 * std::cos(0.3), 1e-3);
    EXPECT_NEAR(right.y() - centre.y(), 100 * std::sin(0.3), 1e-3); // y grows downwards
}

TEST(ShareImageCaptions, CaptionsAreDrawnAtTheirOpacityAndPlaceOnThePicture)
{
    // A tablet preview (668 points) over a photo twice its width: ratio 2. A
    // caption at the preview's centre lands at the picture's centre.
    const QImage black = solidImage(QSize(1336, 1336), Qt::black);
    const QImage plain = drawCaptions(black, 668, {});
    EXPECT_EQ(plain, black); // no captions: the picture as it was

    const QImage drawn = drawCaptions(black, 668, {whiteCaption(QPointF(334, 334), QSizeF(20, 10), 0.5)});
    const QColor centre = drawn.pixelColor(668, 668);
    EXPECT_NEAR(centre.red(), 128, 2); // white at half opacity over black
    EXPECT_EQ(drawn.pixelColor(668 + 25, 668), QColor(Qt::black)); // 2 × 10 points to the side: outside
    EXPECT_NEAR(drawn.pixelColor(668 + 18, 668 + 8).red(), 128, 2); // inside the 40 × 20 pixel label

    // A quarter turn makes the wide label tall.
    const QImage turned =
        drawCaptions(black, 668, {whiteCaption(QPointF(334, 334), QSizeF(20, 10), 1.0, float(M_PI / 2))});
    // The turned label is 20 pixels wide and 40 tall, so 18 pixels below the centre is inside it
    // and 18 to the side is outside.
    EXPECT_EQ(turned.pixelColor(668, 668 + 18), QColor(Qt::white));
    EXPECT_EQ(turned.pixelColor(668 + 18, 668), QColor(Qt::black));

    // A caption that renders nothing is skipped; the others are drawn.
    ExportCaption empty = whiteCaption(QPointF(100, 100), QSizeF(20, 10));
    empty.render = [] { return QImage(); };
    // The empty caption comes first, so stopping at it instead of going on would lose the second
    // one.
    const QImage some = drawCaptions(black, 668, {empty, whiteCaption(QPointF(334, 334), QSizeF(20, 10))});
    EXPECT_EQ(some.pixelColor(200, 200), QColor(Qt::black));
    EXPECT_EQ(some.pixelColor(668, 668), QColor(Qt::white));
}

TEST(ShareImageCaptions, AMissingOriginalGivesTheReasonAndNoPicture)
{
    ImageInfo info;
    // The result of the removal is ignored, since the file may already be absent.
    QFile::remove(ImageInfo::cacheFilePath());
    const ShareImageResult result = getShareImage(info, 320, {whiteCaption(QPointF(160, 160), QSizeF(20, 10))});
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, QStringLiteral("The original photo is no longer available. Please take or pick it again."));
}
