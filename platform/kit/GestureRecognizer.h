#pragma once
// Gesture recognisers of our own, fed by the event dispatcher with the touches
// of the view they are attached to and of its subviews, before the views see
// them.
//
// Arbitration follows the phone toolkit: a recogniser that wants to begin (or,
// for a discrete gesture, to be recognised) first waits for every recogniser it
// must see fail, then asks its delegate's shouldBegin, and is refused while
// another recogniser of the same touches is active unless one of their
// delegates allows simultaneous recognition. Once it begins, the others that
// are not simultaneous with it fail. With cancelsTouchesInView (default on) the
// views' touches are cancelled after its action ran; with delaysTouchesEnded
// (default on) a view's touch-ended waits until no recogniser of the sequence is
// still undecided, and turns into a touch-cancelled if one recognised.
//
// Actions are std::function targets called on every change to began, changed,
// ended (= recognised) and cancelled.
#include "platform/kit/RunLoop.h"
#include "platform/kit/Touch.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

namespace kit {

class View;
class GestureRecognizer;
class EventDispatcher;

// All answers are optional; the defaults are the phone toolkit's.
class GestureRecognizerDelegate
{
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool shouldBegin(GestureRecognizer* recognizer);              // yes
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer* recognizer,
                                               GestureRecognizer* other); // no
    virtual bool shouldReceiveTouch(GestureRecognizer* recognizer, const Touch& touch); // yes
};

class GestureRecognizer : public QObject
{
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };
    using Action = std::function<void(GestureRecognizer*)>;

    explicit GestureRecognizer(Action action = {});
    ~GestureRecognizer() override;

    void addTarget(Action action);
    State state() const { return m_state; }
    View* view() const { return m_view; }

    bool isEnabled() const { return m_enabled; }
    // Disabling an active recogniser cancels it; an undecided one fails.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool on) { m_cancelsTouchesInView = on; }
    bool delaysTouchesEnded() const { return m_delaysTouchesEnded; }
    void setDelaysTouchesEnded(bool on) { m_delaysTouchesEnded = on; }

    // This recogniser is not recognised before other has failed, and fails when
    // other is recognised.
    void requireGestureRecognizerToFail(GestureRecognizer* other);

    GestureRecognizerDelegate* delegate() const { return m_delegate; }
    void setDelegate(GestureRecognizerDelegate* delegate) { m_delegate = delegate; }

    // The centroid of the recogniser's touches (the last one known after they
    // lifted), in view's coordinates (nullptr: window).
    virtual QPointF locationInView(const View* view) const;
    int numberOfTouches() const { return int(m_touches.size()); }
    QPointF locationOfTouch(int index, const View* view) const;

    // Whether this recogniser, once active, prevents other / may be prevented
    // by other. Both default to true; a tap requiring more taps cannot be
    // prevented by one requiring fewer.
    virtual bool canPrevent(const GestureRecognizer* other) const;
    virtual bool canBePreventedBy(const GestureRecognizer* other) const;

    static const char* stateName(State state);

protected:
    // Subclass interface: the recogniser's own touches, with the current touch
    // set already updated (touches() holds those down, including new ones).
    virtual void touchesBegan(const TouchSet& touches);
    virtual void touchesMoved(const TouchSet& touches);
    virtual void touchesEnded(const TouchSet& touches);
    virtual void touchesCancelled(const TouchSet& touches);
    // Back to the start: called when the gesture is over.
    virtual void reset();
    // Whether to stay undecided after all touches lifted (a tap waiting for its
    // next tap); otherwise an undecided recogniser then fails.
    virtual bool waitsAfterTouchesEnded() const { return false; }

    // Requests a state; the dispatcher may refuse a start (the state becomes
    // Failed) or defer it until required failures are known.
    void setState(State state);
    const QList<const Touch*>& touches() const { return m_touches; }
    QPointF centroid() const; // window points, of touches(); last known when none
    void setLastLocation(const QPointF& windowPoint) { m_lastLocation = windowPoint; }

private:
    friend class View;
    friend class EventDispatcher;

    State m_state = State::Possible;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    bool m_delaysTouchesEnded = true;
    bool m_hasDeferredState = false;
    State m_deferredState = State::Possible;
    QPointer<View> m_view;
    GestureRecognizerDelegate* m_delegate = nullptr;
    QList<Action> m_actions;
    QList<QPointer<GestureRecognizer>> m_requiredToFail;
    QList<const Touch*> m_touches;
    QPointF m_lastLocation;
    QPointer<EventDispatcher> m_dispatcher;
};

