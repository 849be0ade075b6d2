/*
 * Covers the choice of a camera and its formats from plain lists, and a capture session run
 * without a device. The input and preview choices are indices into the list, or -1 when nothing
 * qualifies. The session tests push frames into the session's video sink, wait for delivery and
 * then read what the callback stored, under a mutex because it runs on another thread. The
 * completion of a still comes through the main thread's event loop instead.
 */
#include "platform/camera/VideoInputChoice.h"
#include "platform/camera/VideoInputSession.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

using camera::VideoFormatInfo;
using camera::VideoInputInfo;
using testsupport::gradientImage;
using testsupport::maxChannelDifference;

TEST(VideoInputChoiceTest, ConfiguredThenBackFacingThenFirst)
{
    const std::vector<VideoInputInfo> inputs = {
        {"/dev/video0", "Integrated Camera", false},
        {"/dev/video2", "USB Document Camera", true},
        {"/dev/video4", "HD Webcam", false},
    };
    EXPECT_EQ(camera::chooseVideoInput(inputs, {}), 1);
    EXPECT_EQ(camera::chooseVideoInput(inputs, QStringLiteral("/dev/video4")), 2);
    EXPECT_EQ(camera::chooseVideoInput(inputs, QStringLiteral("Integrated Camera")), 0);
    // A configured name is compared without regard to case, and it wins over the back-facing
    // camera at index 1.
    EXPECT_EQ(camera::chooseVideoInput(inputs, QStringLiteral("hd webcam")), 2);
    // Unplugged: the usual choice, not none.
    EXPECT_EQ(camera::chooseVideoInput(inputs, QStringLiteral("/dev/video9")), 1);

    const std::vector<VideoInputInfo> noneFacingBack = {{"a", "A", false}, {"b", "B", false}};
    EXPECT_EQ(camera::chooseVideoInput(noneFacingBack, {}), 0);
    EXPECT_EQ(camera::chooseVideoInput({}, QStringLiteral("A")), -1);
}

TEST(VideoInputChoiceTest, PreviewFormatIsSmoothThenWithinLimitThenFourByThreeThenLargest)
{
    const std::vector<VideoFormatInfo> formats = {
        {{640, 480}, 30},    // 0
        {{1920, 1080}, 30},  // 1
        {{1280, 960}, 30},   // 2: smooth, fits, 4:3, the largest of those
        {{2592, 1944}, 15},  // 3: too slow
        {{1600, 1200}, 10},  // 4: too slow
    };
    // The 4:3 shape counts for more than pixels: index 1 has about 2.07 million and index 2 about
    // 1.23 million, yet index 2 is chosen.
    EXPECT_EQ(camera::choosePreviewFormat(formats), 2);

    const std::vector<VideoFormatInfo> onlyWide = {{{1280, 720}, 30}, {{1920, 1080}, 30}, {{3840, 2160}, 30}};
    // Without a 4:3 format the largest one within the limit wins, so 1920 × 1080 beats 1280 × 720
    // while 3840 × 2160 is too large.
    EXPECT_EQ(camera::choosePreviewFormat(onlyWide), 1);

    const std::vector<VideoFormatInfo> onlyHuge = {{{4000, 3000}, 30}, {{3264, 2448}, 30}};
    EXPECT_EQ(camera::choosePreviewFormat(onlyHuge), 1); // the smaller one beyond the limit

    const std::vector<VideoFormatInfo> allSlow = {{{640, 480}, 5}, {{1280, 960}, 7.5}};
    // Slow formats are still usable when there is nothing else; index 1 is both the larger and the
    // faster here.
    EXPECT_EQ(camera::choosePreviewFormat(allSlow), 1);

    EXPECT_EQ(camera::choosePreviewFormat({}), -1);
    // An entry with an empty size is no candidate, so a list of nothing else counts as empty.
    EXPECT_EQ(camera::choosePreviewFormat({{{0, 0}, 30}}), -1);
}

TEST(VideoInputChoiceTest, LargestStillByPixelCount)
{
    EXPECT_EQ(camera::largestResolution({{640, 480}, {2592, 1944}, {1920, 1080}}), QSize(2592, 1944));
    // Area decides, not width: 1000 × 4000 is 4,000,000 pixels against 3,000,000.
    EXPECT_EQ(camera::largestResolution({{1000, 4000}, {3000, 1000}}), QSize(1000, 4000));
    EXPECT_FALSE(camera::largestResolution({}).isValid());
}

