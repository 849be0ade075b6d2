#pragma once
// The base of the interactive controls: enabled, selected and highlighted
// states, touch tracking with the phone toolkit's slop margin, and actions
// registered per control event.
#include "platform/kit/View.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace kit {

class Touch;

// Control events; several can be combined when registering an action.
enum ControlEvent : unsigned {
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    AllTouchEvents = 0x0fffu,
    AllEvents = 0xffffffffu,
};
using ControlEvents = unsigned;

// States a control's looks are set for; highlighted and selected combine.
enum ControlState : unsigned {
    StateNormal = 0,
    StateHighlighted = 1u << 0,
    StateDisabled = 1u << 1,
    StateSelected = 1u << 2,
};
using ControlStates = unsigned;

class Control : public View
{
    Q_OBJECT
public:
    using Action = std::function<void(Control* sender)>;

    explicit Control(const QRectF& frame = QRectF());
    ~Control() override;

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    ControlStates state() const;

    // Registers action for every event in events; the result identifies it.
    int addTarget(ControlEvents events, Action action);
    void removeTarget(int id);
    // Removes every action registered for any of events.
    void removeAllTargets(ControlEvents events = AllEvents);
    // Runs the actions registered for any of events, in registration order.
    // An action may delete or discard the control: the rest are then skipped.
    void sendActions(ControlEvents events);
    int targetCount(ControlEvents events = AllEvents) const;

    bool isTracking() const { return m_tracking; }
    // While tracking: whether the touch is inside the bounds grown by the slop.
    bool isTouchInside() const { return m_touchInside; }

    // A touch that strays this far outside the bounds still counts as inside,
    // so that a finger drifting off a small button does not lose the tap.
    static constexpr qreal kTouchSlop = 70.0;

    // A disabled control takes no touches: they go to what lies beneath it.
    View* hitTest(const QPointF& point) override;

protected:
    // Tracking hooks for subclasses, called with the one touch being tracked.
    // beginTracking returns whether to track this touch; continueTracking
    // whether to go on. The defaults track every touch.
    virtual bool beginTracking(const Touch& touch);
    virtual bool continueTracking(const Touch& touch);
    virtual void endTracking(const Touch& touch);
    virtual void cancelTracking();
    // Called after enabled, selected or highlighted changed; redraws.
    virtual void stateDidChange();

    bool isInsideWithSlop(const QPointF& local) const;

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

private:
    struct Target {
        int id;
        ControlEvents events;
        Action action;
    };
    const Touch* trackedTouch(const TouchSet& touches) const;

    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
    int m_trackedTouchId = -1;
    int m_nextTargetId = 1;
    std::vector<Target> m_targets;
};

} // namespace kit
