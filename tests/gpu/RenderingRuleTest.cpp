// When stages render: the two-input rule with still and live frames, the preview
// chain's refresh sequences, dropped submits, the camera's newest-frame rule and
// the preview sink's hand-over to the main thread.
#include "platform/gpu/Pipeline.h"
#include "platform/gpu/Sources.h"
#include "platform/gpu/Stages.h"
#include "tests/common/TestSupport.h"
#include "tests/gpu/GpuTestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using gputest::channelOf;
using gputest::pixelWord;
using gputest::settle;
using gputest::solid;

// Screen blending with black returns the other input unchanged, 1 - (1 - x)(1 - 0) = x, so a black
// photo or camera frame lets a test read the light side alone, and a black light the photo side.
constexpr QRgb kBlack = qRgba(0, 0, 0, 255);

TEST(RenderingRule, TwoInputStagesWaitForBothInputsUnlessAFrameIsLive)
{
    auto a = gpu::StillImageSource::create(solid(4, 4, kBlack));
    auto b = gpu::StillImageSource::create(solid(4, 4, kBlack));
    auto blend = std::make_shared<gpu::ScreenBlendStage>();
    auto out = std::make_shared<gputest::RecordingTarget>();
    a->addTarget(blend);
    b->addTarget(blend);
    blend->addTarget(out);

    // Steps run in order on one blend, so each count builds on the state the earlier steps left.
    // framesAfter is the running total, not the frames added by that step.
    struct Step {
        const char* what;
        gpu::StillImageSource* submit;
        int framesAfter;
    };
    // Submitting input 0 again neither renders nor counts as the missing input: the total stays at
    // 1 until input 1 arrives. A render uses up both arrivals, which is why input 1 alone,
    // straight after the second frame, leaves the total at 2.
    const Step steps[] = {
        {"input 0 alone", a.get(), 0},
        {"then input 1", b.get(), 1},
        {"input 0 again", a.get(), 1},
        {"and once more", a.get(), 1},
        {"input 1 completes the pair", b.get(), 2},
        {"input 1 first this time", b.get(), 2},
        {"then input 0", a.get(), 3},
    };
    for (const Step& s : steps) {
        s.submit->processImage();
        settle();
        EXPECT_EQ(out->frames(), s.framesAfter) << s.what;
    }
    // Two still inputs give a still output. The live flag checked below must therefore come from
    // the camera frame.
    EXPECT_FALSE(out->last().isLive());

    // A live frame renders at once with the other input's last frame.
    auto camera = std::make_shared<gpu::ManualCameraSource>();
    // The camera takes over input 0 from a, while input 1 keeps the last frame b delivered. b is
    // not submitted again, so each of the three frames below depends on that kept frame.
    a->removeTarget(blend);
    camera->addTarget(blend, 0);
    camera->start();
    for (int i = 1; i <= 3; ++i) {
        camera->pushFrame(solid(4, 4, kBlack));
        settle();
        EXPECT_EQ(out->frames(), 3 + i) << "live frame " << i;
        EXPECT_TRUE(out->last().isLive());
    }

    // ... but not when the other input has never delivered.
    auto lonely = std::make_shared<gpu::ScreenBlendStage>();
    auto lonelyOut = std::make_shared<gputest::RecordingTarget>();
    camera->addTarget(lonely, 0);
    lonely->addTarget(lonelyOut);
    camera->pushFrame(solid(4, 4, kBlack));
    settle();
    EXPECT_EQ(lonelyOut->frames(), 0);
}

