#pragma once
// The process-wide filter pipeline: one serial processing queue (its own thread) does
// all rendering; inside a render a kernel splits rows across worker threads.
#include <functional>
#include <memory>

namespace gpu {

namespace detail {
class Queue;
class WorkerPool;
}

class Pipeline {
public:
    static Pipeline& shared();

    // Largest side of an image a still-image source takes; larger images are scaled
    // down on creation keeping their aspect ratio. Default 8192.
    void setMaxTextureSide(int side);
    int maxTextureSide() const;

    // Threads a single render may split its rows across, the calling thread
    // included. Default: the CPUs this process may run on, at most 8.
    void setWorkerThreads(int threads);
    int workerThreads() const;

    // Blocks until the processing queue is empty and the current render has finished.
    void waitUntilIdle();

    // Runs `job` on the processing queue after everything queued before it.
    void enqueue(std::function<void()> job);

    // True on the processing queue's thread.
    bool isProcessingThread() const;

    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Internal: the queue and the worker pool.
    detail::Queue& queue();
    detail::WorkerPool& workers();

private:
    Pipeline();
    struct State;
    std::unique_ptr<State> d;
};

} // namespace gpu
