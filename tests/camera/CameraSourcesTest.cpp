/*
 * Checks the cameras that feed the GPU pipeline: one that plays a moving pattern or a picture, one
 * fed through a Qt Multimedia sink, and the code that picks a camera from a text. The playing
 * tests attach a pass-through stage, start the camera, wait for frames, let the shared pipeline
 * run empty and then read the stage back. Delivery and rendering are separate steps, so both have
 * to be waited for. Stills come back through a completion on the main thread, so a test waiting
 * for one has to keep handling events.
 */
#include "platform/camera/CameraFactory.h"
#include "platform/camera/FrameFileCameraSource.h"
#include "platform/camera/QtCameraSource.h"
#include "platform/gpu/Pipeline.h"
#include "platform/gpu/Stages.h"
#include "tests/common/TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QPainter>
#include <QSettings>
#include <QThread>
#include <QTransform>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using camera::FrameFileCameraSource;
using testsupport::gradientImage;
using testsupport::maxChannelDifference;

// Runs the main thread's events until `done` holds or a few seconds pass.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns true without any
    // event being handled.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Still completions arrive while the main thread handles events, so sleeping alone would
        // never make `done` true for them.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// What a completion routine was called with, and where.
struct StillResult {
    bool called = false;
    QImage image;
    QString error;
    QThread* thread = nullptr;

    gpu::CameraSource::StillCompletion completion()
    {
        // The closure keeps a pointer to this object, so the StillResult has to stay where it is
        // and outlive the capture.
        return [this](QImage still, QString why) {
            called = true;
            image = std::move(still);
            error = std::move(why);
            thread = QThread::currentThread();
        };
    }
};

// Renders of `stage` so far, once everything queued has been rendered.
int settledRenders(const gpu::Stage& stage)
{
    // A delivered frame may still be queued for rendering, so reading the count without this wait
    // could miss it.
    gpu::Pipeline::shared().waitUntilIdle();
    return stage.renderCount();
}

// A picture of four solid quarters (red, green / blue, white), so any turn or
// mirror shows, and lossy compression does not blur the test.
QImage quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBX8888);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, Qt::red);
    // The right and lower quarters take the remainder, so odd sizes leave no gap: a width of 5 is
    // split into 2 and 3.
    p.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    p.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    p.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::white);
    return image;
}

// `jpeg` with an Exif block saying "turn 90° clockwise to show" (orientation 6).
QByteArray withOrientation6(const QByteArray& jpeg)
{
    // The length counts its own two bytes but not the marker: 2 + 6 for the name + 8 for the
    // header + 2 for the entry count + 12 for the entry + 4 for the next offset = 34. Adding an
    // entry means raising it by 12.
    const char exif[] = {
        '\xFF', '\xE1', 0, 34,                 // APP1, length 34
        'E', 'x', 'i', 'f', 0, 0,              //
        'M', 'M', 0, 42, 0, 0, 0, 8,           // big-endian TIFF, IFD at 8
        0, 1,                                  // one entry
        0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, // Orientation, SHORT, 1, value 6
        0, 0, 0, 0,                            // no next IFD
    };
    // The block goes directly behind the two-byte start marker, and the rest of the picture
    // follows unchanged from offset 2.
    QByteArray out = jpeg.left(2); // SOI
    out.append(exif, sizeof exif);
    out.append(jpeg.mid(2));
    return out;
}

// Files go into `folder` (one scratch folder per test: each call of
// testsupport::scratch() replaces the previous folder).
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // `file` closes as it goes out of scope, which flushes the bytes before the caller can open
    // the path.
    return path;
}