// The main screen's preview chain: camera -> crop -> photo filter (a group holding a
// lookup stage with its table source at input 1) -> blend input 1; light -> hue ->
// blend input 0; blend -> preview.
struct PreviewChain {
    std::shared_ptr<gpu::ManualCameraSource> camera = std::make_shared<gpu::ManualCameraSource>();
    // The crop keeps the full width and the middle three quarters of the height. A 48x64 camera
    // frame loses 8 rows at the top and 8 at the bottom and becomes 48x48, the size of the light
    // picture.
    std::shared_ptr<gpu::CropStage> crop = std::make_shared<gpu::CropStage>(QRectF(0, 0.125, 1.0, 0.75));
    std::shared_ptr<gpu::StageGroup> photoFilter = std::make_shared<gpu::StageGroup>();
    std::shared_ptr<gpu::LookupStage> lookup = std::make_shared<gpu::LookupStage>();
    std::shared_ptr<gpu::StillImageSource> table;
    std::shared_ptr<gpu::ShaderStage> hue = std::make_shared<gpu::ShaderStage>(gpu::programs::hueRotation());
    std::shared_ptr<gpu::StillImageSource> lightPicture;
    std::shared_ptr<gpu::StillImageSource> photoPicture;
    std::shared_ptr<gpu::ScreenBlendStage> blend = std::make_shared<gpu::ScreenBlendStage>();
    std::shared_ptr<gputest::CountingSink> preview = std::make_shared<gputest::CountingSink>();

    // Connection order matters: addTarget without an index hands out the blend's inputs in turn,
    // so hue must be attached before photoFilter for the light to land on input 0. The constructor
    // ends with the light and table delivered but no photo or camera frame, so nothing has been
    // shown yet.
    PreviewChain()
    {
        photoFilter->addStage(lookup);
        photoFilter->setInitialStages({lookup});
        photoFilter->setTerminalStage(lookup);
        changeFilter(gputest::identityTable());
        crop->addTarget(photoFilter);
        setLight(solid(48, 48, qRgba(100, 100, 100, 255)));
        hue->addTarget(blend);
        photoFilter->addTarget(blend);
        blend->addTarget(preview);
        camera->addTarget(crop);
        camera->start();
        lightPicture->processImage();
        settle();
    }

    void changeFilter(QImage tableImage)
    {
        // The table is still null on the first call, from the constructor. Later the old table is
        // detached first, so that only the new one feeds input 1 of the lookup.
        if (table)
            table->removeAllTargets();
        table = gpu::StillImageSource::create(std::move(tableImage));
        table->addTarget(lookup, 1);
        table->processImage();
    }
    // Resubmits the table, not the photo. In edit mode this is the second input the lookup waits
    // for, so it comes after the photo in the refresh sequences.
    void processImage() { table->processImage(); }
    // Only builds and connects the new picture. Callers must submit lightPicture themselves before
    // its light can show.
    void setLight(QImage light)
    {
        lightPicture = gpu::StillImageSource::create(std::move(light));
        lightPicture->addTarget(hue);
    }
    // Swaps the live camera for a still photo at the filter. The crop stays attached to the filter
    // but gets no more frames. With no live frame left, both the lookup and the blend need a full
    // pair, so photo, light and table are all submitted. The call does not wait; callers settle
    // before checking.
    void turnToEditMode(QImage photo)
    {
        camera->pause();
        camera->removeTarget(crop);
        camera->stop();
        photoPicture = gpu::StillImageSource::create(std::move(photo));
        photoPicture->addTarget(photoFilter);
        photoPicture->processImage();
        lightPicture->processImage();
        processImage();
    }
    // What the preview shows at its centre.
    std::uint32_t shown() const
    {
        // Returns 0 while nothing has been presented. Converting to RGBA8888 puts red in the
        // lowest byte of the word, so the colour (9, 99, 199) reads as 0xFFC76309.
        return preview->last.isNull() ? 0 : pixelWord(preview->last.convertToFormat(QImage::Format_RGBA8888), 24, 24);
    }
};

