#pragma once
// Touches as views and gesture recognisers receive them. The mouse is one
// finger; real touch screens give as many as they report.
#include <QList>
#include <QPointF>
#include <QPointer>

namespace kit {

class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift-off. Locations are kept in
// window points; locationIn() converts them into any view's coordinates.
class Touch
{
public:
    int id() const { return m_id; }
    TouchPhase phase() const { return m_phase; }
    // 1 for a single tap, 2 when this touch follows a tap nearby and soon
    // enough to be the second tap of a double tap, and so on.
    int tapCount() const { return m_tapCount; }
    // Seconds on the run-loop clock (RunLoop::now()) of the last change.
    double timestamp() const { return m_timestamp; }
    // The view the touch was delivered to (the hit view of its sequence).
    View* view() const { return m_view; }

    QPointF windowLocation() const { return m_location; }
    QPointF previousWindowLocation() const { return m_previousLocation; }
    // Where the finger went down.
    QPointF startWindowLocation() const { return m_startLocation; }
    // nullptr means window coordinates.
    QPointF locationIn(const View* view) const;
    QPointF previousLocationIn(const View* view) const;

private:
    friend class EventDispatcher;
    int m_id = 0;
    TouchPhase m_phase = TouchPhase::Began;
    int m_tapCount = 1;
    double m_timestamp = 0;
    QPointer<View> m_view;
    QPointF m_location;
    QPointF m_previousLocation;
    QPointF m_startLocation;
};

// The touches of one callback, and every touch of the event they came with.
// Pointers are valid for the duration of the callback.
class TouchSet
{
public:
    TouchSet() = default;
    TouchSet(QList<const Touch*> touches, QList<const Touch*> allTouches)
        : m_touches(std::move(touches)), m_allTouches(std::move(allTouches)) {}

    int count() const { return int(m_touches.size()); }
    bool isEmpty() const { return m_touches.isEmpty(); }
    // Any of the touches (the first); nullptr when empty.
    const Touch* anyTouch() const { return m_touches.isEmpty() ? nullptr : m_touches.first(); }
    const Touch* at(int i) const { return m_touches.at(i); }
    const QList<const Touch*>& touches() const { return m_touches; }
    // Every touch that is down (or lifting) in this event, for any view.
    const QList<const Touch*>& allTouches() const { return m_allTouches; }

    auto begin() const { return m_touches.begin(); }
    auto end() const { return m_touches.end(); }

private:
    QList<const Touch*> m_touches;
    QList<const Touch*> m_allTouches;
};

} // namespace kit
