// Stages and sources end to end through the processing queue: sizes, crop regions,
// the light-over-photo chain, fusion, read-back and connections.
#include "platform/gpu/Pipeline.h"
#include "platform/gpu/Sources.h"
#include "platform/gpu/Stages.h"
#include "tests/common/TestSupport.h"
#include "tests/gpu/GpuTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using gputest::pixelWord;
using gputest::solid;
using testsupport::maxChannelDifference;

std::shared_ptr<gpu::ShaderStage> hueStage(float hue = 1.0f, float opacity = 1.0f)
{
    auto s = std::make_shared<gpu::ShaderStage>(gpu::programs::hueRotation());
    s->setFloat("hueAdjust", hue);
    s->setFloat("opacity", opacity);
    return s;
}

// The three stages of a picture: light -> hue -> blend input 0, photo -> lookup
// (table at input 1) -> blend input 1.
struct LitPhoto {
    std::shared_ptr<gpu::StillImageSource> light, photo, table;
    std::shared_ptr<gpu::ShaderStage> hue;
    std::shared_ptr<gpu::LookupStage> lookup = std::make_shared<gpu::LookupStage>();
    std::shared_ptr<gpu::ScreenBlendStage> blend = std::make_shared<gpu::ScreenBlendStage>();

    LitPhoto(QImage lightImage, QImage photoImage, float hueAdjust, float opacity,
             QImage tableImage = gputest::identityTable())
        : light(gpu::StillImageSource::create(std::move(lightImage))),
          photo(gpu::StillImageSource::create(std::move(photoImage))),
          table(gpu::StillImageSource::create(std::move(tableImage))), hue(hueStage(hueAdjust, opacity))
    {
        light->addTarget(hue);
        photo->addTarget(lookup);
        table->addTarget(lookup, 1);
        hue->addTarget(blend);
        lookup->addTarget(blend);
    }

    QImage render()
    {
        table->processImage();
        light->processImage();
        photo->processImage();
        return blend->readBack();
    }
};

TEST(Stages, LightOverPhoto)
{
    const QImage photo = testsupport::gradientImage(64, 64);

    // No light at all: the photo through the identity table, opaque.
    QImage out = LitPhoto(testsupport::gradientImage(64, 64), photo, 1.4f, 0.0f).render();
    ASSERT_EQ(out.format(), QImage::Format_RGBA8888);
    EXPECT_LE(maxChannelDifference(out, photo), 1);

    // White light at full opacity: white.
    out = LitPhoto(solid(64, 64, qRgba(255, 255, 255, 255)), photo, 1.0f, 1.0f).render();
    EXPECT_EQ(maxChannelDifference(out, solid(64, 64, qRgba(255, 255, 255, 255))), 0);

    // Black light: the photo.
    out = LitPhoto(solid(64, 64, qRgba(0, 0, 0, 255)), photo, 1.0f, 1.0f).render();
    EXPECT_LE(maxChannelDifference(out, photo), 1);

    // Red light turned half-way over black: (0, 2/3, 2/3).
    out = LitPhoto(solid(64, 64, qRgba(255, 0, 0, 255)), solid(64, 64, qRgba(0, 0, 0, 255)), 2.0f, 1.0f).render();
    EXPECT_EQ(pixelWord(out, 10, 10), 0xFFAAAA00u);
}

