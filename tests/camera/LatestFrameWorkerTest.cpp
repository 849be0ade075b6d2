/*
 * Checks a worker that handles video frames on its own thread and keeps only the newest one
 * waiting. A gated handler holds the worker inside the first frame, so frames offered meanwhile
 * meet a busy worker and the outcome does not depend on timing. Frames are told apart by their
 * width.
 */
#include "platform/camera/LatestFrameWorker.h"

#include <QVideoFrameFormat>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

QVideoFrame frameOfWidth(int width)
{
    return QVideoFrame(QVideoFrameFormat(QSize(width, 1), QVideoFrameFormat::Format_RGBA8888));
}

// A handler that blocks until released, so the test controls when the worker
// is busy.
struct GatedHandler {
    std::mutex mutex;
    std::vector<int> widths;
    std::promise<void> entered;
    std::shared_future<void> gate;
    bool firstCall = true;
    std::thread::id thread;

    void operator()(const QVideoFrame& f)
    {
        bool first = false;
        {
            std::lock_guard lock(mutex);
            widths.push_back(f.width());
            thread = std::this_thread::get_id();
            // Only the first call signals and blocks; a second set_value() on the same promise
            // would throw.
            first = firstCall;
            firstCall = false;
        }
        if (first) {
            entered.set_value();
            gate.wait();
        }
    }
};

TEST(LatestFrameWorkerTest, WhileBusyOnlyTheNewestFrameWaits)
{
    std::promise<void> release;
    GatedHandler h;
    h.gate = release.get_future().share();
    auto entered = h.entered.get_future();
    // The handler holds a mutex and a promise and cannot be copied, so it is wrapped by reference.
    // It is declared before the worker and therefore outlives it.
    camera::LatestFrameWorker worker([&h](const QVideoFrame& f) { h(f); });

    worker.offer(frameOfWidth(1));
    entered.wait(); // the worker is now stuck in frame 1
    worker.offer(frameOfWidth(2));
    worker.offer(frameOfWidth(3));
    worker.offer(frameOfWidth(4));
    release.set_value();
    worker.waitUntilIdle();

    std::lock_guard lock(h.mutex);
    EXPECT_EQ(h.widths, (std::vector<int>{1, 4}));
    // Frames 2 and 3 were each replaced by a newer one; 1 and 4 were handled.
    EXPECT_EQ(worker.droppedCount(), 2);
    EXPECT_EQ(worker.handledCount(), 2);
    EXPECT_NE(h.thread, std::this_thread::get_id());
}

TEST(LatestFrameWorkerTest, DiscardedFrameIsNeverHandled)
{
    std::promise<void> release;
    GatedHandler h;
    h.gate = release.get_future().share();
    auto entered = h.entered.get_future();
    camera::LatestFrameWorker worker([&h](const QVideoFrame& f) { h(f); });

    worker.offer(frameOfWidth(1));
    entered.wait();
    worker.offer(frameOfWidth(2));
    // Has to come before the release, or the worker could take up frame 2 first.
    worker.discardPending();
    release.set_value();
    worker.waitUntilIdle();

    std::lock_guard lock(h.mutex);
    EXPECT_EQ(h.widths, (std::vector<int>{1}));
}

} // namespace