TEST(RenderingRule, CaptureModeShowsEachCameraFrameWithTheCurrentLight)
{
    PreviewChain chain;
    EXPECT_EQ(chain.preview->presented, 0) << "the light alone shows nothing";

    for (int i = 1; i <= 3; ++i) {
        chain.camera->pushFrame(solid(48, 64, kBlack));
        settle();
        EXPECT_EQ(chain.blend->renderCount(), i);
        EXPECT_EQ(chain.preview->presented, i);
    }
    // The camera frame is black, so the result is the light itself: 100 is 0x64.
    EXPECT_EQ(chain.shown(), 0xFF646464u);
    EXPECT_EQ(chain.preview->last.size(), QSize(48, 48));

    // A light change only needs the light submitted; the next camera frame shows it.
    chain.hue->setFloat("opacity", 0.5f);
    // The light is a still frame, so at the blend it waits for a partner and the count stays at 3.
    // The next live frame picks it up at opacity 0.5: 100 becomes 50, or 0x32.
    chain.lightPicture->processImage();
    settle();
    EXPECT_EQ(chain.preview->presented, 3);
    chain.camera->pushFrame(solid(48, 64, kBlack));
    settle();
    EXPECT_EQ(chain.preview->presented, 4);
    EXPECT_EQ(chain.shown(), 0xFF323232u);
    EXPECT_TRUE(chain.preview->onMainThread);
}

TEST(RenderingRule, EachEditModeRefreshShowsExactlyOneNewFrame)
{
    PreviewChain chain;
    chain.camera->pushFrame(solid(48, 64, kBlack));
    settle();

    int frames = chain.blend->renderCount();
    int presented = chain.preview->presented;
    // Checks one refresh, then moves both baselines forward, so every call measures only the
    // submits since the previous one. A count of +2 would mean an intermediate picture was shown,
    // +0 that the refresh got stuck waiting for an input.
    auto expectOneFrame = [&](const char* after, std::uint32_t expected) {
        settle();
        EXPECT_EQ(chain.blend->renderCount(), frames + 1) << after;
        EXPECT_EQ(chain.preview->presented, presented + 1) << after;
        EXPECT_EQ(chain.shown(), expected) << after;
        frames = chain.blend->renderCount();
        presented = chain.preview->presented;
    };

    // Entering edit mode: photoPicture, lightPicture, then the filter's processImage.
    chain.turnToEditMode(solid(48, 48, qRgba(20, 20, 20, 255)));
    // 1 - (1 - 100/255)(1 - 20/255) at 8 bits.
    expectOneFrame("entering edit mode", 0xFF707070u);

    // Hue or opacity change: lightPicture, photoPicture, processImage.
    chain.hue->setFloat("opacity", 0.0f);
    chain.lightPicture->processImage();
    chain.photoPicture->processImage();
    chain.processImage();
    expectOneFrame("an opacity change", 0xFF141414u);

    // Light rebuilt: the new lightPicture, photoPicture, processImage.
    chain.hue->setFloat("opacity", 1.0f);
    chain.setLight(solid(48, 48, qRgba(255, 255, 255, 255)));
    chain.lightPicture->processImage();
    chain.photoPicture->processImage();
    chain.processImage();
    expectOneFrame("the light rebuilt", 0xFFFFFFFFu);

    // Filter change: the new table (submitted by the change), lightPicture, photoPicture.
    chain.setLight(solid(48, 48, kBlack));
    // Every entry of this table is the same colour, so the photo's own value no longer matters.
    // Over a black light the preview must show exactly (9, 99, 199).
    chain.changeFilter(gputest::flatTileTable([](int) { return qRgba(9, 99, 199, 255); }));
    chain.lightPicture->processImage();
    chain.photoPicture->processImage();
    expectOneFrame("a filter change", 0xFFC76309u);

    EXPECT_TRUE(chain.preview->onMainThread);
}

TEST(RenderingRule, ASubmitWhileTheSourcesRenderIsQueuedIsDropped)
{
    auto source = gpu::StillImageSource::create(solid(4, 4, qRgba(255, 255, 255, 255)));
    auto hue = std::make_shared<gpu::ShaderStage>(gpu::programs::hueRotation());
    source->addTarget(hue);
    {
        // The gate holds the queue for the length of this scope, so all three submits arrive
        // before any render starts. It must be gone before settle() can see the result.
        gputest::QueueGate gate;
        source->processImage();
        hue->setFloat("opacity", 0.25f);
        source->processImage();
        hue->setFloat("opacity", 0.5f);
        source->processImage();
    }
    settle();
    EXPECT_EQ(hue->renderCount(), 1);
    // Opacity is read when the render runs, not when it is submitted. White at 0.5 gives 0x80 in
    // all four channels, alpha included; the state at the second submit, 0.25, would have given
    // about 0x40.
    EXPECT_EQ(pixelWord(hue->readBack(), 0, 0), 0x80808080u) << "the render that runs sees the last state";

    // Once the render has started, a new submit is queued again.
    source->processImage();
    settle();
    EXPECT_EQ(hue->renderCount(), 2);
}

