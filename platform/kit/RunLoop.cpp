/*
 * Runs functions once after a delay, on Qt timers or, while a TestClock exists, on time moved by
 * hand. The handle shares each call's state with the timer or test queue, so cancel() only marks
 * it done and runCall() then skips it. advance() goes from one due call to the next, stepping
 * animations before each and once at the end.
 */
#include "platform/kit/RunLoop.h"

#include "platform/kit/AnimatorPrivate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace kit {

struct DelayedCall::State
{
    std::function<void()> fn;
    QPointer<QObject> context;
    bool hasContext = false;
    bool done = false; // ran or cancelled
    double due = 0;
    quint64 sequence = 0;
};

namespace {

TestClock* g_testClock = nullptr;
std::vector<std::shared_ptr<DelayedCall::State>> g_testQueue; // calls waiting on the test clock
quint64 g_sequence = 0;

void runCall(const std::shared_ptr<DelayedCall::State>& state)
{
    if (state->done)
        return;
    // Marked done first, so isPending() is already false inside fn; the local fn keeps the closure
    // alive while it runs.
    state->done = true;
    auto fn = std::move(state->fn);
    state->fn = nullptr;
    // A context that was given and has since died drops the call; hasContext tells this from none
    // given.
    if (state->hasContext && !state->context)
        return;
    if (fn)
        fn();
}

} // namespace

void DelayedCall::cancel()
{
    if (m_state) {
        m_state->done = true;
        m_state->fn = nullptr;
    }
}

bool DelayedCall::isPending() const
{
    return m_state && !m_state->done;
}

DelayedCall RunLoop::after(double seconds, std::function<void()> fn, QObject* context)
{
    auto state = std::make_shared<DelayedCall::State>();
    state->fn = std::move(fn);
    state->context = context;
    state->hasContext = context != nullptr;
    state->sequence = ++g_sequence;
    // Only NaN differs from itself; like a negative delay it becomes zero.
    if (seconds < 0 || seconds != seconds)
        seconds = 0;
    if (g_testClock) {
        state->due = g_testClock->now() + seconds;
        g_testQueue.push_back(state);
    } else {
        state->due = now() + seconds;
        QObject* receiver = context ? context : QCoreApplication::instance();
        // Rounds to the nearest millisecond and caps at the largest int: 0.0167 s gives 16.7 + 0.5
        // = 17.2, so 17 ms.
        const int ms = int(std::min(seconds * 1000.0 + 0.5, 2147483647.0));
        if (receiver)
            QTimer::singleShot(ms, Qt::PreciseTimer, receiver, [state] { runCall(state); });
    }
    return DelayedCall(state);
}

double RunLoop::now()
{
    if (g_testClock)
        return g_testClock->now();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return double(timer.nsecsElapsed()) / 1e9 + 1000.0;
}

TestClock::TestClock()
{
    g_testClock = this;
    g_testQueue.clear();
}

// Animations finish while this clock is still current, so calls they queue on it are dropped below
// as well.
TestClock::~TestClock()
{
    // Animations timed on this clock cannot continue on real time.
    detail::finishAllAnimations();
    for (auto& state : g_testQueue) {
        state->done = true;
        state->fn = nullptr;
    }
    g_testQueue.clear();
    if (g_testClock == this)
        g_testClock = nullptr;
}

TestClock* TestClock::current()
{
    return g_testClock;
}

void TestClock::advance(double seconds)
{
    const double target = m_now + std::max(0.0, seconds);
    for (;;) {
        std::erase_if(g_testQueue, [](const auto& s) { return s->done; });
        auto next = std::min_element(g_testQueue.begin(), g_testQueue.end(), [](const auto& a, const auto& b) {
            return a->due < b->due || (a->due == b->due && a->sequence < b->sequence);
        });
        if (next == g_testQueue.end() || (*next)->due > target)
            break;
        auto state = *next;
        // Taken out before it runs, because fn may queue more calls and move the vector's storage.
        // From time 10, advance(1) runs a call due at 10.4, and one it queues with a 0.5 delay
        // runs at 10.9 in the same pass.
        g_testQueue.erase(next);
        m_now = std::max(m_now, state->due);
        detail::stepAnimations();
        runCall(state);
    }
    m_now = target;
    detail::stepAnimations();
}

int TestClock::pendingCount() const
{
    return int(std::count_if(g_testQueue.begin(), g_testQueue.end(), [](const auto& s) { return !s->done; }));
}

} // namespace kit
