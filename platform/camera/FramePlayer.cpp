/*
 * Runs one thread that makes a frame, hands it over and sleeps until the next is due. One mutex
 * guards the flags and counters, and it is released while the producer and sink run, so other
 * threads can change state meanwhile. The frame index carries on across stop and start.
 */
#include "platform/camera/FramePlayer.h"

namespace camera {

FramePlayer::FramePlayer(Producer producer, Sink sink, std::chrono::microseconds interval)
    : m_producer(std::move(producer))
    , m_sink(std::move(sink))
    , m_interval(interval)
{
}

FramePlayer::~FramePlayer()
{
    stop();
}

void FramePlayer::start()
{
    std::lock_guard lock(m_mutex);
    if (m_running)
        return;
    m_running = true;
    // The flag is still set from an earlier stop, and the new thread would end at once if it
    // stayed so.
    m_quit = false;
    m_thread = std::thread([this] { run(); });
}

void FramePlayer::stop()
{
    std::thread finished;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        m_running = false;
        m_quit = true;
        // The thread is moved out so that the join happens without the mutex, which run needs in
        // order to see the quit flag and finish.
        finished = std::move(m_thread);
    }
    m_wake.notify_all();
    if (finished.joinable())
        finished.join();
}

void FramePlayer::pause()
{
    std::unique_lock lock(m_mutex);
    m_paused = true;
    // From inside the sink there is nothing to wait for: the frame being
    // delivered is the caller's own.
    if (std::this_thread::get_id() != m_thread.get_id())
        m_settled.wait(lock, [this] { return !m_delivering; });
}

void FramePlayer::resume()
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_wake.notify_all();
}

bool FramePlayer::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool FramePlayer::isPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

void FramePlayer::setPortrait(bool portrait)
{
    std::lock_guard lock(m_mutex);
    m_portrait = portrait;
}

bool FramePlayer::portrait() const
{
    std::lock_guard lock(m_mutex);
    return m_portrait;
}

qint64 FramePlayer::framesDelivered() const
{
    std::lock_guard lock(m_mutex);
    return m_delivered;
}

qint64 FramePlayer::lastIndex() const
{
    std::lock_guard lock(m_mutex);
    return m_lastIndex;
}

void FramePlayer::run()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(m_mutex);
    auto due = Clock::now();
    while (!m_quit) {
        if (m_paused) {
            m_wake.wait(lock, [this] { return m_quit || !m_paused; });
            // The schedule restarts from now, so the time spent paused does not count as lateness.
            due = Clock::now();
            continue;
        }
        // An index is used up even when the producer returns a null image, so m_lastIndex can skip
        // numbers while m_delivered counts only real frames.
        const qint64 index = m_nextIndex++;
        const bool portrait = m_portrait;
        m_delivering = true;
        lock.unlock();
        const QImage frame = m_producer(index, portrait);
        if (!frame.isNull())
            m_sink(frame);
        lock.lock();
        m_delivering = false;
        if (!frame.isNull()) {
            m_lastIndex = index;
            ++m_delivered;
        }
        m_settled.notify_all();

        // A steady rate; a player that fell behind skips the missed ticks
        // instead of bursting to catch up.
        due += m_interval;
        const auto now = Clock::now();
        // With a 33.3 ms interval, a frame taking 10 ms waits the remaining 23.3 ms. One taking 50
        // ms is followed at once, and the schedule continues from there.
        if (due < now)
            due = now;
        m_wake.wait_until(lock, due, [this] { return m_quit || m_paused; });
    }
}

} // namespace camera
