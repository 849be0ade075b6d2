/*
 * Runs jobs one at a time on a single queue thread and splits loops over a pool of helper threads;
 * the shared Pipeline owns both. Posting to the queue returns at once, while parallelFor() makes
 * its caller work on the loop beside the helpers and returns when the whole loop is done. Queue
 * and pool guard their lists with separate mutexes, released while a job or loop body runs, so a
 * job may post further jobs.
 */
#include "platform/gpu/Pipeline.h"

#include "platform/gpu/detail/Internal.h"

#include <algorithm>
#include <atomic>
#include <future>

#if defined(__linux__)
#include <sched.h>
#endif

namespace gpu {

namespace detail {

std::recursive_mutex& graphMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// ---------------------------------------------------------------------------
// Queue

Queue::Queue()
{
    std::promise<void> ready;
    auto started = ready.get_future();
    m_thread = std::thread([this, &ready] {
        m_threadId = std::this_thread::get_id();
        ready.set_value();
        run();
    });
    // Waits until m_threadId is set, so that no caller can compare against it too early.
    started.wait();
}

Queue::~Queue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::shared_ptr<Queue::Job> Queue::post(std::function<void()> fn)
{
    auto job = std::make_shared<Job>();
    job->fn = std::move(fn);
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(job);
    }
    m_wake.notify_one();
    return job;
}

// If the job in `slot` is still waiting, it moves to the back and `fn` is dropped: with A, S, B
// queued, posting S again gives A, B, S. Otherwise a new job replaces the slot. `started` is read
// and written under m_mutex, so a job cannot begin during the check.
bool Queue::postCoalesced(std::shared_ptr<Job>& slot, std::function<void()> fn)
{
    std::unique_lock lock(m_mutex);
    if (slot && !slot->started) {
        const auto it = std::find(m_jobs.begin(), m_jobs.end(), slot);
        if (it != m_jobs.end()) {
            m_jobs.splice(m_jobs.end(), m_jobs, it);
            return false;
        }
    }
    slot = std::make_shared<Job>();
    slot->fn = std::move(fn);
    m_jobs.push_back(slot);
    lock.unlock();
    m_wake.notify_one();
    return true;
}

void Queue::waitIdle()
{
    // A job waiting here for itself to finish would never return.
    if (onQueueThread())
        return;
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void Queue::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        // Stop is tested before the list, so the running job finishes but those still queued are
        // discarded.
        if (m_stop)
            break;
        std::shared_ptr<Job> job = m_jobs.front();
        m_jobs.pop_front();
        job->started = true;
        m_busy = true;
        lock.unlock();
        job->fn();
        // Whatever the job captured is released here, before the queue reports idle.
        job->fn = nullptr;
        job.reset();
        lock.lock();
        m_busy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
    m_jobs.clear();
    m_busy = false;
    m_idle.notify_all();
}

// ---------------------------------------------------------------------------
// WorkerPool

WorkerPool::WorkerPool(int threads)
{
    setThreads(threads);
}

WorkerPool::~WorkerPool()
{
    stopThreads();
}

void WorkerPool::setThreads(int threads)
{
    threads = std::clamp(threads, 1, 64);
    stopThreads();
    m_threads = threads;
    // One helper fewer than asked, since the caller of parallelFor() works too: 4 threads means 3
    // helpers.
    startThreads(threads - 1);
}

void WorkerPool::startThreads(int helpers)
{
    std::lock_guard lock(m_mutex);
    m_stop = false;
    for (int i = 0; i < helpers; ++i)
        m_helpers.emplace_back([this] { workerLoop(); });
}

void WorkerPool::stopThreads()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_helpers)
        t.join();
    m_helpers.clear();
}

