#pragma once
// Turns raw input into touch sequences for views and gesture recognisers.
//
// A sequence starts when the first finger goes down: the deepest interactive
// view under it (View::hitTest from the root) receives every touch of the
// sequence, and the recognisers of that view and of its ancestors (the view's
// own first, in the order they were added) see them first. The window host
// feeds it from QTouchEvent and the mouse (one finger); tests feed it directly.
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Touch.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

namespace kit {

class View;

// One finger's change in an input event, in window points.
struct TouchPoint
{
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    QPointF location;
};

class EventDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit EventDispatcher(View* root, QObject* parent = nullptr);
    ~EventDispatcher() override;

    View* root() const { return m_root; }
    void setRoot(View* root) { m_root = root; }

    // One input event: the touches that changed (others stay where they are).
    // timestamp < 0 takes RunLoop::now().
    void dispatch(const QList<TouchPoint>& changed, double timestamp = -1);

    // Shorthands for one finger (id 0 unless given).
    void touchDown(const QPointF& location, int id = 0) { dispatch({{id, TouchPhase::Began, location}}); }
    void touchMove(const QPointF& location, int id = 0) { dispatch({{id, TouchPhase::Moved, location}}); }
    void touchUp(const QPointF& location, int id = 0) { dispatch({{id, TouchPhase::Ended, location}}); }
    void cancelAllTouches();

    // Desktop stand-ins for two fingers over the view at location: the wheel
    // pinches (factor multiplies the scale) and Shift+wheel rotates (radians).
    // A synthetic gesture ends kSyntheticGestureEnd seconds after its last step.
    void syntheticPinch(const QPointF& location, qreal factor);
    void syntheticRotation(const QPointF& location, qreal radians);
    static constexpr double kSyntheticGestureEnd = 0.3;
    // The wheel as scrolling: offers delta (see View::wheelScroll) to the view
    // at location, then to its superviews in turn. False when none took it.
    bool wheelScroll(const QPointF& location, const QPointF& delta);

    // Touches down now.
    int activeTouchCount() const { return int(m_touches.size()); }
    // The view receiving the current sequence, if any.
    View* touchedView() const { return m_sequenceView; }

    // Called by GestureRecognizer::setState.
    void recognizerRequestedState(GestureRecognizer* recognizer, GestureRecognizer::State state);
    // Called by GestureRecognizer::setEnabled(false).
    void recognizerDisabled(GestureRecognizer* recognizer);
    // Called by the recogniser's destructor.
    void recognizerDestroyed(GestureRecognizer* recognizer);

signals:
    // The user has let go: the last touch of a sequence has lifted, a wheel
    // gesture has ended, or a recogniser that waited after the touches (a
    // tap that might have become a double tap) has decided; nothing is
    // touched now. What the interaction changed is in place.
    void interactionEnded();

private:
    void notifyIfIdle();
    using Group = QList<QPointer<GestureRecognizer>>;
    struct TouchRecord;
    struct HeldEnd;
    struct WheelSession;

    void startSequence(const QPointF& location);
    void deliverToRecognizers(const QList<Touch*>& changed);
    void deliverToView(const QList<Touch*>& changed);
    void endOfSequence();
    void settle();
    void failUndecided();
    void resolveHeldEnds();
    void resetFinished();
    void applyState(GestureRecognizer* r, GestureRecognizer::State state, Group& group);
    bool tryStart(GestureRecognizer* r, GestureRecognizer::State state, Group& group);
    void recognizerFailed(GestureRecognizer* r, Group& group);
    void sendActions(GestureRecognizer* r);
    void cancelViewTouches();
    bool simultaneous(GestureRecognizer* a, GestureRecognizer* b) const;
    bool anyUndecided() const;
    QList<const Touch*> allTouches() const;
    template <class R, class Step>
    void syntheticGesture(const QPointF& location, Step step);
    void endWheelSession();

    QPointer<View> m_root;
    QPointer<View> m_sequenceView;
    std::map<int, std::unique_ptr<TouchRecord>> m_touches;
    Group m_recognizers; // of the current sequence, and undecided ones of the last
    std::vector<HeldEnd> m_heldEnds;
    bool m_viewTouchesCancelled = false;
    // Tap counting across sequences.
    double m_lastTapTime = -1e9;
    QPointF m_lastTapLocation;
    int m_lastTapCount = 0;
    std::unique_ptr<WheelSession> m_wheel;
    Group* m_currentGroup = nullptr;
    int m_depth = 0;
};

} // namespace kit
