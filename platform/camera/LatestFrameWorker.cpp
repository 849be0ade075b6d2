/*
 * Passes frames to a single thread through a slot that holds one frame. Offering fills the slot
 * and wakes the thread, which empties it and runs the handler with the mutex released. The slot
 * and the busy flag together define idle, which waiters check under the same mutex.
 */
#include "platform/camera/LatestFrameWorker.h"

namespace camera {

// m_thread is declared last, so the mutex, conditions and flags exist before run starts using
// them.
LatestFrameWorker::LatestFrameWorker(Handler handler)
    : m_handler(std::move(handler))
    , m_thread([this] { run(); })
{
}

LatestFrameWorker::~LatestFrameWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_pending.reset();
    }
    m_wake.notify_all();
    m_thread.join();
}

void LatestFrameWorker::offer(const QVideoFrame& frame)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_quit)
            return;
        // If three frames arrive while the handler is busy, two are counted as dropped and the
        // third is handled next.
        if (m_pending)
            ++m_dropped;
        m_pending = frame;
    }
    m_wake.notify_one();
}

void LatestFrameWorker::discardPending()
{
    std::lock_guard lock(m_mutex);
    m_pending.reset();
    // A busy worker announces idleness itself when its handler returns.
    if (!m_busy)
        m_idle.notify_all();
}

void LatestFrameWorker::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_busy; });
}

qint64 LatestFrameWorker::droppedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

qint64 LatestFrameWorker::handledCount() const
{
    std::lock_guard lock(m_mutex);
    return m_handled;
}

void LatestFrameWorker::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_pending.has_value(); });
        if (m_quit)
            break;
        QVideoFrame frame = std::move(*m_pending);
        // A moved-from optional still holds a value, so without the reset the loop would take the
        // slot as full again.
        m_pending.reset();
        m_busy = true;
        lock.unlock();
        m_handler(frame);
        // Release the frame's buffer before taking the lock again: the
        // producer may be waiting to recycle it.
        frame = QVideoFrame();
        lock.lock();
        m_busy = false;
        ++m_handled;
        if (!m_pending)
            m_idle.notify_all();
    }
    m_busy = false;
    m_idle.notify_all();
}

} // namespace camera
