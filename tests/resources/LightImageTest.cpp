// The light images: true black where there is no light, real light elsewhere, all
// different; their thumbnails and the filter thumbnails show what they stand for.
#include "tests/resources/ResourceTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace restest;

namespace {

int maxChannel(const uchar* p) { return std::max({p[0], p[1], p[2]}); }

// Fraction of pixels whose every channel is at most `level`.
double fractionAtMost(const QImage& image, int level)
{
    long count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            count += maxChannel(row + 3 * x) <= level;
    }
    return double(count) / (double(image.width()) * image.height());
}

// The brightest channel value inside a square block.
int blockMax(const QImage& image, int x0, int y0, int side)
{
    int m = 0;
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x)
            m = std::max(m, maxChannel(image.constScanLine(y) + 3 * x));
    return m;
}

} // namespace

// The screen blend leaves the photo untouched only where the light is black, so a good
// part of every light must decode to (nearly) 0 — JPEG noise included — and at least
// one corner must be black all over.
TEST(LightImages, EveryLightIsTrulyBlackWhereItHasNoLight)
{
    for (int n = 1; n <= 50; ++n) {
        SCOPED_TRACE(lightName(n).toStdString());
        const QImage light = decodeRgb(lightName(n));
        ASSERT_FALSE(light.isNull());
        EXPECT_GE(fractionAtMost(light, 2), 0.2);
        const int s = light.width(), b = 96;
        const int darkestCorner = std::min({blockMax(light, 0, 0, b), blockMax(light, s - b, 0, b),
                                            blockMax(light, 0, s - b, b), blockMax(light, s - b, s - b, b)});
        EXPECT_LE(darkestCorner, 2);
    }
}

TEST(LightImages, EveryLightHasBrightLight)
{
    for (int n = 1; n <= 50; ++n) {
        const QImage light = decodeRgb(lightName(n));
        ASSERT_FALSE(light.isNull());
        EXPECT_GE(blockMax(light, 0, 0, light.width()), 200) << n;
        EXPECT_LE(fractionAtMost(light, 2), 0.97) << n; // more than a speck
    }
}

TEST(LightImages, ThumbnailsAreFaithfulDownscales)
{
    for (int n = 1; n <= 50; ++n) {
        const QImage light = decodeRgb(lightName(n));
        const QImage thumb = decodeRgb(lightThumbName(n));
        ASSERT_EQ(thumb.size(), QSize(144, 144));
        const QImage reference =
            light.scaled(144, 144, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
        EXPECT_LT(meanAbsDifference(thumb, reference), 2.5) << n;
    }
}

TEST(LightImages, NoTwoLightsAreNearDuplicates)
{
    std::vector<QImage> thumbs;
    for (int n = 1; n <= 50; ++n)
        thumbs.push_back(decodeRgb(lightThumbName(n)));
    for (int a = 0; a < 50; ++a)
        for (int b = a + 1; b < 50; ++b)
            EXPECT_GT(meanAbsDifference(thumbs[a], thumbs[b]), 8.0) << "lights " << a + 1 << " and " << b + 1;
}

// Filter 0's thumbnail is the sample picture itself, and each filter thumbnail is
// that picture through its own table: closer to it than to any other table's result.
TEST(FilterThumbnails, EachShowsTheSamplePictureThroughItsOwnTable)
{
    const QImage sample = decodeRgb("Sample.jpg");
    ASSERT_FALSE(sample.isNull());
    // Small JPEGs of a detailed picture: chroma subsampling alone costs about 3 levels.
    const QImage original = decodeRgb(filterThumbName(0));
    const QImage reference =
        sample.scaled(144, 144, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
    EXPECT_LT(meanAbsDifference(original, reference), 6.0);

    std::vector<QImage> expected;
    for (int f = 0; f <= 20; ++f) {
        const QImage table = decodeRgb(tableName(f));
        QImage out(original.size(), QImage::Format_RGB888);
        // Nearest-entry lookup is enough to tell the looks apart.
        for (int y = 0; y < original.height(); ++y)
            for (int x = 0; x < original.width(); ++x) {
                const uchar* p = original.constScanLine(y) + 3 * x;
                const int r = (p[0] * 63 + 127) / 255, g = (p[1] * 63 + 127) / 255, t = (p[2] * 63 + 127) / 255;
                const uchar* e = table.constScanLine((t / 8) * 64 + g) + ((t % 8) * 64 + r) * 3;
                std::copy(e, e + 3, out.scanLine(y) + 3 * x);
            }
        expected.push_back(out);
    }
    for (int f = 0; f <= 20; ++f) {
        const QImage thumb = decodeRgb(filterThumbName(f));
        ASSERT_EQ(thumb.size(), QSize(144, 144));
        int closest = -1;
        double best = 1e9;
        for (int g = 0; g <= 20; ++g) {
            const double d = meanAbsDifference(thumb, expected[g]);
            if (d < best) {
                best = d;
                closest = g;
            }
        }
        EXPECT_EQ(closest, f);
        EXPECT_LT(best, 6.0) << f;
    }
}