// PNG is lossless, so a test can demand that a camera shows exactly the pixels saved here.
QString savePng(const QString& folder, const QString& name, const QImage& image)
{
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// ---- the test pattern and picture camera ----

struct PlayedCamera : ::testing::Test {
    // The fixture is built anew for each test, so neither the render count nor the last image
    // carries over.
    std::shared_ptr<gpu::PassThroughStage> stage = std::make_shared<gpu::PassThroughStage>();

    // Lets queued rendering finish before the fixture lets go of its stage. This runs after a
    // failed ASSERT too.
    void TearDown() override { gpu::Pipeline::shared().waitUntilIdle(); }

    // Waits until the camera has delivered `n` more frames and they have rendered.
    static bool waitForMoreFrames(const FrameFileCameraSource& cam, qint64 n)
    {
        // The target is relative to the count on entry, so earlier frames do not satisfy it: with
        // 7 delivered, `n` = 2 waits for 9. Only deliveries are counted here, so a test that reads
        // the stage back also waits for the pipeline.
        const qint64 target = cam.framesDelivered() + n;
        return spinUntil([&] { return cam.framesDelivered() >= target; });
    }
};

// The pattern is 1280 × 960 in landscape and 960 × 1280 in portrait, and a new orientation takes
// effect while the camera is running.
TEST_F(PlayedCamera, TestPatternMovesInTheOrientationsShape)
{
    auto cam = FrameFileCameraSource::testPattern();
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->isTestPattern());
    cam->addTarget(stage);
    cam->setOutputOrientation(gpu::Orientation::LandscapeLeft);
    cam->start();
    EXPECT_TRUE(cam->isRunning());
    ASSERT_TRUE(waitForMoreFrames(*cam, 1));
    gpu::Pipeline::shared().waitUntilIdle();
    const QImage first = stage->readBack();
    ASSERT_TRUE(waitForMoreFrames(*cam, 2));
    gpu::Pipeline::shared().waitUntilIdle();
    const QImage later = stage->readBack();
    EXPECT_EQ(first.size(), QSize(1280, 960));
    EXPECT_EQ(later.size(), QSize(1280, 960));
    EXPECT_GT(maxChannelDifference(first, later), 0) << "two frames of a moving pattern must differ";

    cam->setOutputOrientation(gpu::Orientation::Portrait);
    // Two frames are awaited, so that one already being made when the orientation changed is not
    // the last one read back.
    ASSERT_TRUE(waitForMoreFrames(*cam, 2));
    cam->stop();
    gpu::Pipeline::shared().waitUntilIdle();
    EXPECT_EQ(stage->readBack().size(), QSize(960, 1280));
}

TEST_F(PlayedCamera, StopStopsAndPauseHoldsFrames)
{
    auto cam = FrameFileCameraSource::testPattern();
    cam->addTarget(stage);
    cam->start();
    ASSERT_TRUE(waitForMoreFrames(*cam, 2));

    cam->pause();
    // A paused camera still counts as running; stop() is what ends that, as checked further down.
    EXPECT_TRUE(cam->isRunning());
    // Both counts are taken after pause() has returned, so a frame that slips through later makes
    // them differ. The same is done after stop() below.
    const qint64 held = cam->framesDelivered();
    const int heldRenders = settledRenders(*stage);
    QThread::msleep(150); // several frame intervals
    EXPECT_EQ(cam->framesDelivered(), held);
    EXPECT_EQ(settledRenders(*stage), heldRenders);

    cam->resume();
    ASSERT_TRUE(waitForMoreFrames(*cam, 2));
    EXPECT_GT(settledRenders(*stage), heldRenders);

    cam->stop();
    EXPECT_FALSE(cam->isRunning());
    const qint64 stopped = cam->framesDelivered();
    const int stoppedRenders = settledRenders(*stage);
    QThread::msleep(150);
    EXPECT_EQ(cam->framesDelivered(), stopped);
    EXPECT_EQ(settledRenders(*stage), stoppedRenders);
}

