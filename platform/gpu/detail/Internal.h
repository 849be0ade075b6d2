#pragma once
// Internals shared by the pipeline's sources: the graph lock, the processing queue,
// the worker pool, and frame recipes with their band-wise evaluation.
#include "platform/gpu/Frame.h"
#include "platform/gpu/Kernels.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace gpu {
class PixelProgram;
}

namespace gpu::detail {

// Guards the graph (connections, stage inputs and parameters). Held by the
// processing queue for the whole of a render, and briefly by main-thread calls.
std::recursive_mutex& graphMutex();

// The serial processing queue.
class Queue {
public:
    struct Job {
        std::function<void()> fn;
        bool started = false;
    };

    Queue();
    ~Queue();

    std::shared_ptr<Job> post(std::function<void()> fn);
    // If `slot` holds a job that has not started, moves it to the back of the queue
    // and returns false; otherwise posts `fn` as a new job, stores it in `slot` and
    // returns true. `slot` is only touched under the queue's lock.
    bool postCoalesced(std::shared_ptr<Job>& slot, std::function<void()> fn);
    void waitIdle();
    bool onQueueThread() const { return std::this_thread::get_id() == m_threadId; }

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::list<std::shared_ptr<Job>> m_jobs;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
    std::thread::id m_threadId;
};

// Threads that share out the bands of one render. The calling thread always takes
// part, so a pool of one thread runs everything on the caller.
class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();

    void setThreads(int threads);
    int threads() const { return m_threads.load(); }

    // Runs fn(i) for every i in [0, count) and returns when all have run.
    void parallelFor(int count, const std::function<void(int)>& fn);

private:
    struct Task {
        const std::function<void(int)>* fn = nullptr;
        int count = 0;
        std::atomic<int> next{0};
        std::atomic<int> done{0};
    };
    void startThreads(int helpers);
    void stopThreads();
    void workerLoop();
    static void runIndices(Task& task, std::condition_variable& doneCv, std::mutex& mutex);

    std::atomic<int> m_threads{1};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Task>> m_tasks;
    std::vector<std::thread> m_helpers;
    bool m_stop = false;
};

WorkerPool& workers();

// Rows of an input as a kernel sees them.
struct RowInput {
    const std::uint32_t* data;
    int stride; // pixels
    std::uint32_t alphaOr;
};

// A frame: materialised pixels, or a recipe over input frames. Recipes read their
// `rowInputs` row by row in step with their own rows (same size), and their
// `wholeInputs` at any position (those are materialised before a pass).
class FrameNode {
public:
    FrameNode(QSize size, bool live) : m_size(size), m_live(live) {}
    virtual ~FrameNode() = default;

    QSize size() const { return m_size; }
    bool live() const { return m_live; }
    bool isMaterialised() const { return !m_image.isNull(); }
    const QImage& image() const { return m_image; }
    std::uint32_t alphaOr() const { return m_alphaOr; }

    std::vector<std::shared_ptr<FrameNode>> rowInputs;
    std::vector<std::shared_ptr<FrameNode>> wholeInputs;
    // Passes that have read this recipe without keeping its pixels.
    int pulls = 0;

    // Data derived from this frame's pixels, made once by `make` and kept with them.
    std::shared_ptr<const void> derived(int key, const std::function<std::shared_ptr<const void>()>& make) const;

    // Computes rows [y0, y1) into `out` (row stride `outStride` pixels). `in` holds
    // one entry per row input, pointing at row y0.
    virtual void compute(int y0, int y1, const RowInput* in, std::uint32_t* out, int outStride) const = 0;
    // Work a pass needs done once before its bands, run on all workers (the pass's
    // whole inputs are materialised by then).
    virtual void prepare() const {}
    // Rows [y0, y1) as they already are in memory somewhere (a crop on whole
    // pixels shows its input's rows), so a reader can take them without a copy.
    virtual bool rowsInPlace(int /*y0*/, int /*y1*/, RowInput& /*rows*/) const { return false; }

protected:
    friend QImage materialise(const std::shared_ptr<FrameNode>& node);
    friend std::shared_ptr<FrameNode> makeImageNode(QImage image, bool live);
    void setImage(QImage image);

private:
    QSize m_size;
    bool m_live;
    QImage m_image;
    std::uint32_t m_alphaOr = 0;
    mutable std::mutex m_derivedMutex;
    mutable std::vector<std::pair<int, std::shared_ptr<const void>>> m_derived;
};

// A materialised frame over `image` (RGBA8888 or RGBX8888), shared without copying.
std::shared_ptr<FrameNode> makeImageNode(QImage image, bool live);
// Bilinear sampling of `input` into `size` through `map`.
std::shared_ptr<FrameNode> makeSampleNode(std::shared_ptr<FrameNode> input, QSize size, kernels::SampleMap map,
                                          bool live);
// `input` resampled over the whole of `size` (same normalised coordinates).
std::shared_ptr<FrameNode> makeResampleNode(std::shared_ptr<FrameNode> input, QSize size, bool live);
std::shared_ptr<FrameNode> makeProgramNode(std::shared_ptr<FrameNode> input,
                                           std::shared_ptr<const PixelProgram> program, std::vector<float> params,
                                           bool live);
std::shared_ptr<FrameNode> makeLookupNode(std::shared_ptr<FrameNode> input, std::shared_ptr<FrameNode> table,
                                          bool live);
std::shared_ptr<FrameNode> makeBlendNode(std::shared_ptr<FrameNode> in0, std::shared_ptr<FrameNode> in1, bool live);

// Evaluates a recipe into pixels and keeps them in the node (which then drops its
// inputs). Recipes reached only through this one are fused into the same pass;
// recipes read a second time are materialised first. Processing queue only.
QImage materialise(const std::shared_ptr<FrameNode>& node);

// The frame's pixels in the format windows are drawn in: ARGB32 premultiplied, or
// RGB32 when every pixel is opaque. A recipe is converted band by band in the pass
// that evaluates it; its RGBA pixels are not kept. Processing queue only.
QImage materialiseForDisplay(const std::shared_ptr<FrameNode>& node);

// A new uninitialised frame. Large frames are backed by huge pages where the system
// offers them, which saves most of the page faults of touching a fresh picture.
QImage allocateFrame(QSize size, QImage::Format format = QImage::Format_RGBA8888);

// `image` as RGBA8888; an RGBX8888 image is copied with its alpha set to opaque.
QImage toRgba(const QImage& image);

// Converts anything that is not RGBA8888 or RGBX8888.
QImage toPipelineFormat(QImage image);

// Runs `fn` on the main thread's event loop (dropped when there is no application).
void postToMain(std::function<void()> fn);

} // namespace gpu::detail
