#include "edit/ImageFilter.h"
#include "edit/ResourceImage.h"
#include "edit/ShareImage.h"
#include "platform/gpu/Pipeline.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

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
    info.setOpacity(0.0f);
    info.setLight(7);
    const QImage photo = testsupport::gradientImage(256, 256);
    const QImage out = composeLitPhoto(photo, info);
    ASSERT_EQ(out.size(), photo.size());
    // Filter 0 is the identity table: only 8-bit rounding may differ.
    EXPECT_LE(maxChannelDifference(out, photo), 1);

    info.setFilter(13);
    const QImage sepia = composeLitPhoto(photo, info);
    EXPECT_GT(maxChannelDifference(sepia, photo), 20) << "a real filter changes the photo";
}

TEST(ShareImage, OverBlackTheResultIsTheLightAtThePhotosSize)
{
    ImageInfo info;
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
