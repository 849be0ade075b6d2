/*
 * Turns touch points and wheel steps into calls on gesture recognisers and views, and decides
 * which recogniser wins. The first touch of a sequence fixes, by hit test, the view and the
 * enabled recognisers from it up through its superviews; changes go to these recognisers first and
 * then to the view. Requests for a state pass through recognizerRequestedState() to applyState()
 * and tryStart(), which arbitrate within one group. After the last touch, undecided recognisers
 * fail unless they wait for more, held ends go out and finished recognisers reset. m_depth makes
 * settling and the idle signal wait for the outermost call.
 */
#include "platform/kit/EventDispatcher.h"

#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"

#include <QLineF>

#include <algorithm>

namespace kit {

using State = GestureRecognizer::State;

namespace {

bool isActive(State s)
{
    return s == State::Began || s == State::Changed;
}

bool isTerminal(State s)
{
    return s == State::Ended || s == State::Cancelled || s == State::Failed;
}

} // namespace

QPointF Touch::locationIn(const View* view) const
{
    // Without a view the location is returned as it was dispatched.
    return view ? view->convertPointFromView(m_location, nullptr) : m_location;
}

QPointF Touch::previousLocationIn(const View* view) const
{
    return view ? view->convertPointFromView(m_previousLocation, nullptr) : m_previousLocation;
}

// One touch that is down. Records live on the heap, so the Touch pointers given to recognisers
// stay valid while others come and go in m_touches.
struct EventDispatcher::TouchRecord
{
    Touch touch;
    bool toView = false; // delivered to the sequence's view
};

// A touch-ended held back from a view while recognisers are undecided.
struct EventDispatcher::HeldEnd
{
    QPointer<View> view;
    // Copies, because dispatch() erases the records of lifted touches before the held end is
    // delivered.
    std::vector<Touch> touches;
};

// A run of synthetic pinch or rotation steps, with its own recogniser group and the timer that
// ends it once the steps stop.
struct EventDispatcher::WheelSession
{
    Group group;
    DelayedCall end;
};

EventDispatcher::EventDispatcher(View* root, QObject* parent) : QObject(parent), m_root(root) {}

EventDispatcher::~EventDispatcher()
{
    // A recogniser may meanwhile belong to another dispatcher, so only pointers back to this one
    // are cleared.
    for (const auto& r : m_recognizers) {
        if (r && r->m_dispatcher == this)
            r->m_dispatcher = nullptr;
    }
    if (m_wheel) {
        // The pending call captures this dispatcher and must not run after it is gone.
        m_wheel->end.cancel();
        for (const auto& r : m_wheel->group) {
            if (r && r->m_dispatcher == this)
                r->m_dispatcher = nullptr;
        }
    }
}

QList<const Touch*> EventDispatcher::allTouches() const
{
    QList<const Touch*> all;
    for (const auto& [id, record] : m_touches)
        all.append(&record->touch);
    return all;
}

// --- Input ----------------------------------------------------------------------------------

void EventDispatcher::dispatch(const QList<TouchPoint>& changed, double timestamp)
{
    if (timestamp < 0)
        timestamp = RunLoop::now();
    // While the depth is above zero, settle() and notifyIfIdle() return at once, so a state
    // request made from a handler cannot reset recognisers in the middle of delivery.
    ++m_depth;
    QList<Touch*> changedTouches;
    for (const TouchPoint& point : changed) {
        auto it = m_touches.find(point.id);
        TouchPhase phase = point.phase;
        if (phase == TouchPhase::Began && it == m_touches.end()) {
            const bool first = m_touches.empty();
            // Runs before the new record is stored, since resetFinished() does nothing while
            // m_touches holds a touch.
            if (first)
                startSequence(point.location);
            auto record = std::make_unique<TouchRecord>();
            Touch& t = record->touch;
            t.m_id = point.id;
            t.m_phase = TouchPhase::Began;
            t.m_location = t.m_previousLocation = t.m_startLocation = point.location;
            t.m_timestamp = timestamp;
            t.m_view = m_sequenceView;
            t.m_tapCount = 1;
            // The interval runs from the last lift to this touch-down. A close enough second tap
            // after a count of 1 gets 2, a third gets 3. A further finger in the same sequence
            // stays at 1.
            if (first && timestamp - m_lastTapTime <= TapGestureRecognizer::kMaximumTapInterval &&
                QLineF(point.location, m_lastTapLocation).length() <= TapGestureRecognizer::kMaximumTapDistance)
                t.m_tapCount = m_lastTapCount + 1;
            bool viewHasTouch = false;
            for (const auto& [id, other] : m_touches)
                viewHasTouch = viewHasTouch || other->toView;
            // Decided once, at touch-down: while the view already has a touch, another reaches it
            // only if it accepts multiple touches. Recognisers are offered the touch either way.
            record->toView = m_sequenceView && (!viewHasTouch || m_sequenceView->isMultipleTouchEnabled());
            changedTouches.append(&record->touch);
            m_touches.emplace(point.id, std::move(record));
            continue;
        }
        if (it == m_touches.end())
            continue; // a move or lift of a touch we never saw go down
        // A second touch-down for an id that is already down is treated as a move.
        if (phase == TouchPhase::Began)
            phase = TouchPhase::Moved;
        Touch& t = it->second->touch;
        t.m_previousLocation = t.m_location;
        t.m_location = point.location;
        t.m_phase = phase;
        t.m_timestamp = timestamp;
        if (phase != TouchPhase::Stationary)
            changedTouches.append(&t);
    }

    if (!changedTouches.isEmpty()) {
        // Recognisers come first so that one starting now can cancel the view's touches before the
        // view sees this change. It also settles which recognisers are still undecided when the
        // view's touch-end is due.
        deliverToRecognizers(changedTouches);
        deliverToView(changedTouches);
    }

    // Lifted touches leave; remember a lone lift as a tap for the tap count.
    for (Touch* t : changedTouches) {
        if (t->m_phase != TouchPhase::Ended && t->m_phase != TouchPhase::Cancelled)
            continue;
        // A tap is the last touch left, lifted within the allowed movement of where it began. If
        // the last touch ends otherwise, the count goes to 0 and the time far into the past, so
        // the next touch-down starts again at 1.
        const bool tap = t->m_phase == TouchPhase::Ended && m_touches.size() == 1 &&
                         QLineF(t->m_startLocation, t->m_location).length() <= TapGestureRecognizer::kAllowableMovement;
        if (tap) {
            m_lastTapTime = timestamp;
            m_lastTapLocation = t->m_location;
            m_lastTapCount = t->m_tapCount;
        } else if (m_touches.size() == 1) {
            m_lastTapCount = 0;
            m_lastTapTime = -1e9;
        }
        // The record is about to be destroyed, so the recognisers must drop their pointers to it
        // first.
        for (const auto& r : m_recognizers) {
            if (r)
                r->m_touches.removeOne(t);
        }
        m_touches.erase(t->m_id);
    }
    --m_depth;
    // A dispatch nested in a handler leaves the closing steps to the outermost one.
    if (m_touches.empty() && m_depth == 0) {
        endOfSequence();
        notifyIfIdle();
    }
}

// Signals that neither touches nor a wheel session are in progress. settle() also comes here, so
// the signal can be sent again when a recogniser decides after the touches.
void EventDispatcher::notifyIfIdle()
{
    if (m_touches.empty() && !m_wheel && m_depth == 0)
        emit interactionEnded();
}

void EventDispatcher::cancelAllTouches()
{
    // The points are collected first because dispatch() erases entries from m_touches.
    QList<TouchPoint> points;
    for (const auto& [id, record] : m_touches)
        points.append({id, TouchPhase::Cancelled, record->touch.m_location});
    if (!points.isEmpty())
        dispatch(points);
}

void EventDispatcher::startSequence(const QPointF& location)
{
    View* hit = m_root ? m_root->hitTest(location) : nullptr;
    m_sequenceView = hit;
    m_viewTouchesCancelled = false;

    // The innermost view's recognisers come first, and the touches are later offered in this
    // order.
    Group chain;
    for (View* v = hit; v; v = v->superview()) {
        for (GestureRecognizer* r : v->gestureRecognizers()) {
            if (r->isEnabled())
                chain.append(r);
        }
    }
    // Undecided recognisers of the last sequence continue only where this
    // sequence reaches them (the next tap of a double tap); the others give up.
    const Group previous = m_recognizers;
    for (const auto& r : previous) {
        if (r && !chain.contains(r) && r->m_state == State::Possible)
            applyState(r, State::Failed, m_recognizers);
    }
    // Failing the leftovers may have settled the last undecided recogniser, so held ends go out
    // now. Both calls work on the old list and have to come before it is replaced.
    resolveHeldEnds();
    resetFinished();
    m_recognizers = chain;
    for (const auto& r : chain)
        r->m_dispatcher = this;
}

void EventDispatcher::deliverToRecognizers(const QList<Touch*>& changed)
{
    const QList<const Touch*> all = allTouches();
    // Callbacks can change m_recognizers or destroy a recogniser, so the loop runs over a copy of
    // guarded pointers.
    const Group group = m_recognizers;
    for (const auto& guard : group) {
        GestureRecognizer* r = guard;
        // Asked again before each later phase, because the previous callback may have ended,
        // disabled, deferred or destroyed the recogniser.
        auto stillListening = [&] {
            return guard && r->m_enabled && !r->m_hasDeferredState && !isTerminal(r->m_state);
        };
        if (!stillListening())
            continue;
        r->m_dispatcher = this;
        QList<const Touch*> began, moved, ended, cancelled;
        for (Touch* t : changed) {
            if (t->m_phase == TouchPhase::Began) {
                // A refused touch never enters the recogniser's list, so its moves and its lift
                // are skipped below as well.
                if (r->m_delegate && !r->m_delegate->shouldReceiveTouch(r, *t))
                    continue;
                r->m_touches.append(t);
                began.append(t);
                continue;
            }
            if (!r->m_touches.contains(t))
                continue;
            if (t->m_phase == TouchPhase::Moved)
                moved.append(t);
            else if (t->m_phase == TouchPhase::Ended)
                ended.append(t);
            else if (t->m_phase == TouchPhase::Cancelled)
                cancelled.append(t);
        }
        if (!began.isEmpty()) {
            r->m_lastLocation = r->centroid();
            r->touchesBegan(TouchSet(began, all));
        }
        if (!moved.isEmpty() && stillListening()) {
            r->m_lastLocation = r->centroid();
            r->touchesMoved(TouchSet(moved, all));
        }
        if (!ended.isEmpty() && stillListening()) {
            r->m_lastLocation = r->centroid();
            r->touchesEnded(TouchSet(ended, all));
        }
        if (!cancelled.isEmpty() && stillListening())
            r->touchesCancelled(TouchSet(cancelled, all));
        if (!guard)
            continue;
        // An undecided recogniser left without touches fails now, so that the
        // view does not wait for it.
        if (r->m_state == State::Possible && !r->m_hasDeferredState && (!ended.isEmpty() || !cancelled.isEmpty())) {
            // Lifted touches are still in the list until dispatch() removes them, so the phases
            // have to be looked at, not the size of the list.
            bool anyLeft = false;
            for (const Touch* t : r->m_touches)
                anyLeft = anyLeft || (t->phase() != TouchPhase::Ended && t->phase() != TouchPhase::Cancelled);
            if (!anyLeft && !r->waitsAfterTouchesEnded())
                applyState(r, State::Failed, m_recognizers);
        }
    }
}

void EventDispatcher::deliverToView(const QList<Touch*>& changed)
{
    if (!m_sequenceView || m_viewTouchesCancelled)
        return;
    QList<const Touch*> began, moved, ended, cancelled;
    for (Touch* t : changed) {
        auto it = m_touches.find(t->m_id);
        if (it == m_touches.end() || !it->second->toView)
            continue;
        switch (t->m_phase) {
        case TouchPhase::Began:
            began.append(t);
            break;
        case TouchPhase::Moved:
            moved.append(t);
            break;
        case TouchPhase::Ended:
            ended.append(t);
            break;
        case TouchPhase::Cancelled:
            cancelled.append(t);
            break;
        case TouchPhase::Stationary:
            break;
        }
    }
    const QList<const Touch*> all = allTouches();
    // Checked between the calls, since a handler may remove the view or let a gesture cancel its
    // touches.
    auto viewGone = [this] { return !m_sequenceView || m_viewTouchesCancelled; };
    if (!began.isEmpty())
        m_sequenceView->touchesBegan(TouchSet(began, all));
    if (!moved.isEmpty() && !viewGone())
        m_sequenceView->touchesMoved(TouchSet(moved, all));
    if (!ended.isEmpty() && !viewGone()) {
        // While a recogniser that delays touch-ends is undecided, the view must not act on the
        // lift. If that recogniser starts and cancels touches, the view gets a cancel instead; if
        // it fails, resolveHeldEnds() delivers the end.
        if (anyUndecided()) {
            HeldEnd held;
            held.view = m_sequenceView;
            for (const Touch* t : ended)
                held.touches.push_back(*t);
            m_heldEnds.push_back(std::move(held));
        } else {
            m_sequenceView->touchesEnded(TouchSet(ended, all));
        }
    }
    if (!cancelled.isEmpty() && !viewGone())
        m_sequenceView->touchesCancelled(TouchSet(cancelled, all));
}

// The order matters: failing the undecided recognisers releases the held ends, and the reset comes
// last because it puts failed recognisers back to Possible, where they would count as undecided
// again.
void EventDispatcher::endOfSequence()
{
    ++m_depth;
    failUndecided();
    resolveHeldEnds();
    resetFinished();
    --m_depth;
}

// Does the closing work for a decision made outside dispatch(), such as one that falls after the
// last lift. It returns early inside nested work or while touches are down.
void EventDispatcher::settle()
{
    if (m_depth > 0 || !m_touches.empty())
        return;
    ++m_depth;
    resolveHeldEnds();
    resetFinished();
    --m_depth;
    // A recogniser deciding after the touches (a tap that waited for a second
    // one) acts only now.
    notifyIfIdle();
}

void EventDispatcher::failUndecided()
{
    const Group group = m_recognizers;
    for (const auto& r : group) {
        // Two kinds stay undecided: those waiting for another recogniser to fail, and those that
        // expect a further touch.
        if (r && r->m_state == State::Possible && !r->m_hasDeferredState && !r->waitsAfterTouchesEnded())
            applyState(r, State::Failed, m_recognizers);
    }
}

// A recogniser with a deferred start counts too, because its state is still Possible.
bool EventDispatcher::anyUndecided() const
{
    for (const auto& r : m_recognizers) {
        if (r && r->m_enabled && r->m_state == State::Possible && r->m_delaysTouchesEnded)
            return true;
    }
    return false;
}

void EventDispatcher::resolveHeldEnds()
{
    if (m_heldEnds.empty() || anyUndecided())
        return;
    // The list is emptied before any view is called, so a handler that leads back here cannot
    // deliver the same end twice.
    std::vector<HeldEnd> held = std::move(m_heldEnds);
    m_heldEnds.clear();
    for (HeldEnd& h : held) {
        if (!h.view)
            continue;
        QList<const Touch*> touches;
        for (const Touch& t : h.touches)
            touches.append(&t);
        h.view->touchesEnded(TouchSet(touches, touches));
    }
}

void EventDispatcher::resetFinished()
{
    if (!m_touches.empty())
        return;
    const Group group = m_recognizers;
    for (const auto& r : group) {
        // Recognisers still Possible stay in the list, so that a double tap can carry on with the
        // next touch.
        if (!r || !isTerminal(r->m_state))
            continue;
        r->m_state = State::Possible;
        r->m_hasDeferredState = false;
        r->m_touches.clear();
        r->reset();
        m_recognizers.removeOne(r);
    }
    m_recognizers.removeAll(nullptr);
}

// --- Arbitration --------------------------------------------------------------------------

bool EventDispatcher::simultaneous(GestureRecognizer* a, GestureRecognizer* b) const
{
    // One delegate's consent is enough for both to run together.
    return (a->m_delegate && a->m_delegate->shouldRecognizeSimultaneously(a, b)) ||
           (b->m_delegate && b->m_delegate->shouldRecognizeSimultaneously(b, a));
}

// Picks the group to arbitrate in: the one being stepped, else the touch sequence, else the wheel
// session.
void EventDispatcher::recognizerRequestedState(GestureRecognizer* recognizer, State state)
{
    Group* group = m_currentGroup ? m_currentGroup : &m_recognizers;
    if (!group->contains(recognizer)) {
        if (m_wheel && m_wheel->group.contains(recognizer))
            group = &m_wheel->group;
        else if (!m_recognizers.contains(recognizer)) {
            // Not part of any input now: nothing to arbitrate with.
            Group alone{recognizer};
            // A group of its own also differs from m_recognizers, so tryStart() neither asks the
            // touched view nor cancels its touches.
            applyState(recognizer, state, alone);
            return;
        }
    }
    applyState(recognizer, state, *group);
    settle();
}

// Turns a requested state into an allowed transition. From Possible, Began and Ended go through
// tryStart(), and Failed or Cancelled become Failed without actions. From Began or Changed, a
// repeated Began becomes Changed, Failed becomes Cancelled, and the actions run. A terminal state
// ignores requests until the reset.
void EventDispatcher::applyState(GestureRecognizer* r, State s, Group& group)
{
    const State old = r->m_state;
    if (old == State::Possible) {
        if (r->m_hasDeferredState) {
            // Failing while waiting gives up the stored start, and whoever waits for this
            // recogniser may now go ahead.
            if (s == State::Failed || s == State::Cancelled) {
                r->m_hasDeferredState = false;
                r->m_state = State::Failed;
                recognizerFailed(r, group);
            }
            return; // already waiting to start
        }
        if (!r->m_enabled)
            return;
        if (s == State::Began || s == State::Ended)
            tryStart(r, s, group);
        else if (s == State::Failed || s == State::Cancelled) {
            r->m_state = State::Failed;
            recognizerFailed(r, group);
        }
        return;
    }
    if (isActive(old)) {
        switch (s) {
        case State::Changed:
        case State::Ended:
        case State::Cancelled:
            r->m_state = s;
            break;
        case State::Began:
            r->m_state = State::Changed;
            break;
        case State::Failed:
            r->m_state = State::Cancelled;
            break;
        case State::Possible:
            return;
        }
        sendActions(r);
    }
}

// Lets a recogniser start if nothing forbids it; the result is false when it failed or was
// deferred. A discrete gesture arrives with Ended, a continuous one with Began.
bool EventDispatcher::tryStart(GestureRecognizer* r, State s, Group& group)
{
    auto fail = [&] {
        r->m_state = State::Failed;
        r->m_hasDeferredState = false;
        recognizerFailed(r, group);
        return false;
    };
    for (const auto& required : r->m_requiredToFail) {
        if (!required || !group.contains(required))
            continue; // not part of this input, so it cannot be recognised
        // For a single tap that requires a double tap to fail: while the double tap is Possible,
        // the single tap's Ended is stored. When the double tap fails, recognizerFailed() tries
        // again with Ended; if it is recognised, the single tap fails.
        switch (required->m_state) {
        case State::Possible:
            r->m_hasDeferredState = true;
            r->m_deferredState = s;
            return false;
        case State::Failed:
            break;
        default:
            return fail(); // it was recognised
        }
    }
    // Asked after the requirements are met, so a deferred recogniser's delegate decides when it
    // really starts, not when it was deferred.
    if (r->m_delegate && !r->m_delegate->shouldBegin(r))
        return fail();
    // The touched view may keep its touches from an ancestor's recogniser.
    if (&group == &m_recognizers && m_sequenceView && r->view() && r->view() != m_sequenceView &&
        m_sequenceView->isDescendantOf(r->view()) && !m_sequenceView->shouldLetGestureBegin(r))
        return fail();
    for (const auto& other : group) {
        if (!other || other == r || !isActive(other->m_state))
            continue;
        if (!simultaneous(r, other) && other->canPrevent(r) && r->canBePreventedBy(other))
            return fail();
    }
    // Set before the others are failed, because each failure may start a waiting recogniser, which
    // must see this one as active after Began.
    r->m_state = s;
    r->m_hasDeferredState = false;
    QPointer<GestureRecognizer> guard(r);
    const Group others = group;
    for (const auto& other : others) {
        if (!other || other == r || other->m_state != State::Possible)
            continue;
        // A recogniser that requires this one to fail loses even if the two could run together.
        const bool dependent = other->m_requiredToFail.contains(r);
        if (dependent || (!simultaneous(r, other) && r->canPrevent(other) && other->canBePreventedBy(r))) {
            other->m_state = State::Failed;
            other->m_hasDeferredState = false;
            recognizerFailed(other, group);
        }
    }
    if (!guard)
        return true;
    // Read before the actions run, since an action may destroy the recogniser.
    const bool cancels = r->m_cancelsTouchesInView && &group == &m_recognizers;
    sendActions(r);
    if (cancels)
        cancelViewTouches();
    return true;
}

void EventDispatcher::recognizerFailed(GestureRecognizer* r, Group& group)
{
    const Group others = group;
    for (const auto& other : others) {
        if (!other || other == r || !other->m_hasDeferredState || !other->m_requiredToFail.contains(r))
            continue;
        const State wanted = other->m_deferredState;
        // Cleared before the retry, so that tryStart() can store the start anew if another
        // requirement is still open.
        other->m_hasDeferredState = false;
        tryStart(other, wanted, group); // defers again while another requirement is undecided
    }
}

void EventDispatcher::sendActions(GestureRecognizer* r)
{
    QPointer<GestureRecognizer> guard(r);
    // An action may alter the list or destroy the recogniser, hence the copy and the guard.
    const QList<GestureRecognizer::Action> actions = r->m_actions;
    for (const auto& action : actions) {
        if (!guard)
            return;
        action(r);
    }
}

void EventDispatcher::cancelViewTouches()
{
    if (!m_viewTouchesCancelled) {
        // Set before the view is called, so that the view is told once per sequence and
        // deliverToView() sends it nothing more.
        m_viewTouchesCancelled = true;
        std::vector<Touch> copies;
        for (const auto& [id, record] : m_touches) {
            if (record->toView) {
                // The phase is changed on a copy because recognisers go on using the real record.
                copies.push_back(record->touch);
                copies.back().m_phase = TouchPhase::Cancelled;
            }
        }
        if (m_sequenceView && !copies.empty()) {
            QList<const Touch*> touches;
            for (const Touch& t : copies)
                touches.append(&t);
            m_sequenceView->touchesCancelled(TouchSet(touches, touches));
        }
    }
    // Ends still held back turn into cancels, so the view does not treat a touch claimed by a
    // gesture as a completed one.
    std::vector<HeldEnd> held = std::move(m_heldEnds);
    m_heldEnds.clear();
    for (HeldEnd& h : held) {
        if (!h.view)
            continue;
        QList<const Touch*> touches;
        for (Touch& t : h.touches) {
            t.m_phase = TouchPhase::Cancelled;
            touches.append(&t);
        }
        h.view->touchesCancelled(TouchSet(touches, touches));
    }
}

void EventDispatcher::recognizerDisabled(GestureRecognizer* r)
{
    Group* group = &m_recognizers;
    if (!m_recognizers.contains(r) && m_wheel && m_wheel->group.contains(r))
        group = &m_wheel->group;
    // An active recogniser reports Cancelled to its actions; an undecided one fails silently and
    // releases those waiting for it.
    if (isActive(r->m_state)) {
        r->m_state = State::Cancelled;
        sendActions(r);
    } else if (r->m_state == State::Possible) {
        r->m_hasDeferredState = false;
        r->m_state = State::Failed;
        recognizerFailed(r, *group);
    }
    // A member of a group keeps its terminal state for now, so that it takes no further part in
    // the current input; the group's own reset brings it back.
    if (!group->contains(r)) {
        // Not part of any input: back to the start at once.
        r->m_state = State::Possible;
        r->m_touches.clear();
        r->reset();
    }
    settle();
}

void EventDispatcher::recognizerDestroyed(GestureRecognizer* r)
{
    m_recognizers.removeAll(r);
    if (m_wheel)
        m_wheel->group.removeAll(r);
    // Whoever waited for this recogniser must not wait for ever: the requirement is dropped and a
    // deferred start is tried again, which may defer once more on another requirement.
    for (Group* group : {&m_recognizers, m_wheel ? &m_wheel->group : nullptr}) {
        if (!group)
            continue;
        const Group others = *group;
        for (const auto& other : others) {
            if (!other || !other->m_requiredToFail.contains(r))
                continue;
            other->m_requiredToFail.removeAll(r);
            if (other->m_hasDeferredState) {
                const State wanted = other->m_deferredState;
                other->m_hasDeferredState = false;
                tryStart(other, wanted, *group);
            }
        }
    }
    settle();
}

// --- Desktop stand-ins for two fingers -----------------------------------------------------

template <class R, class Step>
void EventDispatcher::syntheticGesture(const QPointF& location, Step step)
{
    // The first step hit-tests and collects both pinch and rotation recognisers, so the two kinds
    // arbitrate with each other. Later steps keep this group wherever the pointer is.
    if (!m_wheel) {
        m_wheel = std::make_unique<WheelSession>();
        View* hit = m_root ? m_root->hitTest(location) : nullptr;
        for (View* v = hit; v; v = v->superview()) {
            for (GestureRecognizer* r : v->gestureRecognizers()) {
                if (r->isEnabled() && (qobject_cast<PinchGestureRecognizer*>(r) || qobject_cast<RotationGestureRecognizer*>(r)))
                    m_wheel->group.append(r);
            }
        }
    }
    Group* previousGroup = m_currentGroup;
    // State requests made during a step are arbitrated in the wheel group, even for a recogniser
    // that is also in the touch sequence.
    m_currentGroup = &m_wheel->group;
    ++m_depth;
    const Group group = m_wheel->group;
    for (const auto& guard : group) {
        R* r = qobject_cast<R*>(guard.data());
        // One that failed or ended sits out the rest of the session, until endWheelSession()
        // resets it.
        if (!r || !r->isEnabled() || isTerminal(r->m_state))
            continue;
        r->m_dispatcher = this;
        step(r);
    }
    --m_depth;
    m_currentGroup = previousGroup;
    if (m_wheel) {
        // Each step restarts the timer, so the session ends kSyntheticGestureEnd after the last
        // one.
        m_wheel->end.cancel();
        m_wheel->end = RunLoop::after(kSyntheticGestureEnd, [this] { endWheelSession(); }, this);
    }
}

void EventDispatcher::syntheticPinch(const QPointF& location, qreal factor)
{
    syntheticGesture<PinchGestureRecognizer>(location,
                                             [&](PinchGestureRecognizer* r) { r->syntheticStep(factor, location); });
}

void EventDispatcher::syntheticRotation(const QPointF& location, qreal radians)
{
    syntheticGesture<RotationGestureRecognizer>(
        location, [&](RotationGestureRecognizer* r) { r->syntheticStep(radians, location); });
}

// Offers the scroll to the view under the pointer and then to its superviews until one takes it;
// false means that none did.
bool EventDispatcher::wheelScroll(const QPointF& location, const QPointF& delta)
{
    QPointer<View> v = m_root ? m_root->hitTest(location) : nullptr;
    while (v) {
        if (v->wheelScroll(delta))
            return true;
        v = v->superview();
    }
    return false;
}

void EventDispatcher::endWheelSession()
{
    if (!m_wheel)
        return;
    // Taken out of m_wheel first, so that a step triggered by an action opens a new session and
    // the idle check at the end no longer sees this one.
    std::unique_ptr<WheelSession> session = std::move(m_wheel);
    Group* previousGroup = m_currentGroup;
    m_currentGroup = &session->group;
    ++m_depth;
    const Group group = session->group;
    for (const auto& guard : group) {
        if (auto* pinch = qobject_cast<PinchGestureRecognizer*>(guard.data()))
            pinch->syntheticEnd();
        else if (auto* rotation = qobject_cast<RotationGestureRecognizer*>(guard.data()))
            rotation->syntheticEnd();
    }
    for (const auto& r : session->group) {
        // A recogniser also serving touches that are still down keeps its state; resetting it here
        // would break that sequence.
        if (!r || (m_recognizers.contains(r) && !m_touches.empty()))
            continue;
        r->m_state = State::Possible;
        r->m_hasDeferredState = false;
        r->reset();
    }
    --m_depth;
    m_currentGroup = previousGroup;
    notifyIfIdle();
}

} // namespace kit