// Claims indices until they run out: with a count of 3, fetch_add hands out 0, 1, 2, and a 3 ends
// the loop. `done` counts finished calls, not claimed ones. The last one notifies under the mutex,
// so a waiter between its test and its sleep cannot miss it.
void WorkerPool::runIndices(Task& task, std::condition_variable& doneCv, std::mutex& mutex)
{
    for (;;) {
        const int i = task.next.fetch_add(1);
        if (i >= task.count)
            return;
        (*task.fn)(i);
        if (task.done.fetch_add(1) + 1 == task.count) {
            std::lock_guard lock(mutex);
            doneCv.notify_all();
        }
    }
}

void WorkerPool::workerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
        if (m_stop)
            return;
        std::shared_ptr<Task> task = m_tasks.front();
        if (task->next.load() >= task->count) {
            m_tasks.pop_front();
            continue;
        }
        lock.unlock();
        runIndices(*task, m_done, m_mutex);
        lock.lock();
        // Another helper may have popped this task already, leaving a different one in front.
        if (!m_tasks.empty() && m_tasks.front() == task)
            m_tasks.pop_front();
    }
}

void WorkerPool::parallelFor(int count, const std::function<void(int)>& fn)
{
    if (count <= 0)
        return;
    bool alone;
    {
        std::lock_guard lock(m_mutex);
        alone = m_helpers.empty();
    }
    if (count == 1 || alone) {
        for (int i = 0; i < count; ++i)
            fn(i);
        return;
    }
    auto task = std::make_shared<Task>();
    // Only a pointer to the caller's function is kept. The wait below makes it outlive its last
    // call; a late helper still holds the Task but finds no index left.
    task->fn = &fn;
    task->count = count;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(task);
    }
    m_wake.notify_all();
    runIndices(*task, m_done, m_mutex);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return task->done.load() == task->count; });
    const auto it = std::find(m_tasks.begin(), m_tasks.end(), task);
    if (it != m_tasks.end())
        m_tasks.erase(it);
}

WorkerPool& workers()
{
    return Pipeline::shared().workers();
}

} // namespace detail

// ---------------------------------------------------------------------------
// Pipeline

namespace {

int defaultWorkerThreads()
{
    int cpus = 0;
#if defined(__linux__)
    // The CPUs this process may use, not all the machine has: under taskset or a
    // container quota more threads would only take turns.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        cpus = CPU_COUNT(&set);
#endif
    if (cpus <= 0)
        cpus = int(std::thread::hardware_concurrency());
    // An unknown count of 0 becomes 1, and 16 CPUs become 8.
    return std::clamp(cpus, 1, 8);
}

} // namespace

// Members are destroyed in reverse order, so the queue joins its thread while the pool that a
// running job may use still exists.
struct Pipeline::State {
    std::atomic<int> maxTextureSide{8192};
    detail::WorkerPool pool{defaultWorkerThreads()};
    detail::Queue queue;
};

Pipeline::Pipeline() : d(std::make_unique<State>()) {}

Pipeline::~Pipeline() = default;

Pipeline& Pipeline::shared()
{
    static Pipeline pipeline;
    return pipeline;
}

void Pipeline::setMaxTextureSide(int side)
{
    if (side > 0)
        d->maxTextureSide = side;
}

int Pipeline::maxTextureSide() const
{
    return d->maxTextureSide;
}

void Pipeline::setWorkerThreads(int threads)
{
    d->pool.setThreads(threads);
}

int Pipeline::workerThreads() const
{
    return d->pool.threads();
}

void Pipeline::waitUntilIdle()
{
    d->queue.waitIdle();
}

void Pipeline::enqueue(std::function<void()> job)
{
    // An empty function is ignored, as calling it on the queue thread would throw.
    if (job)
        d->queue.post(std::move(job));
}

bool Pipeline::isProcessingThread() const
{
    return d->queue.onQueueThread();
}

detail::Queue& Pipeline::queue()
{
    return d->queue;
}

detail::WorkerPool& Pipeline::workers()
{
    return d->pool;
}

} // namespace gpu
