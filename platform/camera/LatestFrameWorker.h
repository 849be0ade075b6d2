#pragma once
// Hands video frames from whatever thread produces them to one worker thread
// that converts and delivers them. Only the newest frame waits: a frame that
// arrives while the worker is still busy replaces the one waiting, so a slow
// consumer sees fewer frames instead of older ones.
#include <QVideoFrame>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace camera {

class LatestFrameWorker {
public:
    using Handler = std::function<void(const QVideoFrame&)>;

    // `handler` runs on the worker thread, one frame at a time.
    explicit LatestFrameWorker(Handler handler);
    // Drops the frame still waiting and waits for the one being handled.
    ~LatestFrameWorker();

    LatestFrameWorker(const LatestFrameWorker&) = delete;
    LatestFrameWorker& operator=(const LatestFrameWorker&) = delete;

    // Any thread. Never blocks on the handler.
    void offer(const QVideoFrame& frame);
    // Forgets the frame waiting, if any (for example when capture stops).
    void discardPending();
    // Blocks until no frame is waiting or being handled.
    void waitUntilIdle();

    // Frames replaced before the worker took them.
    qint64 droppedCount() const;
    // Frames handed to the handler.
    qint64 handledCount() const;

private:
    void run();

    Handler m_handler;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<QVideoFrame> m_pending;
    bool m_busy = false;
    bool m_quit = false;
    qint64 m_dropped = 0;
    qint64 m_handled = 0;
    std::thread m_thread;
};

} // namespace camera
