// The live preview chain as the main screen builds it: sizes, connections, the
// camera's set-up, the crop by device and the first frames.
#include "AppTestSupport.h"

#include "edit/ResourceImage.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using apptest::makeScreen;
using apptest::settle;

namespace {

// Compares pointers, so only this very target counts, not another of the same type. The list is
// held in a local so that both iterators come from one container.
bool feeds(const gpu::Output& output, const std::shared_ptr<gpu::Target>& target)
{
    const auto targets = output.targets();
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

} // namespace

TEST(PreviewChainTest, ChainIsBuiltInCaptureModeAtPreviewSize)
{
    // The crop is in fractions of the camera frame. The phone's takes 0.75 of a 640-pixel height,
    // 480 pixels starting at 0.125 * 640 = 80. The tablet's is 668/1024 by 668/768; its values go
    // through float because 0.8697917f widened to double differs from the double quotient by more
    // than the QRectF comparison forgives.
    struct Case {
        const char* device;
        qreal scale;
        int side;
        QRectF crop;
    } cases[] = {
        {"phone", 2, 320, QRectF(0, 0.125, 1.0, 0.75)},
        {"phone-tall", 1, 320, QRectF(0, 0.125, 1.0, 0.75)},
        {"tablet", 2, 668, QRectF(0, 0, double(0.65234375f), double(0.8697917f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        auto screen = makeScreen(QString::fromLatin1(c.device), c.scale);
        ViewController& vc = *screen.controller;
        EXPECT_EQ(vc.preview().captureView()->frame(), QRectF(0, 0, c.side, c.side));
        // Fatal, since the checks below dereference these pointers.
        ASSERT_TRUE(vc.preview().photoFilter() && vc.preview().lightFilter() && vc.preview().cropFilter() && vc.preview().blendFilter() && vc.preview().lightPicture());
        EXPECT_EQ(vc.preview().photoFilter()->filterIndex(), 0);
        EXPECT_FLOAT_EQ(vc.preview().lightFilter()->hue(), 1.0f);
        EXPECT_FLOAT_EQ(vc.preview().lightFilter()->opacity(), 1.0f);
        EXPECT_EQ(vc.preview().cropFilter()->region(), c.crop);
        // In capture mode the photo comes from the camera, so there is no still picture for it.
        EXPECT_FALSE(vc.preview().photoPicture());

        // The light layer has the preview's pixel size at the display scale.
        const int pixels = int(c.side * c.scale);
        // The frame above is in points and does not change with the scale, while the light is in
        // pixels: 320 at scale 2 gives 640, 668 at scale 2 gives 1336.
        EXPECT_EQ(vc.preview().lastLight().size(), QSize(pixels, pixels));
        EXPECT_EQ(vc.preview().lastLight().devicePixelRatio(), c.scale);
        EXPECT_EQ(vc.preview().lightPicture()->outputSize(), QSize(pixels, pixels));

        // Connections: camera -> crop -> photo filter -> blend input 1; light -> hue
        // stage -> blend input 0; blend -> preview.
        EXPECT_TRUE(feeds(*screen.camera, vc.preview().cropFilter()));
        EXPECT_TRUE(feeds(*vc.preview().cropFilter(), vc.preview().photoFilter()));
        EXPECT_TRUE(feeds(*vc.preview().lightPicture(), vc.preview().lightFilter()));
        EXPECT_TRUE(feeds(*vc.preview().lightFilter(), vc.preview().blendFilter()));
        EXPECT_TRUE(feeds(*vc.preview().photoFilter(), vc.preview().blendFilter()));
        EXPECT_TRUE(feeds(*vc.preview().blendFilter(), vc.preview().captureView()->sink()));
        // feeds() does not tell which input a source landed on. One connection on each input rules
        // out both sources sharing one and leaving the other empty.
        EXPECT_EQ(vc.preview().blendFilter()->connectionsAt(0), 1);
        EXPECT_EQ(vc.preview().blendFilter()->connectionsAt(1), 1);

        EXPECT_EQ(vc.preview().stillCamera(), std::static_pointer_cast<gpu::CameraSource>(screen.camera));
        EXPECT_TRUE(screen.camera->isRunning());
        // Setting up the camera takes its configuration lock, which has to be released again by
        // the time the screen is built.
        EXPECT_FALSE(screen.camera->isLockedForConfiguration());
    }
}

TEST(PreviewChainTest, FlashIsSetToAutomaticOnlyWhenTheCameraHasOne)
{
    auto withFlash = makeScreen(QStringLiteral("phone"), 1, true, /*hasFlash=*/true);
    EXPECT_EQ(withFlash.camera->flashMode(), gpu::FlashMode::Auto);
    EXPECT_FALSE(withFlash.camera->isLockedForConfiguration());
    auto withoutFlash = makeScreen(QStringLiteral("phone"), 1, true, /*hasFlash=*/false);
    EXPECT_EQ(withoutFlash.camera->flashMode(), gpu::FlashMode::Off);
}

TEST(PreviewChainTest, FirstCameraFrameShowsLightOneOverThePicture)
{
    auto screen = makeScreen(QStringLiteral("phone"), 2);
    ViewController& vc = *screen.controller;
    // Must be checked before the first push, as the baseline for the counts below.
    EXPECT_EQ(vc.preview().captureView()->framesReceived(), 0); // the light alone renders nothing

    // Over black, the screen blend shows the light exactly.
    screen.camera->pushFrame(apptest::solid(480, 640, Qt::black));
    settle();
    ASSERT_EQ(vc.preview().captureView()->framesReceived(), 1);
    const QImage shown = vc.preview().captureView()->currentFrame();
    // The crop yields 480 x 480, but the blended frame has the light's size, 320 points at scale
    // 2.
    EXPECT_EQ(shown.size(), QSize(640, 640));
    QImage light = vc.preview().lastLight().convertToFormat(QImage::Format_RGBA8888);
    light.setDevicePixelRatio(1);
    // Screen is 1 - (1 - a)(1 - b), so a black photo, a = 0, leaves b, the light. The tolerance of
    // 1 leaves room for rounding.
    EXPECT_LE(testsupport::maxChannelDifference(shown, light), 1);
    // And it is "Rays1.jpg" stretched to the preview.
    const QImage rays1 = ImageFilter::resizeHD(resourceImage(QStringLiteral("Rays1.jpg")), QSizeF(320, 320));
    // The check above would also pass with the wrong light picture, since it compares the chain
    // with its own light. This one starts from the resource instead.
    EXPECT_LE(testsupport::maxChannelDifference(shown, rays1), 1);

    // Every further camera frame gives one preview frame.
    screen.camera->pushFrame(apptest::solid(480, 640, Qt::black));
    settle();
    screen.camera->pushFrame(apptest::solid(480, 640, Qt::black));
    settle();
    EXPECT_EQ(vc.preview().captureView()->framesReceived(), 3);
}

TEST(PreviewChainTest, CropShowsTheMiddleSquareOnPhonesAndTheTopLeftSquareOnTablets)
{
    // The fractions of the first test in pixels: 0.125 * 640 = 80 and 0.75 * 640 = 480 on the
    // phone, 0.65234375 * 1024 = 668 on the tablet.
    struct Case {
        const char* device;
        QSize frame;
        QRect expected; // in frame pixels
    } cases[] = {
        {"phone", {480, 640}, {0, 80, 480, 480}},
        {"tablet", {1024, 768}, {0, 0, 668, 668}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        auto screen = makeScreen(QString::fromLatin1(c.device), 1);
        ViewController& vc = *screen.controller;
        vc.preview().lightFilter()->setOpacity(0); // no light: the photo shows as it is
        // The light is a still picture, so it has to be sent through the hue stage again for the
        // new opacity to reach the blend.
        vc.preview().lightPicture()->processImage();
        const QImage frame = testsupport::gradientImage(c.frame.width(), c.frame.height());
        screen.camera->pushFrame(frame);
        settle();
        // The count is not the subject here; one frame is enough for currentFrame() to have
        // something to compare.
        ASSERT_GE(vc.preview().captureView()->framesReceived(), 1);
        const QImage shown = vc.preview().captureView()->currentFrame();
        const int side = int(vc.preview().captureView()->bounds().width());
        ASSERT_EQ(shown.size(), QSize(side, side));
        // Built with QImage alone, independently of the chain. The phone's 480-pixel square
        // shrinks to 320, while the tablet's 668 pixels already match its preview.
        const QImage expected = frame.copy(c.expected)
                                    .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGBA8888);
        // Filter 0 is the identity table; resampling differs by a few levels.
        EXPECT_LE(testsupport::maxChannelDifference(shown, expected), 6);
    }
}

TEST(PreviewChainTest, WithoutACameraThePreviewStaysEmpty)
{
    auto screen = makeScreen(QStringLiteral("tablet"), 1, /*withCamera=*/false);
    ViewController& vc = *screen.controller;
    EXPECT_FALSE(vc.preview().stillCamera());
    // Sends the light on purpose, so that the zero below shows the blend waiting for its photo
    // input and not merely that nothing was sent.
    vc.preview().lightPicture()->processImage();
    settle();
    EXPECT_EQ(vc.preview().captureView()->framesReceived(), 0);
    // The rest of the screen is built as usual.
    EXPECT_TRUE(vc.lightConsoles().lightConsoleView());
    EXPECT_TRUE(vc.capture().btnTake());
}

TEST(PreviewChainTest, BeforeAfterOverTheCameraShowsItsSquareWithoutTheLight)
{
    auto screen = makeScreen(QStringLiteral("phone"), 1);
    ViewController& vc = *screen.controller;
    PreviewView* preview = vc.preview().captureView();
    // Pushes a new frame on each call, so the result reflects the setting made just before it. The
    // copy gets a fixed format and a ratio of 1 to be comparable with the light.
    const auto showFrame = [&] {
        screen.camera->pushFrame(apptest::solid(480, 640, Qt::black));
        settle();
        QImage shown = preview->currentFrame().convertToFormat(QImage::Format_RGBA8888);
        shown.setDevicePixelRatio(1);
        return shown;
    };
    // Taken once, before any switching, as the reference for both the first and the restored view.
    QImage light = vc.preview().lastLight().convertToFormat(QImage::Format_RGBA8888);
    light.setDevicePixelRatio(1);
    ASSERT_LE(testsupport::maxChannelDifference(showFrame(), light), 1) << "over black the light shows";

    vc.preview().setShowsOriginal(true);
    const QImage plain = showFrame();
    // The size tells the two paths apart: 480 is the crop's own output, whereas a blended frame
    // would be 320 at this scale.
    EXPECT_EQ(plain.size(), QSize(480, 480)) << "the camera's square as the crop cuts it";
    // No tolerance: with neither light nor blend involved, black has to stay exactly black.
    EXPECT_LE(testsupport::maxChannelDifference(plain, apptest::solid(480, 480, Qt::black)), 0);

    vc.preview().setShowsOriginal(false);
    // Switching back has to bring the light into the very next frame, without the chain being
    // rebuilt by the caller.
    EXPECT_LE(testsupport::maxChannelDifference(showFrame(), light), 1);

    // The camera stopping for a photo ends it.
    vc.preview().setShowsOriginal(true);
    // The flag was switched on again just before; otherwise it would already be false and the
    // check would prove nothing.
    vc.preview().stopCamera();
    EXPECT_FALSE(vc.preview().showsOriginal());
}
