#pragma once
// Plays generated or stored pictures as a camera would: on its own thread, at
// a steady rate, with start, pause, resume and stop. Frames are made by a
// producer and handed to a sink, both called on the player's thread.
#include <QImage>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace camera {

class FramePlayer {
public:
    // Makes frame number `index`; `portrait` is the current orientation.
    using Producer = std::function<QImage(qint64 index, bool portrait)>;
    using Sink = std::function<void(const QImage&)>;

    static constexpr std::chrono::microseconds kThirtyPerSecond{33333};

    FramePlayer(Producer producer, Sink sink,
                std::chrono::microseconds interval = kThirtyPerSecond);
    ~FramePlayer();

    FramePlayer(const FramePlayer&) = delete;
    FramePlayer& operator=(const FramePlayer&) = delete;

    // Frames flow while the player runs and is not paused. Pausing and
    // running are independent, as for a camera session: a player paused and
    // then stopped stays paused when started again until it is resumed.
    void start();
    // Returns after the thread has ended: no frame arrives afterwards.
    // Not to be called from the sink.
    void stop();
    // Returns once no frame is being delivered: none arrives afterwards
    // until resume.
    void pause();
    void resume();

    bool isRunning() const;
    bool isPaused() const;

    void setPortrait(bool portrait);
    bool portrait() const;

    // Frames handed to the sink so far.
    qint64 framesDelivered() const;
    // Index of the last frame handed to the sink, -1 before the first.
    qint64 lastIndex() const;

private:
    void run();

    Producer m_producer;
    Sink m_sink;
    std::chrono::microseconds m_interval;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;    // quit or resume
    std::condition_variable m_settled; // a delivery has finished
    bool m_running = false;
    bool m_quit = false;
    bool m_paused = false;
    bool m_delivering = false;
    bool m_portrait = true;
    qint64 m_nextIndex = 0;
    qint64 m_lastIndex = -1;
    qint64 m_delivered = 0;
    std::thread m_thread;
};

} // namespace camera
