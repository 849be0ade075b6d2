#pragma once
// A view whose bounds origin is the content offset: its subviews are the
// content, moved by dragging. It pans itself with its own pan recogniser,
// glides on after a flick and slows down, rubber-bands past the edges and
// springs back, and zooms one content view (the delegate's viewForZooming)
// by pinching or, on the desktop, with the mouse wheel. A scroll view that
// does not zoom scrolls with the wheel instead.
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/EdgeInsets.h"
#include "platform/kit/controls/ScrollPhysics.h"

#include <QPointer>

namespace kit {

class ScrollView;

// Every operation is optional.
class ScrollViewDelegate
{
public:
    virtual ~ScrollViewDelegate() = default;
    // The content offset changed (dragging, gliding, bouncing or set).
    virtual void didScroll(ScrollView*) {}
    virtual void willBeginDragging(ScrollView*) {}
    virtual void didEndDragging(ScrollView*, bool willDecelerate) { Q_UNUSED(willDecelerate); }
    virtual void didEndDecelerating(ScrollView*) {}
    // An animated setContentOffset reached its end.
    virtual void didEndScrollingAnimation(ScrollView*) {}
    // The content view that zooming scales; nullptr: no zooming.
    virtual View* viewForZooming(ScrollView*) { return nullptr; }
    virtual void willBeginZooming(ScrollView*, View* view) { Q_UNUSED(view); }
    // The zoom scale changed; content size and offset are already updated.
    virtual void didZoom(ScrollView*) {}
    virtual void didEndZooming(ScrollView*, View* view, qreal scale) { Q_UNUSED(view); Q_UNUSED(scale); }
};

class ScrollView : public View, private GestureRecognizerDelegate
{
    Q_OBJECT
public:
    explicit ScrollView(const QRectF& frame = QRectF());
    ~ScrollView() override;

    ScrollViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }

    // --- Content ------------------------------------------------------------
    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF& size);
    // The content point at the bounds' top-left (the bounds origin).
    QPointF contentOffset() const { return bounds().topLeft(); }
    // Not clamped; animated, it slides there in kScrollAnimationDuration
    // seconds, telling the delegate of every step.
    void setContentOffset(const QPointF& offset, bool animated = false);
    // Extra room around the content that scrolling can reach.
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& inset);
    // The offsets scrolling can reach: from -inset to the content's far edge.
    QRectF offsetRange() const;
    QPointF clampedOffset(const QPointF& offset) const;
    // Scrolls the least so that rect (content coordinates) is visible.
    void scrollRectToVisible(const QRectF& rect, bool animated);

    // --- Behaviour ------------------------------------------------------------
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    // Past the edges the content follows a drag with resistance and springs
    // back (on by default); off, it stops at the edges.
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool on) { m_alwaysBounceHorizontal = on; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool on) { m_alwaysBounceVertical = on; }
    // Paging is not offered: this is always false.
    bool isPagingEnabled() const { return false; }
    // Share of speed kept per millisecond while gliding.
    qreal decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(qreal rate) { m_decelerationRate = rate; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool on);
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool on);
    // Tapping the status bar scrolls nothing here; kept as a setting.
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool on) { m_scrollsToTop = on; }

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isZooming() const { return m_zooming; }
    bool isZoomBouncing() const { return m_zoomBouncing; }

    // --- Zoom -------------------------------------------------------------------
    qreal minimumZoomScale() const { return m_minimumZoom; }
    void setMinimumZoomScale(qreal scale) { m_minimumZoom = scale; }
    qreal maximumZoomScale() const { return m_maximumZoom; }
    void setMaximumZoomScale(qreal scale) { m_maximumZoom = scale; }
    qreal zoomScale() const { return m_zoomScale; }
    // Clamped to the limits; the point at the centre of the visible area stays
    // where it is as far as the edges allow.
    void setZoomScale(qreal scale, bool animated = false);
    // A pinch past a limit overshoots with resistance and springs back (on).
    bool bouncesZoom() const { return m_bouncesZoom; }
    void setBouncesZoom(bool on) { m_bouncesZoom = on; }

    // The wheel over a view that does not zoom (the zoom limits are equal or
    // there is no view for zooming): the vertical wheel scrolls vertically
    // when the content is taller than the view, else horizontally; the
    // horizontal wheel scrolls horizontally. The offset stops at the content's
    // edges. Declines when scrolling is off, the view zooms, or neither
    // wheel axis has anywhere to go.
    bool wheelScroll(const QPointF& delta) override;

    PanGestureRecognizer* panGestureRecognizer() const { return m_pan; }
    PinchGestureRecognizer* pinchGestureRecognizer() const { return m_pinch; }

    static constexpr double kScrollAnimationDuration = 0.3;
    static constexpr double kZoomBounceDuration = 0.3;
    static constexpr double kFrameInterval = 1.0 / 60.0;