// A number of taps of one or more fingers, each lifted within 10 points of
// where it went down, the next starting within 0.35 s and 45 points.
class TapGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit TapGestureRecognizer(Action action = {});
    ~TapGestureRecognizer() override;
    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_tapsRequired = taps < 1 ? 1 : taps; }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int touches) { m_touchesRequired = touches < 1 ? 1 : touches; }

    bool canBePreventedBy(const GestureRecognizer* other) const override;

    static constexpr double kMaximumTapInterval = 0.35; // seconds between taps
    static constexpr qreal kAllowableMovement = 10.0;   // points within one tap
    static constexpr qreal kMaximumTapDistance = 45.0;  // points between taps

protected:
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;
    void reset() override;
    bool waitsAfterTouchesEnded() const override;

private:
    void fail();
    int m_tapsRequired = 1;
    int m_touchesRequired = 1;
    int m_taps = 0;
    int m_maxTouchesThisTap = 0;
    QPointF m_firstTapLocation;
    DelayedCall m_timer;
};

// Two fingers moving apart or together; also the wheel on the desktop.
// scale is relative to the distance when the gesture began, or when the app
// last set it.
class PinchGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit PinchGestureRecognizer(Action action = {});
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    qreal velocity() const { return m_velocity; } // scale per second
    QPointF locationInView(const View* view) const override;

    static constexpr qreal kHysteresis = 4.0; // points of change in finger distance

protected:
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;
    void reset() override;

private:
    friend class EventDispatcher;
    qreal currentDistance() const;
    void syntheticStep(qreal factor, const QPointF& windowPoint);
    void syntheticEnd();
    qreal m_scale = 1.0;
    qreal m_velocity = 0;
    qreal m_startDistance = 0;
    qreal m_baseDistance = 0;
    double m_lastTime = 0;
    bool m_synthetic = false;
    QPointF m_syntheticLocation;
};

// Two fingers turning; also Shift+wheel on the desktop. rotation is in radians
// (positive turns clockwise on screen) since the gesture began or was last set.
class RotationGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit RotationGestureRecognizer(Action action = {});
    qreal rotation() const { return m_rotation; }
    void setRotation(qreal radians);
    qreal velocity() const { return m_velocity; } // radians per second
    QPointF locationInView(const View* view) const override;

    static constexpr qreal kHysteresis = 0.05; // radians

protected:
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;
    void reset() override;

private:
    friend class EventDispatcher;
    qreal currentAngle() const;
    void syntheticStep(qreal radians, const QPointF& windowPoint);
    void syntheticEnd();
    qreal m_rotation = 0;
    qreal m_velocity = 0;
    qreal m_accumulated = 0; // unwrapped angle turned since two fingers were down
    qreal m_previousAngle = 0;
    qreal m_base = 0;
    double m_lastTime = 0;
    bool m_tracking = false;
    bool m_synthetic = false;
    QPointF m_syntheticLocation;
};

// One or more fingers dragging. The translation is measured from where the
// fingers went down (or from the last setTranslation).
class PanGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit PanGestureRecognizer(Action action = {});
    // nullptr: window coordinates.
    QPointF translationInView(const View* view) const;
    void setTranslation(const QPointF& translation, const View* view);
    QPointF velocityInView(const View* view) const; // points per second
    int minimumNumberOfTouches() const { return m_minimumTouches; }
    void setMinimumNumberOfTouches(int n) { m_minimumTouches = n < 1 ? 1 : n; }
    int maximumNumberOfTouches() const { return m_maximumTouches; }
    void setMaximumNumberOfTouches(int n) { m_maximumTouches = n; }

    static constexpr qreal kHysteresis = 10.0; // points

protected:
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;
    void reset() override;

private:
    void sample();
    QPointF m_start;       // window point the translation is measured from
    QPointF m_translation; // window vector
    QPointF m_velocity;    // window vector per second
    QPointF m_lastSamplePoint;
    double m_lastSampleTime = 0;
    int m_minimumTouches = 1;
    int m_maximumTouches = 1 << 20;
};

} // namespace kit
