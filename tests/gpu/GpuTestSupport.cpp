/*
 * Builds repeatable inputs for the pipeline tests and controls when the shared queue runs; equal
 * seeds give equal pixels. A test can close the queue with a QueueGate, enqueue work behind it,
 * release the gate and then call settle(). That order matters, because waiting for an idle queue
 * behind a closed gate would not end. Recorded frames arrive on the queue and are read by the
 * test, so a mutex guards them.
 */
#include "tests/gpu/GpuTestSupport.h"

#include "platform/gpu/Pipeline.h"

#include <QCoreApplication>

namespace gputest {

QImage identityTable()
{
    QImage t(512, 512, QImage::Format_RGBA8888);
    for (int y = 0; y < 512; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(t.scanLine(y));
        for (int x = 0; x < 512; ++x) {
            const int tile = (y / 64) * 8 + x / 64;
            const int r = x % 64, g = y % 64;
            // Scales 0..63 to 0..255, rounding to nearest: 32 gives 8191 / 63 = 130.
            auto level = [](int v) { return std::uint32_t((v * 255 + 31) / 63); };
            row[x] = level(r) | (level(g) << 8) | (level(tile) << 16) | 0xFF000000u;
        }
    }
    return t;
}

QImage flatTileTable(const std::function<QRgb(int tile)>& colourOfTile)
{
    QImage t(512, 512, QImage::Format_RGBA8888);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            t.setPixel(x, y, colourOfTile((y / 64) * 8 + x / 64));
    return t;
}

std::vector<std::uint32_t> randomPixels(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> v(static_cast<std::size_t>(count));
    for (auto& p : v)
        p = rng();
    return v;
}

QImage randomImage(int width, int height, unsigned seed)
{
    QImage img(width, height, QImage::Format_RGBA8888);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = rng();
    }
    return img;
}

QImage solid(int width, int height, QRgb rgba, QImage::Format format)
{
    QImage img(width, height, format);
    img.fill(QColor::fromRgba(rgba));
    return img;
}

std::uint32_t pixelWord(const QImage& image, int x, int y)
{
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x];
}

int channelOf(std::uint32_t word, int c)
{
    return int((word >> (8 * c)) & 0xFF);
}

void settle()
{
    // Wait first: events posted by work still running would otherwise miss the delivery below.
    gpu::Pipeline::shared().waitUntilIdle();
    QCoreApplication::processEvents();
}

QueueGate::QueueGate()
{
    auto opened = m_open.get_future().share();
    gpu::Pipeline::shared().enqueue([opened] { opened.wait(); });
}

// Opens the gate even if a test leaves early, so the queue is not left blocked.
QueueGate::~QueueGate()
{
    release();
}

void QueueGate::release()
{
    // A promise accepts only one value; a second set_value would throw.
    if (!m_released) {
        m_released = true;
        m_open.set_value();
    }
}

int RecordingTarget::frames() const
{
    std::lock_guard lock(m_mutex);
    return int(m_frames.size());
}

// Gives an empty Frame if nothing has arrived.
gpu::Frame RecordingTarget::last() const
{
    std::lock_guard lock(m_mutex);
    return m_frames.empty() ? gpu::Frame() : m_frames.back();
}

void RecordingTarget::receiveFrame(const gpu::Frame& frame, int)
{
    std::lock_guard lock(m_mutex);
    m_frames.push_back(frame);
}

} // namespace gputest
