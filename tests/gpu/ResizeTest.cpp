// Stretching images: against the scalar reference, exact cases, and how it relates
// to Qt's smooth scaling.
#include "platform/gpu/Kernels.h"
#include "platform/gpu/Resize.h"
#include "platform/gpu/Sources.h"
#include "platform/gpu/Stages.h"
#include "tests/common/TestSupport.h"
#include "tests/gpu/GpuTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::maxChannelDifference;

QImage referenceStretch(const QImage& src, QSize size)
{
    QImage out(size, src.format());
    gpu::kernels::sampleRowsReference(reinterpret_cast<const std::uint32_t*>(src.constBits()), src.width(),
                                      src.height(), int(src.bytesPerLine() / 4), 0,
                                      gpu::kernels::stretchMap(src.width(), src.height(), size.width(), size.height()),
                                      0, size.height(), reinterpret_cast<std::uint32_t*>(out.bits()),
                                      int(out.bytesPerLine() / 4), size.width());
    return out;
}

TEST(Resize, MatchesTheReferenceWithinOneLevel)
{
    const QImage src = gputest::randomImage(123, 77, 31);
    for (const QSize size : {QSize(400, 250), QSize(50, 30), QSize(123, 200), QSize(1, 1), QSize(999, 3)}) {
        const QImage out = gpu::resizeBilinear(src, size);
        ASSERT_EQ(out.size(), size);
        EXPECT_EQ(out.format(), QImage::Format_RGBA8888);
        EXPECT_LE(maxChannelDifference(out, referenceStretch(src, size)), 1) << size.width() << "x" << size.height();
    }
}

TEST(Resize, ExactCases)
{
    const QImage src = gputest::randomImage(64, 48, 32);
    EXPECT_EQ(maxChannelDifference(gpu::resizeBilinear(src, src.size()), src), 0) << "same size is a copy";

    // Doubling: every output pixel lies a quarter texel from a source texel.
    QImage flat = gputest::solid(10, 10, qRgba(77, 1, 254, 9));
    EXPECT_EQ(maxChannelDifference(gpu::resizeBilinear(flat, QSize(37, 23)), gputest::solid(37, 23, qRgba(77, 1, 254, 9))), 0);

    // A two-pixel ramp stretched to four: edges clamp, the middle interpolates.
    QImage ramp(2, 1, QImage::Format_RGBA8888);
    ramp.setPixel(0, 0, qRgba(0, 0, 0, 255));
    ramp.setPixel(1, 0, qRgba(200, 200, 200, 255));
    const QImage wide = gpu::resizeBilinear(ramp, QSize(4, 1));
    const int expected[] = {0, 50, 150, 200};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(qRed(wide.pixel(x, 0)), expected[x]) << x;

    // Formats: RGBX stays RGBX, others arrive in a pipeline format.
    QImage rgbx = gputest::solid(8, 8, qRgba(1, 2, 3, 255), QImage::Format_RGBX8888);
    EXPECT_EQ(gpu::resizeBilinear(rgbx, QSize(3, 3)).format(), QImage::Format_RGBX8888);
    EXPECT_TRUE(gpu::resizeBilinear(QImage(), QSize(3, 3)).isNull());
    EXPECT_TRUE(gpu::resizeBilinear(rgbx, QSize(0, 3)).isNull());
}

TEST(Resize, EnlargingAgreesWithQtsSmoothScaling)
{
    // Both sample pixel centres bilinearly when enlarging; Qt works in 8-bit fixed
    // point, which moves some values by a level or two.
    const QImage src = testsupport::gradientImage(256, 256);
    const QImage ours = gpu::resizeBilinear(src, QSize(700, 700));
    const QImage qt = src.scaled(700, 700, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGBA8888);
    EXPECT_LE(maxChannelDifference(ours, qt), 3);
}

} // namespace

namespace {

TEST(ResizeStage, StretchesAsResizeBilinearDoesAndPassesEqualSizesThrough)
{
    const QImage src = gputest::randomImage(90, 90, 7);
    for (const QSize size : {QSize(300, 300), QSize(40, 40), QSize(90, 90)}) {
        auto source = gpu::StillImageSource::create(src);
        auto stretch = std::make_shared<gpu::ResizeStage>(size);
        auto pass = std::make_shared<gpu::PassThroughStage>();
        source->addTarget(stretch);
        stretch->addTarget(pass);
        source->processImage();
        const QImage out = pass->readBack();
        ASSERT_EQ(out.size(), size);
        EXPECT_EQ(maxChannelDifference(out, gpu::resizeBilinear(src, size)), 0) << size.width();
    }
}

} // namespace