TEST(RenderingRule, DroppedSubmitsStillEndOnTheLastState)
{
    // A hue drag: the light of one change has rendered while that change's photo and
    // table renders still wait; the next change submits all three again. The photo's
    // and table's submits are dropped, and the preview must still show the new light.
    PreviewChain chain;
    chain.turnToEditMode(solid(48, 48, kBlack));
    settle();
    const int before = chain.blend->renderCount();

    chain.lightPicture->processImage();
    // The light's render must be finished here, otherwise its next submit below would be dropped
    // as well and the case would not arise.
    gpu::Pipeline::shared().waitUntilIdle();
    {
        gputest::QueueGate hold;
        chain.photoPicture->processImage();
        chain.processImage();
        // The queue now holds the old change's photo and table, and the new light is queued behind
        // them. If the blend settled on its light as soon as the photo side was complete, the
        // preview would stay at the old 0x64 instead of 0x32.
        chain.hue->setFloat("opacity", 0.5f);
        chain.lightPicture->processImage();
        chain.photoPicture->processImage(); // dropped
        chain.processImage();               // dropped
    }
    settle();
    EXPECT_EQ(chain.blend->renderCount(), before + 1);
    EXPECT_EQ(chain.shown(), 0xFF323232u) << "the preview shows opacity 0.5, not the light before it";
}

TEST(RenderingRule, TheCameraKeepsOnlyItsNewestQueuedFrame)
{
    auto camera = std::make_shared<gpu::ManualCameraSource>();
    auto out = std::make_shared<gputest::RecordingTarget>();
    auto pass = std::make_shared<gpu::PassThroughStage>();
    camera->addTarget(pass);
    pass->addTarget(out);
    camera->start();
    {
        gputest::QueueGate gate;
        // Unlike a still source, whose extra submits are dropped, the camera replaces the waiting
        // frame with the newer one. Only 30, or 0x1E, gets through.
        for (int v : {10, 20, 30})
            camera->pushFrame(solid(4, 4, qRgba(v, v, v, 255)));
    }
    settle();
    ASSERT_EQ(out->frames(), 1);
    EXPECT_EQ(pixelWord(pass->readBack(), 0, 0), 0xFF1E1E1Eu);

    camera->pause();
    camera->pushFrame(solid(4, 4, kBlack));
    settle();
    EXPECT_EQ(out->frames(), 1) << "a paused camera delivers nothing";
}

TEST(RenderingRule, ThePreviewPresentsOnlyTheNewestPendingFrameOnTheMainThread)
{
    auto pass = std::make_shared<gpu::PassThroughStage>();
    auto sink = std::make_shared<gputest::CountingSink>();
    pass->addTarget(sink);
    std::vector<std::shared_ptr<gpu::StillImageSource>> sources;
    // Three separate sources feed one stage, so no submit is dropped and the stage renders three
    // times. Any merging seen below is therefore done by the sink.
    for (int v : {40, 50, 60}) {
        sources.push_back(gpu::StillImageSource::create(solid(4, 4, qRgba(v, v, v, 255))));
        sources.back()->addTarget(pass);
        sources.back()->processImage();
    }
    // Waits for the pipeline only and leaves the main thread's events unhandled, so the gap
    // between rendering and presenting can be observed. The single processEvents() below then
    // shows the last frame, 60 or 0x3C.
    gpu::Pipeline::shared().waitUntilIdle();
    EXPECT_EQ(pass->renderCount(), 3);
    EXPECT_EQ(sink->presented, 0) << "nothing is presented off the main thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(sink->presented, 1);
    EXPECT_EQ(pixelWord(sink->last, 0, 0), 0xFF3C3C3Cu);
    EXPECT_TRUE(sink->onMainThread);
}