TEST(Stages, UnchangedInputsAndSettingsGiveTheLastOutputAgain)
{
    // Edit mode's hue steps resubmit the photo and its table unchanged: the lookup's
    // output is the one it gave before, while the hue, whose setting changed,
    // renders anew.
    const QImage photo = testsupport::gradientImage(48, 48);
    LitPhoto chain(testsupport::gradientImage(48, 48), photo, 1.0f, 0.5f, gputest::randomImage(512, 512, 5));
    const QImage first = chain.render();
    const gpu::Frame looked = chain.lookup->currentFrame();
    const gpu::Frame turned = chain.hue->currentFrame();
    chain.hue->setFloat("hueAdjust", 1.6f);
    const QImage second = chain.render();
    EXPECT_EQ(chain.lookup->currentFrame().node(), looked.node()) << "same photo, same table";
    EXPECT_NE(chain.hue->currentFrame().node(), turned.node()) << "a setting changed";
    EXPECT_EQ(chain.lookup->renderCount(), 2) << "it still counts as a render";
    EXPECT_EQ(chain.blend->renderCount(), 2);
    EXPECT_GT(maxChannelDifference(first, second), 0) << "the new hue is shown";
    // Nothing changed at all: every stage hands on what it gave, and the blend
    // still delivers its frame.
    const gpu::Frame blended = chain.blend->currentFrame();
    EXPECT_EQ(maxChannelDifference(chain.render(), second), 0);
    EXPECT_EQ(chain.blend->currentFrame().node(), blended.node());
    EXPECT_EQ(chain.blend->renderCount(), 3);
    // Computed again from scratch, the picture is the same.
    LitPhoto fresh(testsupport::gradientImage(48, 48), photo, 1.6f, 0.5f, gputest::randomImage(512, 512, 5));
    EXPECT_EQ(maxChannelDifference(second, fresh.render()), 0);

    // Another table (a new source, as a filter change makes) is looked up again.
    auto identity = gpu::StillImageSource::create(gputest::identityTable());
    chain.table->removeTarget(chain.lookup);
    identity->addTarget(chain.lookup, 1);
    identity->processImage();
    chain.light->processImage();
    chain.photo->processImage();
    const QImage third = chain.blend->readBack();
    EXPECT_NE(chain.lookup->currentFrame().node(), looked.node());
    EXPECT_GT(maxChannelDifference(third, second), 0);
}

TEST(Stages, BlendTakesTheLightPathsSize)
{
    // A 640 x 640 light over a 480 x 480 crop of a 480 x 640 camera frame.
    auto camera = gpu::StillImageSource::create(testsupport::gradientImage(480, 640));
    auto crop = std::make_shared<gpu::CropStage>(QRectF(0, 0.125, 1.0, 0.75));
    LitPhoto chain(solid(640, 640, qRgba(0, 0, 0, 255)), QImage(), 1.0f, 1.0f);
    camera->addTarget(crop);
    crop->addTarget(chain.lookup, 0);
    chain.table->processImage();
    chain.light->processImage();
    camera->processImage();
    const QImage out = chain.blend->readBack();
    EXPECT_EQ(out.size(), QSize(640, 640));
    // The photo path is stretched over the whole output: its right edge is the crop's.
    EXPECT_GE(gputest::channelOf(pixelWord(out, 639, 320), 0), 254);
    EXPECT_LE(gputest::channelOf(pixelWord(out, 0, 320), 0), 1);
}

TEST(Stages, FusedChainEqualsStageByStageAndKeepsNoIntermediateFrames)
{
    const QImage light = gputest::randomImage(301, 211, 11), photo = gputest::randomImage(301, 211, 12);
    const QImage table = gputest::randomImage(512, 512, 13);

    LitPhoto fused(light, photo, 0.63f, 0.7f, table);
    const QImage oneGo = fused.render();
    // Only the blend's output exists as a picture: hue and lookup ran inside its pass.
    EXPECT_FALSE(fused.hue->currentFrame().isMaterialised());
    EXPECT_FALSE(fused.lookup->currentFrame().isMaterialised());

    // The same stages one at a time, each result read back and fed on as a picture.
    LitPhoto stepwise(light, photo, 0.63f, 0.7f, table);
    stepwise.table->processImage();
    stepwise.light->processImage();
    stepwise.photo->processImage();
    const QImage hued = stepwise.hue->readBack();
    const QImage looked = stepwise.lookup->readBack();
    auto hueSource = gpu::StillImageSource::create(hued), lookSource = gpu::StillImageSource::create(looked);
    auto blend = std::make_shared<gpu::ScreenBlendStage>();
    hueSource->addTarget(blend);
    lookSource->addTarget(blend);
    hueSource->processImage();
    lookSource->processImage();
    EXPECT_EQ(maxChannelDifference(blend->readBack(), oneGo), 0);
}

