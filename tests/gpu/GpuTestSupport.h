#pragma once
// Tables, pictures and test doubles shared by the pipeline tests.
#include "platform/gpu/Node.h"
#include "platform/gpu/PreviewSink.h"

#include <QImage>
#include <QThread>

#include <cstdint>
#include <functional>
#include <future>
#include <random>
#include <vector>

namespace gputest {

// The identity table: tile t, pixel (r, g) holds (r/63, g/63, t/63).
QImage identityTable();
// A table whose every tile is one flat colour given by `colourOfTile`.
QImage flatTileTable(const std::function<QRgb(int tile)>& colourOfTile);
// Random RGBA pixels.
std::vector<std::uint32_t> randomPixels(int count, unsigned seed);
QImage randomImage(int width, int height, unsigned seed);
QImage solid(int width, int height, QRgb rgba, QImage::Format format = QImage::Format_RGBA8888);
// The pixel as (r, g, b, a) bytes.
std::uint32_t pixelWord(const QImage& image, int x, int y);
int channelOf(std::uint32_t word, int c);

// Lets the queue run everything, then delivers what it posted to the main thread.
void settle();

// Holds the processing queue at a point until released.
class QueueGate {
public:
    QueueGate();
    ~QueueGate();
    void release();

private:
    std::promise<void> m_open;
    bool m_released = false;
};

// Records the frames it receives (on the processing queue).
class RecordingTarget : public gpu::Target {
public:
    explicit RecordingTarget(int inputs = 1) : m_inputs(inputs) {}
    int inputCount() const override { return m_inputs; }
    int frames() const;
    gpu::Frame last() const;

protected:
    void receiveFrame(const gpu::Frame& frame, int index) override;

private:
    int m_inputs;
    mutable std::mutex m_mutex;
    std::vector<gpu::Frame> m_frames;
};

// Counts presented frames and remembers the thread they came on.
class CountingSink : public gpu::PreviewSink {
public:
    void presentFrame(const QImage& frame) override
    {
        ++presented;
        last = frame;
        onMainThread = onMainThread && QThread::currentThread() == mainThread;
    }
    int presented = 0;
    QImage last;
    bool onMainThread = true;
    QThread* mainThread = QThread::currentThread();
};

} // namespace gputest