protected:
    // Called whenever the content offset or the bounds size changed, before
    // the delegate's didScroll; subclasses lay out what scrolled into view.
    virtual void contentOffsetDidChange() {}
    void layoutSubviews() override;

private:
    enum class Motion { None, Glide, EdgeGlide, Bounce, Animate };
    struct Axis {
        Motion motion = Motion::None;
        double start = 0;
        scrollphysics::Glide glide;
        qreal from = 0;
        qreal to = 0;
        qreal duration = 0;
    };

    bool shouldBegin(GestureRecognizer* recognizer) override;
    bool shouldRecognizeSimultaneously(GestureRecognizer* recognizer, GestureRecognizer* other) override;

    void handlePan(PanGestureRecognizer* pan);
    void handlePinch(PinchGestureRecognizer* pinch);
    QPointF windowVectorToLocal(const QPointF& v) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    void applyOffset(const QPointF& offset);
    void startRelease(const QPointF& velocity);
    void startAxis(Axis& axis, qreal position, qreal velocity, qreal lo, qreal hi, double now);
    void stopMotion();
    void scheduleTick();
    void tick();
    bool stepAxis(Axis& axis, qreal* position, qreal lo, qreal hi, double now);
    View* zoomView();
    void applyZoom(qreal scale, const QPointF& anchor);
    void finishZoomIfSettled();
    void updateIndicators();
    void flashIndicators();

    ScrollViewDelegate* m_delegate = nullptr;
    QSizeF m_contentSize;
    EdgeInsets m_contentInset;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_alwaysBounceHorizontal = false;
    bool m_alwaysBounceVertical = false;
    bool m_showsHorizontalIndicator = true;
    bool m_showsVerticalIndicator = true;
    bool m_scrollsToTop = true;
    qreal m_decelerationRate = scrollphysics::kDecelerationRate;

    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_animatingOffset = false;
    bool m_wheelScrolling = false; // until the indicators fade after a wheel step
    bool m_zooming = false;
    bool m_zoomBouncing = false;
    QPointF m_dragStartOffset;
    Axis m_x;
    Axis m_y;

    qreal m_minimumZoom = 1.0;
    qreal m_maximumZoom = 1.0;
    qreal m_zoomScale = 1.0;
    bool m_bouncesZoom = true;
    qreal m_pinchStartScale = 1.0;
    double m_zoomBounceStart = 0;
    qreal m_zoomBounceFrom = 1.0;
    qreal m_zoomBounceTo = 1.0;
    QPointF m_zoomAnchor;
    QPointer<View> m_zoomingView;

    PanGestureRecognizer* m_pan = nullptr;
    PinchGestureRecognizer* m_pinch = nullptr;
    DelayedCall m_tickCall;
    DelayedCall m_hideIndicatorsCall;
    class IndicatorItem* m_horizontalIndicator = nullptr;
    class IndicatorItem* m_verticalIndicator = nullptr;
};

} // namespace kit