TEST(Stages, CropRegions)
{
    // Phone: portrait 3:4 frames, the middle square.
    const QImage portrait = testsupport::gradientImage(480, 640);
    auto phoneSource = gpu::StillImageSource::create(portrait);
    auto phone = std::make_shared<gpu::CropStage>(QRectF(0, 0.125, 1.0, 0.75));
    phoneSource->addTarget(phone);
    phoneSource->processImage();
    const QImage middle = phone->readBack();
    ASSERT_EQ(middle.size(), QSize(480, 480));
    EXPECT_EQ(maxChannelDifference(middle, portrait.copy(0, 80, 480, 480)), 0);

    // Tablet: landscape 4:3 frames, the top-left square (side 417.5 rounds to 418).
    QImage landscape = solid(640, 480, qRgba(0, 255, 0, 255));
    for (int y = 0; y < 417; ++y)
        for (int x = 0; x < 417; ++x)
            landscape.setPixel(x, y, qRgba(255, 0, 0, 255));
    auto tabletSource = gpu::StillImageSource::create(landscape);
    auto tablet = std::make_shared<gpu::CropStage>(QRectF(0, 0, 0.65234375, 0.8697917));
    tabletSource->addTarget(tablet);
    tabletSource->processImage();
    const QImage corner = tablet->readBack();
    ASSERT_EQ(corner.size(), QSize(418, 418));
    for (const QPoint p : {QPoint(0, 0), QPoint(415, 0), QPoint(0, 415), QPoint(415, 415), QPoint(200, 200)})
        EXPECT_EQ(pixelWord(corner, p.x(), p.y()), 0xFF0000FFu) << p.x() << "," << p.y();

    // Values outside 0..1 are clamped, and the region to the frame.
    auto clamped = std::make_shared<gpu::CropStage>(QRectF(-0.5, 0.5, 3.0, 0.75));
    EXPECT_EQ(clamped->region(), QRectF(0, 0.5, 1.0, 0.5));
}

TEST(Stages, StillSourcesKeepTheirPixelsAndShrinkToTheTextureLimit)
{
    const QImage rgba = gputest::randomImage(300, 150, 21);
    auto kept = gpu::StillImageSource::create(rgba);
    EXPECT_EQ(kept->image().constBits(), rgba.constBits()) << "an RGBA8888 image is not copied";

    auto& pipeline = gpu::Pipeline::shared();
    const int old = pipeline.maxTextureSide();
    pipeline.setMaxTextureSide(100);
    const QSize wide = gpu::StillImageSource::create(rgba)->outputSize();
    const QSize tall = gpu::StillImageSource::create(gputest::randomImage(90, 301, 22))->outputSize();
    const QSize small = gpu::StillImageSource::create(gputest::randomImage(100, 40, 23))->outputSize();
    pipeline.setMaxTextureSide(old);
    EXPECT_EQ(wide, QSize(100, 50));
    EXPECT_EQ(tall, QSize(30, 100));
    EXPECT_EQ(small, QSize(100, 40));

    // Other formats are converted; an image without alpha reads as opaque.
    QImage rgb32(8, 8, QImage::Format_RGB32);
    rgb32.fill(QColor(10, 20, 30));
    auto converted = gpu::StillImageSource::create(rgb32);
    auto pass = std::make_shared<gpu::PassThroughStage>();
    converted->addTarget(pass);
    converted->processImage();
    EXPECT_EQ(pixelWord(pass->readBack(), 3, 3), 0xFF1E140Au);
}

TEST(Stages, ReadBackWaitsForTheQueueAndIsUpright)
{
    auto pass = std::make_shared<gpu::PassThroughStage>();
    EXPECT_TRUE(pass->readBack().isNull()) << "a stage that never rendered gives nothing";

    const QImage picture = testsupport::gradientImage(40, 30);
    auto source = gpu::StillImageSource::create(picture);
    source->addTarget(pass);
    gputest::QueueGate gate;
    source->processImage();
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.release();
    });
    const QImage out = pass->readBack(); // must wait for the gated render
    opener.join();
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(maxChannelDifference(out, picture), 0) << "same orientation, same pixels";
}