TEST_F(PlayedCamera, PictureFramesAreTheFilesPixels)
{
    // 400 × 300 is already 4:3 and smaller than the preview limit, so the picture is neither cut
    // nor scaled and the comparison can demand a difference of 0.
    const QImage picture = gradientImage(400, 300);
    const QString path = savePng(testsupport::scratch().path(), QStringLiteral("still.png"), picture);
    QString error;
    auto cam = FrameFileCameraSource::fromFile(path, &error);
    ASSERT_TRUE(cam) << error.toStdString();
    EXPECT_FALSE(cam->isTestPattern());
    cam->addTarget(stage);
    cam->setOutputOrientation(gpu::Orientation::LandscapeRight);
    cam->start();
    ASSERT_TRUE(waitForMoreFrames(*cam, 1));
    cam->stop();
    gpu::Pipeline::shared().waitUntilIdle();
    EXPECT_EQ(maxChannelDifference(stage->readBack(), picture), 0);
}

TEST_F(PlayedCamera, PictureIsTurnedUprightByItsOrientationTag)
{
    // Stored 40 × 30 on its side; shown upright it is 30 × 40, the portrait shape.
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // JPEG is lossy even at quality 95, which is why the colours below are compared with a
        // tolerance of 40.
        ASSERT_TRUE(quarters(40, 30).save(&buffer, "JPEG", 95));
    }
    const QString path = writeFile(testsupport::scratch().path(), QStringLiteral("sideways.jpg"), withOrientation6(jpeg));
    QString error;
    auto cam = FrameFileCameraSource::fromFile(path, &error);
    ASSERT_TRUE(cam) << error.toStdString();
    cam->addTarget(stage);
    cam->setOutputOrientation(gpu::Orientation::Portrait);
    cam->start();
    ASSERT_TRUE(waitForMoreFrames(*cam, 1));
    cam->stop();
    gpu::Pipeline::shared().waitUntilIdle();
    const QImage frame = stage->readBack();
    ASSERT_EQ(frame.size(), QSize(30, 40));
    // Turning the stored picture a quarter clockwise brings its bottom-left
    // (blue) quarter to the top-left and its top-left (red) to the top-right.
    const QImage expected = quarters(40, 30).transformed(QTransform().rotate(90));
    // One point inside each quarter of the 30 × 40 result, away from the borders at x = 15 and y =
    // 20, where compression mixes the colours. In order, blue, red, white and green are expected.
    for (QPoint p : {QPoint(7, 10), QPoint(22, 10), QPoint(7, 30), QPoint(22, 30)}) {
        const QColor got = frame.pixelColor(p);
        const QColor want = expected.pixelColor(p);
        EXPECT_NEAR(got.red(), want.red(), 40) << p.x() << "," << p.y();
        EXPECT_NEAR(got.green(), want.green(), 40) << p.x() << "," << p.y();
        EXPECT_NEAR(got.blue(), want.blue(), 40) << p.x() << "," << p.y();
    }
}

TEST_F(PlayedCamera, StillIsTheFullResolutionPictureOnTheMainThread)
{
    // Larger than a live frame: for the stage the longer side goes from 2000 to 1280, a factor of
    // 0.64, and 1500 becomes 960. The still must keep all 2000 × 1500 pixels, so it cannot be
    // taken from what the stage shows.
    const QImage picture = gradientImage(2000, 1500);
    auto cam = FrameFileCameraSource::fromImage(picture);
    ASSERT_TRUE(cam);
    cam->addTarget(stage);
    cam->setOutputOrientation(gpu::Orientation::LandscapeLeft);
    cam->start();
    ASSERT_TRUE(waitForMoreFrames(*cam, 1));
    gpu::Pipeline::shared().waitUntilIdle();
    EXPECT_EQ(stage->readBack().size(), QSize(1280, 960)) << "live frames are preview-sized";

    StillResult result;
    cam->captureStill(stage, result.completion());
    ASSERT_TRUE(spinUntil([&] { return result.called; }));
    cam->stop();
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.thread, QCoreApplication::instance()->thread());
    ASSERT_EQ(result.image.size(), QSize(2000, 1500));
    EXPECT_EQ(maxChannelDifference(result.image, picture), 0);
}