// The preview gets frames it can copy to the window as they are: 0xAARRGGBB words,
// premultiplied, tagged RGB32 when opaque. Both a finished frame and a recipe
// (converted inside the pass that computes it) are covered.
TEST(RenderingRule, ThePreviewGetsFramesInTheWindowsFormat)
{
    // The expected words are read without conversion, so they are 0xAARRGGBB, unlike those from
    // PreviewChain::shown(). Premultiplying (200, 100, 50) by 128/255 gives (100, 50, 25), or
    // 0x643219.
    struct Case {
        const char* what;
        QRgb colour;
        float opacity; // < 0: no hue stage, the source frame itself is shown
        QImage::Format format;
        std::uint32_t word;
    } cases[] = {
        {"opaque frame", qRgba(200, 100, 50, 255), -1, QImage::Format_RGB32, 0xFFC86432u},
        {"translucent frame", qRgba(200, 100, 50, 128), -1, QImage::Format_ARGB32_Premultiplied, 0x80643219u},
        {"opaque recipe", qRgba(200, 100, 50, 255), 1.0f, QImage::Format_RGB32, 0xFFC86432u},
        // The hue stage gives (100, 50, 25, 128), premultiplied again for the window.
        {"translucent recipe", qRgba(200, 100, 50, 255), 0.5f, QImage::Format_ARGB32_Premultiplied, 0x8032190Du},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = gpu::StillImageSource::create(solid(37, 5, c.colour));
        auto sink = std::make_shared<gputest::CountingSink>();
        std::shared_ptr<gpu::Stage> stage;
        if (c.opacity < 0) {
            stage = std::make_shared<gpu::PassThroughStage>();
        } else {
            auto hue = std::make_shared<gpu::ShaderStage>(gpu::programs::hueRotation());
            hue->setFloat("opacity", c.opacity);
            stage = hue;
        }
        source->addTarget(stage);
        stage->addTarget(sink);
        source->processImage();
        settle();
        // The checks below read sink->last, so the test stops here if no frame arrived. That also
        // ends the remaining cases.
        ASSERT_EQ(sink->presented, 1);
        EXPECT_EQ(sink->last.format(), c.format);
        EXPECT_EQ(sink->last.size(), QSize(37, 5));
        // Reads the bottom right pixel of a 37x5 image, so a conversion that missed the last
        // column or row would show.
        EXPECT_EQ(pixelWord(sink->last, 36, 4), c.word);
    }
}

TEST(Camera, StillsAreProcessedUpToTheGivenStage)
{
    auto camera = std::make_shared<gpu::ManualCameraSource>();
    auto pass = std::make_shared<gpu::PassThroughStage>();
    camera->addTarget(pass);

    QImage got;
    QString error = "unset";
    bool onMain = false;
    // The callback writes to locals by reference, so each capture must be settled before its
    // results are read and before the test returns.
    auto done = [&](QImage image, QString e) {
        got = image;
        error = e;
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    };

    camera->captureStill(pass, done);
    settle();
    EXPECT_TRUE(got.isNull());
    EXPECT_FALSE(error.isEmpty()) << "no frame yet: an error, not an empty success";

    const QImage still = testsupport::gradientImage(64, 48);
    camera->setStill(still);
    camera->captureStill(pass, done);
    settle();
    // The error held text before this capture, so an empty string proves the callback ran again
    // and reported success.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(onMain);
    EXPECT_EQ(testsupport::maxChannelDifference(got, still), 0) << "the whole frame, as rendered";

    // This stage is never connected to the camera. got still holds the previous still at this
    // point, so a null image shows that the failure was reported through the callback too.
    auto elsewhere = std::make_shared<gpu::PassThroughStage>();
    camera->captureStill(elsewhere, done);
    settle();
    EXPECT_TRUE(got.isNull());
    EXPECT_FALSE(error.isEmpty()) << "a stage the still never reaches";
}

} // namespace
