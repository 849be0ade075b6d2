/*
 * Checks the player that makes numbered frames at a fixed interval on its own thread. A recorder
 * supplies both callbacks: the producer notes the orientation and returns an image, and the sink
 * notes that image's width and the thread. Frame `i` is `i + 1` pixels wide, so the widths show
 * whether a number was skipped or repeated. The callbacks run beside the test, so the recorder's
 * lists are guarded by a mutex.
 */
#include "platform/camera/FramePlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Records what the player hands over; frames carry their index in their width.
struct Recorder {
    std::mutex mutex;
    std::vector<int> widths;
    std::vector<bool> portraits;
    std::thread::id thread;

    camera::FramePlayer::Producer producer()
    {
        return [this](qint64 index, bool portrait) {
            {
                std::lock_guard lock(mutex);
                portraits.push_back(portrait);
            }
            // Without the + 1, frame 0 would have no width and be a null image, which the player
            // does not deliver.
            return QImage(int(index) + 1, 1, QImage::Format_RGBA8888);
        };
    }
    camera::FramePlayer::Sink sink()
    {
        return [this](const QImage& frame) {
            std::lock_guard lock(mutex);
            widths.push_back(frame.width());
            thread = std::this_thread::get_id();
        };
    }
    // Takes the lock itself, so a test must not call it while holding `mutex`, which is not
    // recursive.
    size_t count()
    {
        std::lock_guard lock(mutex);
        return widths.size();
    }
};

// Waits (at most a few seconds) until `n` frames have arrived.
bool waitForFrames(Recorder& r, size_t n)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (r.count() < n) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(FramePlayerTest, DeliversNumberedFramesOnItsOwnThreadUntilStopped)
{
    Recorder r;
    camera::FramePlayer player(r.producer(), r.sink(), 2ms);
    EXPECT_FALSE(player.isRunning());
    player.start();
    EXPECT_TRUE(player.isRunning());
    ASSERT_TRUE(waitForFrames(r, 5));
    player.stop();
    EXPECT_FALSE(player.isRunning());

    // Read after stop() has returned, so a frame arriving in the next 30 ms, about fifteen
    // intervals, would be one too many.
    const size_t afterStop = r.count();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(r.count(), afterStop);
    EXPECT_EQ(player.framesDelivered(), qint64(afterStop));

    std::lock_guard lock(r.mutex);
    for (size_t i = 0; i < r.widths.size(); ++i)
        EXPECT_EQ(r.widths[i], int(i) + 1);
    EXPECT_NE(r.thread, std::this_thread::get_id());
    // Indices start at 0, so after five frames the last index is 4.
    EXPECT_EQ(player.lastIndex(), qint64(r.widths.size()) - 1);
}

TEST(FramePlayerTest, PauseHoldsFramesAcrossStopAndStartUntilResumed)
{
    Recorder r;
    camera::FramePlayer player(r.producer(), r.sink(), 2ms);
    player.start();
    ASSERT_TRUE(waitForFrames(r, 2));
    player.pause();
    const size_t held = r.count();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(r.count(), held);

    // As a camera session: stopping and starting again does not undo a pause.
    player.stop();
    player.start();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(r.count(), held);
    EXPECT_TRUE(player.isRunning());
    EXPECT_TRUE(player.isPaused());

    player.resume();
    ASSERT_TRUE(waitForFrames(r, held + 3));
    player.stop();
    std::lock_guard lock(r.mutex);
    // Numbering goes on where it stopped: nothing was produced while paused.
    EXPECT_EQ(r.widths[held], int(held) + 1);
}

TEST(FramePlayerTest, ProducerSeesTheCurrentOrientation)
{
    Recorder r;
    camera::FramePlayer player(r.producer(), r.sink(), 2ms);
    player.setPortrait(false);
    player.start();
    ASSERT_TRUE(waitForFrames(r, 2));
    player.pause();
    player.setPortrait(true);
    // The player is paused, so the count stands still and the two further frames are made after
    // the change to portrait.
    const size_t before = r.count();
    player.resume();
    ASSERT_TRUE(waitForFrames(r, before + 2));
    player.stop();
    std::lock_guard lock(r.mutex);
    EXPECT_FALSE(r.portraits.front());
    EXPECT_TRUE(r.portraits.back());
}

TEST(FramePlayerTest, NullFramesAreNotDelivered)
{
    // Atomic because the player's thread counts while the test reads.
    std::atomic<int> produced{0};
    std::atomic<int> delivered{0};
    camera::FramePlayer player([&](qint64, bool) { ++produced; return QImage(); },
                               [&](const QImage&) { ++delivered; }, 1ms);
    player.start();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The deadline keeps the test from hanging if the producer is never called.
    while (produced < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    player.stop();
    EXPECT_GE(produced.load(), 3);
    EXPECT_EQ(delivered.load(), 0);
    // Null frames do not count as delivered, so the index stays at −1, before the first frame.
    EXPECT_EQ(player.lastIndex(), -1);
}

} // namespace