// The pattern's still has the size of its live frames and can be taken while the camera is paused.
TEST_F(PlayedCamera, TestPatternStillIsTheCurrentFrame)
{
    auto cam = FrameFileCameraSource::testPattern();
    cam->addTarget(stage);
    cam->setOutputOrientation(gpu::Orientation::Portrait);
    cam->start();
    ASSERT_TRUE(waitForMoreFrames(*cam, 1));
    cam->pause(); // hold the frame so the still can be compared with it
    // Without this wait `shown` could be the frame before the one the camera holds, and the exact
    // comparison below would fail.
    gpu::Pipeline::shared().waitUntilIdle();
    const QImage shown = stage->readBack();

    StillResult result;
    cam->captureStill(stage, result.completion());
    ASSERT_TRUE(spinUntil([&] { return result.called; }));
    cam->stop();
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.image.size(), QSize(960, 1280));
    EXPECT_EQ(maxChannelDifference(result.image, shown), 0);
}

// The camera is never started. The failure takes the same way as a success: the completion gets a
// null image and a message once events are handled, so a caller can finish its own work after
// captureStill() before hearing of it.
TEST_F(PlayedCamera, StillOfAStoppedCameraFailsLaterOnTheMainThread)
{
    auto cam = FrameFileCameraSource::testPattern();
    cam->addTarget(stage);
    StillResult result;
    cam->captureStill(stage, result.completion());
    EXPECT_FALSE(result.called) << "not from inside captureStill";
    ASSERT_TRUE(spinUntil([&] { return result.called; }));
    EXPECT_TRUE(result.image.isNull());
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(result.thread, QCoreApplication::instance()->thread());
}

// The lock succeeds and a flash mode is accepted although there is no flash, so code written for a
// real camera can make the same calls here. None of them starts the camera.
TEST(PlayedCameraControls, NoFlashAndNothingToConfigure)
{
    auto cam = FrameFileCameraSource::testPattern();
    EXPECT_TRUE(cam->lockForConfiguration());
    EXPECT_FALSE(cam->hasFlash());
    cam->setFlashMode(gpu::FlashMode::Auto);
    cam->unlockForConfiguration();
    EXPECT_FALSE(cam->isRunning());
}

// ---- choosing a camera ----

struct ChoiceCase {
    // It also becomes part of the test's name through the generator below, so it has to be unique
    // and made of letters and digits.
    const char* name;
    QString choice; // "%1" stands for the scratch folder
    // Independent of `error`: the choice "none" gives neither a source nor an error, because
    // having no camera is then what was asked for.
    bool source;
    bool error;
};

class CameraFromChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(CameraFromChoice, GivesTheSourceOrSaysWhy)
{
    const ChoiceCase& c = GetParam();
    const QString folder = testsupport::scratch().path();
    savePng(folder, QStringLiteral("ok.png"), gradientImage(8, 6));
    writeFile(folder, QStringLiteral("notapicture.png"), QByteArray("hello, not a picture"));
    writeFile(folder, QStringLiteral("empty.jpg"), QByteArray());

    // QString::arg() logs a warning when the text has no place marker, so it is called only for
    // choices that contain one. "file:%1/ok.png" becomes the full path of the picture saved above.
    const QString choice = c.choice.contains(QLatin1String("%1")) ? c.choice.arg(folder) : c.choice;
    const camera::CameraCreation made = camera::createCameraFromChoice(choice);
    EXPECT_EQ(bool(made.source), c.source);
    EXPECT_EQ(!made.error.isEmpty(), c.error) << made.error.toStdString();
    if (made.source) {
        // Creating a camera must not start it; that is left to the caller.
        EXPECT_FALSE(made.source->isRunning());
    }
}