QVideoFrame videoFrameOf(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QVideoFrame frame(QVideoFrameFormat(rgba.size(), QVideoFrameFormat::Format_RGBA8888));
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    // Rows are copied one by one because a mapped frame may pad its lines, making bytesPerLine
    // larger than width * 4.
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgba.constScanLine(y), size_t(rgba.width()) * 4);
    frame.unmap();
    return frame;
}

// A session without a device, fed through its video sink as a camera would.
struct SessionFixture : ::testing::Test {
    // Guards frames and threads, which the session's callback fills from its own thread while the
    // test reads them.
    std::mutex mutex;
    std::vector<QImage> frames;
    std::vector<QThread*> threads;
    // Declared last and so destroyed first: the mutex and the vectors its callback uses outlive
    // the session.
    camera::VideoInputSession session{QCameraDevice(), [this](const QImage& f) {
        std::lock_guard lock(mutex);
        frames.push_back(f);
        threads.push_back(QThread::currentThread());
    }};

    // Returns the total delivered since the fixture was made, not the number from this call, so a
    // dropped frame shows as an unchanged count. The wait comes before the lock because the
    // callback takes the same mutex; waiting while holding it would deadlock.
    size_t feed(const QImage& image)
    {
        session.videoSink()->setVideoFrame(videoFrameOf(image));
        session.waitForFrameDelivery();
        std::lock_guard lock(mutex);
        return frames.size();
    }
};

TEST_F(SessionFixture, RunningSessionDeliversUprightFramesOffTheGuiThread)
{
    EXPECT_FALSE(session.isAvailable());
    const QImage landscape = gradientImage(64, 48);
    EXPECT_EQ(feed(landscape), 0u) << "nothing before start";

    session.setPortrait(false);
    session.start();
    ASSERT_EQ(feed(landscape), 1u);
    // Takes effect on the running session without a restart. A 64 × 48 frame is cut to 3:4: the
    // width becomes 48 * 3 / 4 = 36 and the left edge (64 - 36) / 2 = 14.
    session.setPortrait(true);
    ASSERT_EQ(feed(landscape), 2u);

    std::lock_guard lock(mutex);
    EXPECT_EQ(frames[0].format(), QImage::Format_RGBA8888);
    EXPECT_EQ(maxChannelDifference(frames[0], landscape), 0);
    // Portrait: the middle 36 × 48 of the landscape frame, not a turned copy.
    EXPECT_EQ(maxChannelDifference(frames[1], landscape.copy(14, 0, 36, 48)), 0);
    EXPECT_NE(threads[0], QCoreApplication::instance()->thread());
}

TEST_F(SessionFixture, PausedOrStoppedSessionDropsFrames)
{
    const QImage frame = gradientImage(40, 30);
    session.start();
    ASSERT_EQ(feed(frame), 1u);
    // A paused session still counts as running; it just lets frames go by, and they are not
    // delivered later on resume.
    session.pause();
    EXPECT_TRUE(session.isRunning());
    EXPECT_EQ(feed(frame), 1u);
    session.resume();
    EXPECT_EQ(feed(frame), 2u);
    session.stop();
    EXPECT_FALSE(session.isRunning());
    EXPECT_EQ(feed(frame), 2u);
}

TEST_F(SessionFixture, StillWithoutCameraFailsLaterOnTheMainThread)
{
    session.start();
    bool called = false;
    QString error;
    QThread* thread = nullptr;
    session.captureStill([&](QImage still, QString why) {
        called = true;
        error = why;
        thread = QThread::currentThread();
        EXPECT_TRUE(still.isNull());
    });
    EXPECT_FALSE(called) << "the completion must not run inside captureStill";
    QElapsedTimer wait;
    wait.start();
    // The completion needs the main thread's event loop, so events are processed here until it
    // arrives. The limit of 5 seconds keeps a lost completion from hanging the test.
    while (!called && wait.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_TRUE(called);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    EXPECT_FALSE(session.isCapturingStill());
    EXPECT_FALSE(session.hasFlash());
}

} // namespace
