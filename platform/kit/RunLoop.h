#pragma once
// Delayed calls on the main thread through a clock that tests can replace, so
// that a 2-second delay costs no real time in a test.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace kit {

// Handle of one delayed call. Copies refer to the same call; a default
// handle refers to none.
class DelayedCall
{
public:
    DelayedCall() = default;
    // The call will not run (nothing happens when it already ran).
    void cancel();
    bool isPending() const;

    struct State;
    explicit DelayedCall(std::shared_ptr<State> state) : m_state(std::move(state)) {}

private:
    std::shared_ptr<State> m_state;
};

class RunLoop
{
public:
    // Runs fn on the main thread once seconds have passed on the clock (at the
    // next turn of the event loop for 0). With a context object the call is
    // dropped if the object is gone by then.
    static DelayedCall after(double seconds, std::function<void()> fn, QObject* context = nullptr);
    // Seconds on the current clock: real monotonic time, or the test clock.
    static double now();
};

// While one exists, RunLoop runs on it instead of real time: delayed calls and
// animations wait until advance() moves the clock past their time.
class TestClock
{
public:
    TestClock();
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    double now() const { return m_now; }
    // Moves the clock forward, running every call that falls due in time order
    // (calls scheduled meanwhile included when due) and stepping animations.
    void advance(double seconds);
    // Calls scheduled and not yet run or cancelled.
    int pendingCount() const;

    static TestClock* current();

private:
    friend class RunLoop;
    double m_now = 1000.0;
};

} // namespace kit