// The empty file, the text file and the folder all exist but hold no picture. They have to fail at
// creation with a message, just as the missing file does, and not later as a camera without
// frames.
INSTANTIATE_TEST_SUITE_P(
    Choices, CameraFromChoice,
    ::testing::Values(
        ChoiceCase{"pattern", QStringLiteral("test-pattern"), true, false},
        ChoiceCase{"picture", QStringLiteral("file:%1/ok.png"), true, false},
        ChoiceCase{"none", QStringLiteral("none"), false, false},
        ChoiceCase{"missing", QStringLiteral("file:%1/missing.jpg"), false, true},
        ChoiceCase{"notAPicture", QStringLiteral("file:%1/notapicture.png"), false, true},
        ChoiceCase{"emptyFile", QStringLiteral("file:%1/empty.jpg"), false, true},
        ChoiceCase{"folder", QStringLiteral("file:%1"), false, true},
        ChoiceCase{"noPath", QStringLiteral("file:"), false, true},
        ChoiceCase{"unknown", QStringLiteral("bogus"), false, true}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(CameraFromChoiceTest, MissingFileIsNamedInTheMessage)
{
    const QString path = testsupport::scratch().filePath(QStringLiteral("gone.jpg"));
    const camera::CameraCreation made = camera::createCameraFromChoice(QStringLiteral("file:") + path);
    EXPECT_FALSE(made.source);
    EXPECT_TRUE(made.error.contains(path)) << made.error.toStdString();
}

TEST(CameraFromChoiceTest, CommandLineWinsOverTheSetting)
{
    // An ini file in the scratch folder keeps the test away from the user's own settings.
    QSettings settings(testsupport::scratch().filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    settings.setValue(QLatin1String(camera::kSourceSettingKey), QStringLiteral("test-pattern"));

    // An empty option means that none was given, so the stored setting decides.
    auto fromSetting = camera::createConfiguredCamera({}, settings);
    ASSERT_TRUE(fromSetting.source);
    EXPECT_TRUE(std::dynamic_pointer_cast<FrameFileCameraSource>(fromSetting.source));

    // "none" is an answer in its own right and overrides the stored test pattern, without an
    // error.
    auto fromOption = camera::createConfiguredCamera(QStringLiteral("none"), settings);
    EXPECT_FALSE(fromOption.source);
    EXPECT_TRUE(fromOption.error.isEmpty());

    settings.setValue(QLatin1String(camera::kSourceSettingKey), QStringLiteral("nonsense"));
    // A stored text that cannot be read is reported, not passed over in favour of some default.
    EXPECT_FALSE(camera::createConfiguredCamera({}, settings).error.isEmpty());
}

// ---- the Qt Multimedia camera ----

TEST(QtCamera, AbsentWithoutAVideoInput)
{
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a video input";
    EXPECT_EQ(camera::createBackCamera(), nullptr);
    // Asking for a device by name gives null as well, and not a source that would never deliver.
    EXPECT_EQ(camera::createBackCamera(QStringLiteral("/dev/video0")), nullptr);
    const camera::CameraCreation made = camera::createCameraFromChoice(QStringLiteral("camera"));
    EXPECT_FALSE(made.source);
    EXPECT_TRUE(made.error.isEmpty()) << "no camera is not an error";
}

QVideoFrame videoFrameOf(const QImage& image)
{
    // Brings any image to four bytes per pixel in the order of the frame's format, which the plain
    // copy of rows below relies on.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QVideoFrame frame(QVideoFrameFormat(rgba.size(), QVideoFrameFormat::Format_RGBA8888));
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    // Rows are copied one by one because the frame's rows may be padded: 160 pixels take 640
    // bytes, but the next row starts at bytesPerLine().
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgba.constScanLine(y), size_t(rgba.width()) * 4);
    // The write mapping has to end before the frame is handed on, because a frame mapped for
    // writing cannot be mapped again by its reader.
    frame.unmap();
    return frame;
}

TEST(QtCamera, SinkFramesReachThePipelineUprightAndShaped)
{
    // No device: frames are put into the sink by hand, as the camera would.
    auto cam = camera::QtCameraSource::create(QCameraDevice());
    auto stage = std::make_shared<gpu::PassThroughStage>();
    cam->addTarget(stage);
    cam->setOutputOrientation(gpu::Orientation::LandscapeLeft);
    cam->start();

    // Each delivery is a new frame, as from a camera: the sink ignores a
    // frame it already holds.
    const QImage wide = gradientImage(160, 90); // 16:9
    cam->videoSink()->setVideoFrame(videoFrameOf(wide));
    // Two waits are needed: this one until the camera has passed the frame on, the next until the
    // pipeline has rendered it.
    cam->waitForFrameDelivery();
    gpu::Pipeline::shared().waitUntilIdle();
    // At a height of 90, 4:3 is 90 × 4 / 3 = 120 wide, so (160 − 120) / 2 = 20 columns go on each
    // side.
    EXPECT_EQ(maxChannelDifference(stage->readBack(), wide.copy(20, 0, 120, 90)), 0) << "the middle 4:3";

    // A frame marked as turned a quarter is shown turned; in portrait it is
    // then already 9:16 and is cut to the middle 3:4.
    cam->setOutputOrientation(gpu::Orientation::Portrait);
    QVideoFrame turnedFrame = videoFrameOf(wide);
    turnedFrame.setRotationAngle(QVideoFrame::Rotation90);
    cam->videoSink()->setVideoFrame(turnedFrame);
    cam->waitForFrameDelivery();
    gpu::Pipeline::shared().waitUntilIdle();
    const QImage turned = wide.transformed(QTransform().rotate(90)); // 90 × 160
    // Here the width of 90 is kept: 120 of the 160 rows remain, with 20 cut at the top and 20 at
    // the bottom.
    EXPECT_EQ(maxChannelDifference(stage->readBack(), turned.copy(0, 20, 90, 120)), 0);

    const int renders = settledRenders(*stage);
    cam->pause();
    cam->videoSink()->setVideoFrame(videoFrameOf(wide));
    // Gives a frame that got past the pause the time to show up in the render count.
    cam->waitForFrameDelivery();
    EXPECT_EQ(settledRenders(*stage), renders) << "paused";
    cam->resume();
    cam->videoSink()->setVideoFrame(videoFrameOf(wide));
    cam->waitForFrameDelivery();
    // Exactly one more render: the frame offered during the pause was dropped and not kept for
    // later.
    EXPECT_EQ(settledRenders(*stage), renders + 1) << "resumed";
    cam->stop();
}

// Unlike the playing camera, this one refuses the lock when it has no device, and an unlock after
// the refusal is accepted. The flash mode that was set is remembered even though hasFlash() is
// false.
TEST(QtCamera, WithoutADeviceNothingToConfigureAndStillsFail)
{
    auto cam = camera::QtCameraSource::create(QCameraDevice());
    EXPECT_FALSE(cam->lockForConfiguration());
    cam->unlockForConfiguration();
    EXPECT_FALSE(cam->hasFlash());
    EXPECT_EQ(cam->flashMode(), gpu::FlashMode::Auto) << "automatic flash is wanted unless set otherwise";
    cam->setFlashMode(gpu::FlashMode::Off);
    EXPECT_EQ(cam->flashMode(), gpu::FlashMode::Off);

    cam->start();
    StillResult result;
    // Starting does not help without a device: the still fails as it does for a stopped playing
    // camera, later, on the main thread, with a null image and a message.
    cam->captureStill(std::make_shared<gpu::PassThroughStage>(), result.completion());
    EXPECT_FALSE(result.called);
    ASSERT_TRUE(spinUntil([&] { return result.called; }));
    EXPECT_TRUE(result.image.isNull());
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(result.thread, QCoreApplication::instance()->thread());
    cam->stop();
}

} // namespace
