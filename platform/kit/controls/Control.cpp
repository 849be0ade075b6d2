/*
 * Turns the touches on a view into control states and events. touchesBegan picks one touch and
 * remembers its id; the later handlers act on that touch, call the tracking hooks and finish with
 * sendActions. State changes go through stateDidChange, which subclasses extend to update their
 * looks. Hooks and actions may delete the control, so a QPointer is checked after those calls
 * before members are used again.
 */
#include "platform/kit/controls/Control.h"

#include "platform/kit/Touch.h"

#include <algorithm>

namespace kit {

Control::Control(const QRectF& frame) : View(frame)
{
}

Control::~Control() = default;

void Control::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Cleared directly rather than through setHighlighted, so that stateDidChange runs once for
    // both changes.
    if (!enabled)
        m_highlighted = false;
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

ControlStates Control::state() const
{
    // The flags add up: selected (4) and highlighted (1) give 5, while an enabled, idle control
    // gives StateNormal, 0.
    ControlStates s = StateNormal;
    if (m_highlighted)
        s |= StateHighlighted;
    if (!m_enabled)
        s |= StateDisabled;
    if (m_selected)
        s |= StateSelected;
    return s;
}

int Control::addTarget(ControlEvents events, Action action)
{
    // Ids count up and are not reused after a removal, so an old id cannot hit a newer target.
    const int id = m_nextTargetId++;
    m_targets.push_back({id, events, std::move(action)});
    return id;
}

void Control::removeTarget(int id)
{
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(), [id](const Target& t) { return t.id == id; }),
                    m_targets.end());
}

void Control::removeAllTargets(ControlEvents events)
{
    // Only the given event bits are cleared; a target goes once it has none left. One registered
    // for TouchDown | TouchUpInside (65) stays with TouchDown (1) when TouchUpInside is removed.
    for (Target& t : m_targets)
        t.events &= ~events;
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(), [](const Target& t) { return t.events == 0; }),
                    m_targets.end());
}

int Control::targetCount(ControlEvents events) const
{
    return int(std::count_if(m_targets.begin(), m_targets.end(), [events](const Target& t) { return (t.events & events) != 0; }));
}

void Control::sendActions(ControlEvents events)
{
    // Copied: an action may add or remove targets, or delete this control.
    std::vector<Action> actions;
    for (const Target& t : m_targets) {
        // An empty std::function throws when called, so it is left out here.
        if ((t.events & events) && t.action)
            actions.push_back(t.action);
    }
    // The copies also mean that an action removed by an earlier one in this pass still runs.
    QPointer<Control> self(this);
    for (const Action& action : actions) {
        action(this);
        if (!self)
            return;
    }
}

View* Control::hitTest(const QPointF& point)
{
    // Returning null here rules out the subviews as well, since the base search is not reached.
    if (!m_enabled)
        return nullptr;
    return View::hitTest(point);
}

bool Control::beginTracking(const Touch&)
{
    return true;
}

bool Control::continueTracking(const Touch&)
{
    return true;
}

void Control::endTracking(const Touch&)
{
}

void Control::cancelTracking()
{
}

void Control::stateDidChange()
{
    setNeedsDisplay();
}

bool Control::isInsideWithSlop(const QPointF& local) const
{
    // Bounds of 44 × 44 at the origin accept positions from -70 to 114 on both axes.
    return bounds().adjusted(-kTouchSlop, -kTouchSlop, kTouchSlop, kTouchSlop).contains(local);
}

const Touch* Control::trackedTouch(const TouchSet& touches) const
{
    for (const Touch* t : touches) {
        if (t->id() == m_trackedTouchId)
            return t;
    }
    return nullptr;
}

void Control::touchesBegan(const TouchSet& touches)
{
    // While one touch is tracked, further fingers are ignored.
    if (m_tracking || !m_enabled || touches.isEmpty())
        return;
    const Touch* touch = touches.anyTouch();
    m_trackedTouchId = touch->id();
    m_touchInside = true;
    m_tracking = beginTracking(*touch);
    if (m_tracking)
        setHighlighted(true);
    ControlEvents events = TouchDown;
    // The repeat flag goes out together with TouchDown in one call, so an action registered for
    // both runs once.
    if (touch->tapCount() > 1)
        events |= TouchDownRepeat;
    sendActions(events);
}

void Control::touchesMoved(const TouchSet& touches)
{
    const Touch* touch = trackedTouch(touches);
    if (!touch)
        return;
    const bool wasInside = m_touchInside;
    m_touchInside = isInsideWithSlop(touch->locationIn(this));
    QPointer<Control> self(this);
    if (m_tracking) {
        m_tracking = continueTracking(*touch);
        if (!self)
            return;
        setHighlighted(m_tracking && m_touchInside);
    }
    // Sent even when tracking has been given up, as long as the touch id is held. Crossing the
    // slop edge adds a second flag: leaving gives TouchDragOutside | TouchDragExit.
    ControlEvents events = m_touchInside ? TouchDragInside : TouchDragOutside;
    if (wasInside != m_touchInside)
        events |= m_touchInside ? TouchDragEnter : TouchDragExit;
    sendActions(events);
}

void Control::touchesEnded(const TouchSet& touches)
{
    const Touch* touch = trackedTouch(touches);
    if (!touch)
        return;
    m_touchInside = isInsideWithSlop(touch->locationIn(this));
    // Kept in a local because the member is reset before the event is chosen.
    const bool inside = m_touchInside;
    QPointer<Control> self(this);
    if (m_tracking)
        endTracking(*touch);
    if (!self)
        return;
    // Tracking state is cleared before the actions run, so they find the control idle and no
    // longer highlighted.
    m_tracking = false;
    m_trackedTouchId = -1;
    m_touchInside = false;
    setHighlighted(false);
    sendActions(inside ? TouchUpInside : TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches)
{
    if (!trackedTouch(touches) && m_trackedTouchId < 0)
        return;
    QPointer<Control> self(this);
    if (m_tracking)
        cancelTracking();
    if (!self)
        return;
    m_tracking = false;
    m_trackedTouchId = -1;
    m_touchInside = false;
    setHighlighted(false);
    // No touch-up event is sent, so an action registered for TouchUpInside alone does not run on a
    // cancelled touch.
    sendActions(TouchCancel);
}

} // namespace kit
