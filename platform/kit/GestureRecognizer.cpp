/*
 * Turns finger positions into tap, pinch, rotation and pan states, with the measurements handlers
 * read. The touches hooks update a subclass's own geometry first and then call setState, which
 * passes the request to the dispatcher when attached, so scale, rotation or translation must be
 * current before that call. The hooks count on touches() already holding the new fingers during
 * touchesBegan and still holding the lifting ones during touchesEnded, which is why they subtract
 * touches.count(). Distances and angles are kept in window points and converted to a view only
 * when asked for. reset() clears what one gesture gathered before the next begins.
 */
#include "platform/kit/GestureRecognizer.h"

#include "platform/kit/EventDispatcher.h"
#include "platform/kit/View.h"

#include <QLineF>

#include <cmath>

namespace kit {

namespace {

QPointF windowCentroid(const QList<const Touch*>& touches)
{
    QPointF sum;
    for (const Touch* t : touches)
        sum += t->windowLocation();
    // An empty list gives the origin instead of dividing by zero.
    return touches.isEmpty() ? QPointF() : sum / qreal(touches.size());
}

QPointF toView(const View* view, const QPointF& windowPoint)
{
    return view ? view->convertPointFromView(windowPoint, nullptr) : windowPoint;
}

// A window vector expressed in view's coordinates (linear part only).
QPointF vectorToView(const View* view, const QPointF& windowVector)
{
    if (!view)
        return windowVector;
    // Converting the origin as well and subtracting it removes the view's offset. If the view maps
    // (0, 0) to (-30, 0) and (10, 0) to (-20, 0), the vector is (10, 0), not (-20, 0).
    return view->convertPointFromView(windowVector, nullptr) - view->convertPointFromView(QPointF(0, 0), nullptr);
}

QPointF vectorFromView(const View* view, const QPointF& viewVector)
{
    if (!view)
        return viewVector;
    return view->convertPointToView(viewVector, nullptr) - view->convertPointToView(QPointF(0, 0), nullptr);
}

// True only between the start and the end of a continuous gesture. The subclasses use it to choose
// Ended over no request, and Cancelled over Failed.
bool isActive(GestureRecognizer::State s)
{
    return s == GestureRecognizer::State::Began || s == GestureRecognizer::State::Changed;
}

} // namespace

// --- Delegate defaults -----------------------------------------------------------

bool GestureRecognizerDelegate::shouldBegin(GestureRecognizer*)
{
    return true;
}

bool GestureRecognizerDelegate::shouldRecognizeSimultaneously(GestureRecognizer*, GestureRecognizer*)
{
    return false;
}

bool GestureRecognizerDelegate::shouldReceiveTouch(GestureRecognizer*, const Touch&)
{
    return true;
}

// --- Base ----------------------------------------------------------------------------

GestureRecognizer::GestureRecognizer(Action action)
{
    // An empty action is dropped, so the list holds only callables.
    if (action)
        m_actions.append(std::move(action));
}

// By now the subclass part is gone, so a virtual call made on this object from the dispatcher
// would reach the base versions.
GestureRecognizer::~GestureRecognizer()
{
    if (m_dispatcher)
        m_dispatcher->recognizerDestroyed(this);
}

void GestureRecognizer::addTarget(Action action)
{
    if (action)
        m_actions.append(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Stored before the dispatcher is told, so that it already sees the new value.
    m_enabled = enabled;
    if (!enabled) {
        if (m_dispatcher)
            m_dispatcher->recognizerDisabled(this);
        else if (m_state != State::Possible) {
            // With no dispatcher to arbitrate, the recogniser returns itself to Possible and drops
            // its touches before the subclass clears its own data.
            m_state = State::Possible;
            m_touches.clear();
            reset();
        }
    }
}

void GestureRecognizer::requireGestureRecognizerToFail(GestureRecognizer* other)
{
    // Null, this recogniser itself and duplicates are ignored; waiting for itself to fail could
    // never be satisfied sensibly.
    if (other && other != this && !m_requiredToFail.contains(other))
        m_requiredToFail.append(other);
}

// When attached, m_state is not written here: the dispatcher receives a request. Callers should
// therefore not assume that the requested state holds after the call.
void GestureRecognizer::setState(State state)
{
    if (m_dispatcher) {
        m_dispatcher->recognizerRequestedState(this, state);
        return;
    }
    m_state = state; // not attached to input: nothing to arbitrate
}

// Falls back to the stored location once no touches are held, so subclasses call setLastLocation
// before reporting an end.
QPointF GestureRecognizer::centroid() const
{
    return m_touches.isEmpty() ? m_lastLocation : windowCentroid(m_touches);
}

QPointF GestureRecognizer::locationInView(const View* view) const
{
    return toView(view, centroid());
}

QPointF GestureRecognizer::locationOfTouch(int index, const View* view) const
{
    // An index out of range yields the gesture's overall location instead of failing.
    if (index < 0 || index >= m_touches.size())
        return locationInView(view);
    return m_touches.at(index)->locationIn(view);
}

bool GestureRecognizer::canPrevent(const GestureRecognizer*) const
{
    return true;
}

bool GestureRecognizer::canBePreventedBy(const GestureRecognizer*) const
{
    return true;
}

const char* GestureRecognizer::stateName(State state)
{
    switch (state) {
    case State::Possible:
        return "possible";
    case State::Began:
        return "began";
    case State::Changed:
        return "changed";
    case State::Ended:
        return "ended";
    case State::Cancelled:
        return "cancelled";
    case State::Failed:
        return "failed";
    }
    return "?";
}

// Empty defaults let a subclass override only the phases it needs.
void GestureRecognizer::touchesBegan(const TouchSet&) {}
void GestureRecognizer::touchesMoved(const TouchSet&) {}
void GestureRecognizer::touchesEnded(const TouchSet&) {}
void GestureRecognizer::touchesCancelled(const TouchSet&) {}
void GestureRecognizer::reset() {}

// --- Tap -------------------------------------------------------------------------------

TapGestureRecognizer::TapGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

TapGestureRecognizer::~TapGestureRecognizer()
{
    // The pending callback captures this, so it must not outlive the object.
    m_timer.cancel();
}

// A tap needing fewer taps cannot prevent one needing more: a single tap (1 < 2) leaves a double
// tap free to go on counting. Equal or higher counts, and other kinds of recogniser, follow the
// base rule.
bool TapGestureRecognizer::canBePreventedBy(const GestureRecognizer* other) const
{
    if (auto* tap = qobject_cast<const TapGestureRecognizer*>(other)) {
        if (tap->numberOfTapsRequired() < m_tapsRequired)
            return false;
    }
    return GestureRecognizer::canBePreventedBy(other);
}

void TapGestureRecognizer::fail()
{
    m_timer.cancel();
    // Only an undecided tap can fail; a late movement or timeout leaves any other state alone.
    if (state() == State::Possible)
        setState(State::Failed);
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches)
{
    // The next tap has begun, so the limit on the pause between taps no longer applies.
    m_timer.cancel();
    // Equal counts mean that no finger was down before this event. Later taps are measured from
    // the first one, not from the previous one, so a series cannot drift away step by step.
    if (numberOfTouches() == touches.count()) {
        // The first fingers of a tap.
        const QPointF at = windowCentroid(touches.touches());
        if (m_taps == 0)
            m_firstTapLocation = at;
        else if (QLineF(at, m_firstTapLocation).length() > kMaximumTapDistance) {
            fail();
            return;
        }
    }
    // Remembers the peak number of fingers, because they may land and lift in separate events.
    // touchesEnded compares this peak with the required count.
    m_maxTouchesThisTap = std::max(m_maxTouchesThisTap, numberOfTouches());
    if (numberOfTouches() > m_touchesRequired)
        fail();
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches)
{
    Q_UNUSED(touches);
    // Checks every finger held, each against its own starting point. Movement of exactly
    // kAllowableMovement is still accepted.
    for (const Touch* t : this->touches()) {
        if (QLineF(t->windowLocation(), t->startWindowLocation()).length() > kAllowableMovement) {
            fail();
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches)
{
    // The lift can bring a new position of its own, so the movement limit is tested again here.
    for (const Touch* t : touches) {
        if (QLineF(t->windowLocation(), t->startWindowLocation()).length() > kAllowableMovement) {
            fail();
            return;
        }
    }
    if (numberOfTouches() - touches.count() > 0)
        return; // fingers of this tap are still down
    // Too many fingers have already failed in touchesBegan; this also catches too few. A
    // two-finger tap that only ever had one finger down has a peak of 1 and fails.
    if (m_maxTouchesThisTap != m_touchesRequired) {
        fail();
        return;
    }
    m_maxTouchesThisTap = 0;
    m_taps += 1;
    // Stored before the state request, so the location remains available when the touches are
    // gone.
    setLastLocation(windowCentroid(this->touches()));
    if (m_taps >= m_tapsRequired) {
        setState(State::Recognized);
        return;
    }
    // More taps are needed. If no finger lands within the interval, the timer fails the gesture;
    // touchesBegan cancels it otherwise.
    m_timer = RunLoop::after(kMaximumTapInterval, [this] { fail(); }, this);
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&)
{
    fail();
}

// m_firstTapLocation needs no clearing, since touchesBegan overwrites it while m_taps is 0.
void TapGestureRecognizer::reset()
{
    m_timer.cancel();
    m_taps = 0;
    m_maxTouchesThisTap = 0;
}

// True only in the pause between taps, such as after the first lift of a double tap. A new finger
// cancels the timer and so ends the wait.
bool TapGestureRecognizer::waitsAfterTouchesEnded() const
{
    return m_taps > 0 && m_taps < m_tapsRequired && m_timer.isPending();
}

// --- Pinch -----------------------------------------------------------------------------------

PinchGestureRecognizer::PinchGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

// Uses the first two touches only and returns 0 when there are fewer.
qreal PinchGestureRecognizer::currentDistance() const
{
    const auto& t = touches();
    if (t.size() < 2)
        return 0;
    return QLineF(t.at(0)->windowLocation(), t.at(1)->windowLocation()).length();
}

void PinchGestureRecognizer::setScale(qreal scale)
{
    m_scale = scale;
    // Moves the base so that later moves continue from the given scale. With fingers 200 apart,
    // setScale(1) makes the base 200, and 220 then reads as 1.1. A synthetic pinch needs no base,
    // because its steps multiply m_scale directly.
    if (!m_synthetic && touches().size() >= 2 && scale > 0)
        m_baseDistance = currentDistance() / scale;
}

QPointF PinchGestureRecognizer::locationInView(const View* view) const
{
    // A synthetic pinch has no fingers to average, so the point given with its last step is used.
    if (m_synthetic)
        return toView(view, m_syntheticLocation);
    return GestureRecognizer::locationInView(view);
}

void PinchGestureRecognizer::touchesBegan(const TouchSet& touches)
{
    // True only when the count crosses from below two to two or more, so a third finger does not
    // restart the measurement.
    if (numberOfTouches() >= 2 && numberOfTouches() - touches.count() < 2) {
        // The second finger arrived: distances count from here.
        m_startDistance = currentDistance();
        if (isActive(state()) && m_scale > 0)
            m_baseDistance = m_startDistance / m_scale;
    }
    m_lastTime = touches.anyTouch() ? touches.anyTouch()->timestamp() : 0;
}

void PinchGestureRecognizer::touchesMoved(const TouchSet& touches)
{
    if (numberOfTouches() < 2 || m_synthetic)
        return;
    const qreal d = currentDistance();
    const double now = touches.anyTouch() ? touches.anyTouch()->timestamp() : m_lastTime;
    if (state() == State::Possible) {
        // Pinching in or out both count. The scale begins at the full ratio: if 100 to 120 passes
        // the threshold, Began reports 1.2. A zero start distance is excluded because it would be
        // the divisor.
        if (std::fabs(d - m_startDistance) >= kHysteresis && m_startDistance > 0) {
            m_baseDistance = m_startDistance;
            m_scale = d / m_baseDistance;
            m_lastTime = now;
            setState(State::Began);
        }
        return;
    }
    if (isActive(state()) && m_baseDistance > 0) {
        const qreal previous = m_scale;
        m_scale = d / m_baseDistance;
        // With an unchanged timestamp the previous velocity stands, which avoids dividing by zero.
        if (now > m_lastTime)
            m_velocity = (m_scale - previous) / (now - m_lastTime);
        m_lastTime = now;
        setState(State::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet& touches)
{
    // With two fingers down and one lifting, 2 - 1 leaves fewer than two, so an active pinch ends.
    // An undecided one requests nothing here.
    if (numberOfTouches() - touches.count() < 2 && isActive(state()))
        setState(State::Ended);
}

void PinchGestureRecognizer::touchesCancelled(const TouchSet&)
{
    setState(isActive(state()) ? State::Cancelled : State::Failed);
}

void PinchGestureRecognizer::reset()
{
    m_scale = 1.0;
    m_velocity = 0;
    m_startDistance = 0;
    m_baseDistance = 0;
    m_synthetic = false;
}

void PinchGestureRecognizer::syntheticStep(qreal factor, const QPointF& windowPoint)
{
    // A zero or negative factor would destroy the scale, so it is ignored.
    if (factor <= 0)
        return;
    m_synthetic = true;
    m_syntheticLocation = windowPoint;
    setLastLocation(windowPoint);
    // The first step begins at once, without the distance threshold that fingers must pass. Later
    // steps compound: 1.1 followed by 1.1 gives 1.21.
    if (state() == State::Possible) {
        m_scale = factor;
        setState(State::Began);
    } else if (isActive(state())) {
        m_scale *= factor;
        setState(State::Changed);
    }
}

// m_synthetic stays set until reset(), so locationInView keeps answering with the synthetic point.
void PinchGestureRecognizer::syntheticEnd()
{
    if (isActive(state()))
        setState(State::Ended);
}

// --- Rotation ----------------------------------------------------------------------------------

RotationGestureRecognizer::RotationGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

qreal RotationGestureRecognizer::currentAngle() const
{
    const auto& t = touches();
    if (t.size() < 2)
        return 0;
    const QPointF d = t.at(1)->windowLocation() - t.at(0)->windowLocation();
    return std::atan2(d.y(), d.x());
}

void RotationGestureRecognizer::setRotation(qreal radians)
{
    m_rotation = radians;
    // The accumulated turn is kept and only the zero point moves. With 0.5 accumulated,
    // setRotation(0) makes the base 0.5, and a further 0.1 reads as 0.1.
    m_base = m_accumulated - radians;
}

QPointF RotationGestureRecognizer::locationInView(const View* view) const
{
    if (m_synthetic)
        return toView(view, m_syntheticLocation);
    return GestureRecognizer::locationInView(view);
}

void RotationGestureRecognizer::touchesBegan(const TouchSet& touches)
{
    // m_tracking makes the reference angle be taken once per pair, so a third finger does not
    // disturb it.
    if (numberOfTouches() >= 2 && !m_tracking) {
        m_tracking = true;
        m_previousAngle = currentAngle();
        if (!isActive(state())) {
            m_accumulated = 0;
            m_base = 0;
        }
    }
    m_lastTime = touches.anyTouch() ? touches.anyTouch()->timestamp() : 0;
}

void RotationGestureRecognizer::touchesMoved(const TouchSet& touches)
{
    if (!m_tracking || numberOfTouches() < 2 || m_synthetic)
        return;
    const qreal angle = currentAngle();
    qreal delta = angle - m_previousAngle;
    // atan2 jumps at half a turn, so the step is brought into the range from -pi (excluded) to pi.
    // Going from 3.1 to -3.1 gives -6.2, which becomes about 0.08. Summing such steps lets the
    // rotation pass a full turn.
    while (delta > M_PI)
        delta -= 2 * M_PI;
    while (delta <= -M_PI)
        delta += 2 * M_PI;
    m_previousAngle = angle;
    m_accumulated += delta;
    const double now = touches.anyTouch() ? touches.anyTouch()->timestamp() : m_lastTime;
    if (state() == State::Possible) {
        if (std::fabs(m_accumulated) >= kHysteresis) {
            m_base = 0;
            m_rotation = m_accumulated;
            m_lastTime = now;
            setState(State::Began);
        }
        return;
    }
    if (isActive(state())) {
        const qreal previous = m_rotation;
        m_rotation = m_accumulated - m_base;
        if (now > m_lastTime)
            m_velocity = (m_rotation - previous) / (now - m_lastTime);
        m_lastTime = now;
        setState(State::Changed);
    }
}

void RotationGestureRecognizer::touchesEnded(const TouchSet& touches)
{
    if (numberOfTouches() - touches.count() < 2) {
        // Dropping the pair makes the next second finger take a fresh reference angle.
        m_tracking = false;
        if (isActive(state()))
            setState(State::Ended);
    }
}

void RotationGestureRecognizer::touchesCancelled(const TouchSet&)
{
    m_tracking = false;
    setState(isActive(state()) ? State::Cancelled : State::Failed);
}

void RotationGestureRecognizer::reset()
{
    m_rotation = 0;
    m_velocity = 0;
    m_accumulated = 0;
    m_previousAngle = 0;
    m_base = 0;
    m_tracking = false;
    m_synthetic = false;
}

void RotationGestureRecognizer::syntheticStep(qreal radians, const QPointF& windowPoint)
{
    m_synthetic = true;
    m_syntheticLocation = windowPoint;
    setLastLocation(windowPoint);
    if (state() == State::Possible) {
        // Setting the accumulated turn as well as the rotation lets later steps and setRotation
        // use the same base arithmetic as real touches.
        m_accumulated = radians;
        m_base = 0;
        m_rotation = radians;
        setState(State::Began);
    } else if (isActive(state())) {
        m_accumulated += radians;
        m_rotation = m_accumulated - m_base;
        setState(State::Changed);
    }
}

void RotationGestureRecognizer::syntheticEnd()
{
    if (isActive(state()))
        setState(State::Ended);
}

// --- Pan ------------------------------------------------------------------------------------------

PanGestureRecognizer::PanGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

QPointF PanGestureRecognizer::translationInView(const View* view) const
{
    return vectorToView(view, m_translation);
}

void PanGestureRecognizer::setTranslation(const QPointF& translation, const View* view)
{
    m_translation = vectorFromView(view, translation);
    // Moves the start point so that the next move continues from the given translation. With the
    // centroid at x = 150, a translation of 0 puts the start at 150, and moving to 160 then gives
    // 10.
    m_start = centroid() - m_translation;
}

QPointF PanGestureRecognizer::velocityInView(const View* view) const
{
    return vectorToView(view, m_velocity);
}

void PanGestureRecognizer::sample()
{
    const QPointF c = centroid();
    // Takes the newest timestamp among the held touches, never going back before the last sample.
    double now = m_lastSampleTime;
    for (const Touch* t : touches())
        now = std::max(now, t->timestamp());
    // Needs time to have passed, as the difference is a divisor. Moving 10 points in 0.02 s is 500
    // per second; from rest the stored velocity becomes 400, and the same speed again gives 480.
    if (now > m_lastSampleTime) {
        const QPointF v = (c - m_lastSamplePoint) / (now - m_lastSampleTime);
        // Smooth a little so one uneven event does not dominate.
        m_velocity = m_velocity * 0.2 + v * 0.8;
        m_lastSampleTime = now;
    }
    m_lastSamplePoint = c;
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches)
{
    const int before = numberOfTouches() - touches.count();
    if (before == 0) {
        m_start = centroid();
        m_translation = QPointF();
        m_velocity = QPointF();
        m_lastSamplePoint = m_start;
        m_lastSampleTime = touches.anyTouch() ? touches.anyTouch()->timestamp() : 0;
    } else {
        // Keep the translation continuous when a finger joins.
        QList<const Touch*> old = this->touches();
        for (const Touch* t : touches)
            old.removeOne(t);
        // Shifts the start by the jump in the centroid. With the start at 80 and a finger at 100,
        // a second finger at 200 moves the centroid to 150 and the start to 130, so the
        // translation stays 20.
        m_start += centroid() - windowCentroid(old);
        m_lastSamplePoint = centroid();
    }
    // Extra fingers fail a pan only before it has begun.
    if (numberOfTouches() > m_maximumTouches && state() == State::Possible)
        setState(State::Failed);
}

void PanGestureRecognizer::touchesMoved(const TouchSet&)
{
    // Translation and velocity are updated before any state request, so handlers read current
    // values.
    m_translation = centroid() - m_start;
    sample();
    if (state() == State::Possible) {
        if (numberOfTouches() >= m_minimumTouches && numberOfTouches() <= m_maximumTouches &&
            QLineF(QPointF(), m_translation).length() >= kHysteresis)
            setState(State::Began);
        return;
    }
    if (isActive(state()))
        setState(State::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches)
{
    QList<const Touch*> remaining = this->touches();
    for (const Touch* t : touches)
        remaining.removeOne(t);
    if (remaining.isEmpty()) {
        // The last finger is leaving, so its position is kept for centroid() before the end is
        // requested.
        setLastLocation(centroid());
        if (isActive(state()))
            setState(State::Ended);
        return;
    }
    // A finger lifted: keep the translation continuous.
    m_start += windowCentroid(remaining) - centroid();
    // A pan that has begun continues while enough fingers remain, even if one has lifted.
    if (isActive(state()) && remaining.size() < m_minimumTouches)
        setState(State::Ended);
}

void PanGestureRecognizer::touchesCancelled(const TouchSet&)
{
    setState(isActive(state()) ? State::Cancelled : State::Failed);
}

// The sample point and time are left alone, because the first finger of the next pan sets them.
void PanGestureRecognizer::reset()
{
    m_translation = QPointF();
    m_velocity = QPointF();
    m_start = QPointF();
}

} // namespace kit