TEST(Stages, ShaderParametersApplyToTheNextRenderOnly)
{
    auto source = gpu::StillImageSource::create(solid(4, 4, qRgba(255, 255, 255, 255)));
    auto hue = hueStage();
    source->addTarget(hue);
    source->processImage();
    gputest::settle();
    EXPECT_EQ(hue->renderCount(), 1);

    hue->setFloat("opacity", 0.0f);
    gputest::settle();
    EXPECT_EQ(hue->renderCount(), 1) << "setting a parameter renders nothing";
    EXPECT_EQ(pixelWord(hue->readBack(), 0, 0), 0xFFFFFFFFu) << "the last render keeps its parameters";

    source->processImage();
    EXPECT_EQ(pixelWord(hue->readBack(), 0, 0), 0u);
    EXPECT_FLOAT_EQ(hue->floatValue("opacity"), 0.0f);
    EXPECT_FLOAT_EQ(hue->floatValue("hueAdjust"), 1.0f);
    EXPECT_FLOAT_EQ(hue->floatValue("noSuchParameter"), 0.0f);
}

TEST(Connections, InputIndicesFollowConnectionOrder)
{
    auto a = gpu::StillImageSource::create(QImage()), b = gpu::StillImageSource::create(QImage());
    auto c = gpu::StillImageSource::create(QImage());
    auto blend = std::make_shared<gpu::ScreenBlendStage>();
    EXPECT_EQ(a->addTarget(blend), 0);
    EXPECT_EQ(b->addTarget(blend), 1);
    EXPECT_EQ(c->addTarget(blend), -1) << "a two-input stage takes no third output";
    EXPECT_EQ(a->addTarget(blend), 0) << "connecting again keeps the index";
    a->removeTarget(blend);
    EXPECT_TRUE(a->targets().empty());
    EXPECT_EQ(c->addTarget(blend), 0) << "a freed input is taken again";

    auto single = std::make_shared<gpu::PassThroughStage>();
    EXPECT_EQ(a->addTarget(single), 0);
    EXPECT_EQ(b->addTarget(single), 0) << "a single input can have several outputs";
    EXPECT_EQ(a->addTarget(single, 3), -1);
}

TEST(Connections, GroupsForwardToTheirStages)
{
    // A group around one lookup stage whose table is fed directly at input 1.
    auto group = std::make_shared<gpu::StageGroup>();
    auto lookup = std::make_shared<gpu::LookupStage>();
    group->addStage(lookup);
    group->setInitialStages({lookup});
    group->setTerminalStage(lookup);
    auto table = gpu::StillImageSource::create(gputest::identityTable());
    table->addTarget(lookup, 1);

    auto first = gpu::StillImageSource::create(solid(8, 8, qRgba(255, 0, 0, 255)));
    auto second = gpu::StillImageSource::create(solid(8, 8, qRgba(0, 0, 255, 77)));
    EXPECT_EQ(first->addTarget(group), 0);
    EXPECT_EQ(second->addTarget(group), 0) << "the table's input is not one of the group's";

    auto after = std::make_shared<gputest::RecordingTarget>();
    group->addTarget(after);
    table->processImage();
    second->processImage();
    gputest::settle();
    EXPECT_EQ(after->frames(), 1) << "the group's targets get the terminal stage's frames";
    const QImage out = group->readBack();
    EXPECT_EQ(pixelWord(out, 0, 0), 0x4DFF0000u);

    // Another terminal stage: the group's targets follow it.
    auto pass = std::make_shared<gpu::PassThroughStage>();
    lookup->addTarget(pass);
    group->addStage(pass);
    group->setTerminalStage(pass);
    table->processImage();
    first->processImage();
    gputest::settle();
    EXPECT_EQ(after->frames(), 2);
    EXPECT_EQ(pixelWord(group->readBack(), 0, 0), 0xFF0000FFu);
}

} // namespace
