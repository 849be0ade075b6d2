/*
 * Scrolls by moving the bounds origin: drags, wheel steps and programmatic offsets go through
 * applyOffset, zooming through applyZoom, and both set the bounds, run contentOffsetDidChange,
 * place the indicators and tell the delegate last. Motion without a finger is kept per axis in m_x
 * and m_y and advanced by tick, a one-shot call that schedules itself again while an axis or the
 * zoom bounce still moves. Drags, wheel steps, pinches and setContentOffset call stopMotion first,
 * so that an older motion does not compete for the offset. Delegate calls may destroy the view,
 * which is why several methods hold a QPointer to themselves across them.
 */
#include "platform/kit/controls/ScrollView.h"

#include <QGraphicsItem>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kit {

namespace sp = scrollphysics;

namespace {

constexpr qreal kIndicatorThickness = 2.5;
constexpr qreal kIndicatorInset = 2.5;
constexpr qreal kIndicatorMinLength = 7.0;
// Seconds the bars stay after the last flash; each new flash while something moves starts the wait
// again.
constexpr double kIndicatorLinger = 0.5;
// Pinching past a zoom limit goes on with this much resistance (an exponent
// applied to the overshoot ratio).
constexpr qreal kZoomResistance = 0.35;

qreal easeOut(qreal t)
{
    t = std::clamp<qreal>(t, 0, 1);
    return 1.0 - std::pow(1.0 - t, 3.0);
}

// Guards against NaN and infinity, which would otherwise get into the offset and from there into
// everything calculated from it.
bool finiteVector(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

// A thin rounded bar showing where the visible part lies in the content. It
// is a plain graphics item, not a view: it takes no touches, has no tag and
// is not among the subviews.
class IndicatorItem : public QGraphicsItem
{
public:
    explicit IndicatorItem(QGraphicsItem* parent) : QGraphicsItem(parent)
    {
        setAcceptedMouseButtons(Qt::NoButton);
        // High enough to be drawn above content subviews with ordinary z values.
        setZValue(1e6);
        setVisible(false);
    }
    void setRect(const QRectF& rect)
    {
        if (rect == m_rect)
            return;
        // The scene must hear of the change while boundingRect still returns the old rectangle, or
        // the old area may not be repainted.
        prepareGeometryChange();
        m_rect = rect;
    }
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 90));
        // Half the shorter side gives fully round ends whichever way the bar runs.
        const qreal r = std::min(m_rect.width(), m_rect.height()) / 2;
        painter->drawRoundedRect(m_rect, r, r);
        painter->restore();
    }

private:
    QRectF m_rect;
};

ScrollView::ScrollView(const QRectF& frame) : View(frame)
{
    // The content is usually larger than the view; without clipping it would be drawn over the
    // neighbours.
    setClipsToBounds(true);
    m_pan = new PanGestureRecognizer([this](GestureRecognizer* g) { handlePan(static_cast<PanGestureRecognizer*>(g)); });
    // Makes shouldBegin and shouldRecognizeSimultaneously below decide when this recogniser may
    // run.
    m_pan->setDelegate(this);
    addGestureRecognizer(m_pan);
    m_pinch = new PinchGestureRecognizer([this](GestureRecognizer* g) { handlePinch(static_cast<PinchGestureRecognizer*>(g)); });
    m_pinch->setDelegate(this);
    addGestureRecognizer(m_pinch);
    // The bars are children of this item, which deletes them, and are placed in bounds
    // coordinates, so updateIndicators has to move them along with the content offset.
    m_horizontalIndicator = new IndicatorItem(this);
    m_verticalIndicator = new IndicatorItem(this);
}

ScrollView::~ScrollView()
{
    // Both callbacks capture this, so neither may fire once destruction has begun.
    m_tickCall.cancel();
    m_hideIndicatorsCall.cancel();
    // The recognisers are owned by the view; their delegate (this) goes first.
    m_pan->setDelegate(nullptr);
    m_pinch->setDelegate(nullptr);
}

void ScrollView::setContentSize(const QSizeF& size)
{
    m_contentSize = size;
    updateIndicators();
}

void ScrollView::setContentInset(const EdgeInsets& inset)
{
    m_contentInset = inset;
    updateIndicators();
}

// The reachable offsets as a rectangle of positions, not of content. Content 1000 wide in a view
// 320 wide gives 0 to 680 without insets; a left inset of 10 makes it -10 to 680. Content that
// fits gives an empty range at the near edge, because max keeps right from falling below left.
// std::clamp in clampedOffset and startAxis relies on that order.
QRectF ScrollView::offsetRange() const
{
    const QSizeF b = bounds().size();
    const qreal left = -m_contentInset.left;
    const qreal top = -m_contentInset.top;
    const qreal right = std::max(left, m_contentSize.width() + m_contentInset.right - b.width());
    const qreal bottom = std::max(top, m_contentSize.height() + m_contentInset.bottom - b.height());
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPointF ScrollView::clampedOffset(const QPointF& offset) const
{
    const QRectF r = offsetRange();
    return QPointF(std::clamp(offset.x(), r.left(), r.right()), std::clamp(offset.y(), r.top(), r.bottom()));
}

// True also for content that fits when always-bounce is set: the range is then empty and a drag
// can only pull past the edge.
bool ScrollView::canScrollHorizontally() const
{
    return m_alwaysBounceHorizontal || offsetRange().width() > 0;
}

bool ScrollView::canScrollVertically() const
{
    return m_alwaysBounceVertical || offsetRange().height() > 0;
}

// The flag is stored before the recogniser is touched, so shouldBegin already refuses a new pan
// when the recogniser is enabled again.
void ScrollView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    if (!enabled && m_dragging) {
        // Disabling an active recogniser cancels the drag.
        m_pan->setEnabled(false);
        // Left enabled so that panning works as soon as scrolling is allowed again; until then
        // shouldBegin holds it back.
        m_pan->setEnabled(true);
    }
}

void ScrollView::setShowsHorizontalScrollIndicator(bool on)
{
    m_showsHorizontalIndicator = on;
    updateIndicators();
}

void ScrollView::setShowsVerticalScrollIndicator(bool on)
{
    m_showsVerticalIndicator = on;
    updateIndicators();
}

// The one path for offset changes that leave the zoom alone. The bounds are set first, so the hook
// and the delegate read the new offset. An unchanged offset returns early and sends no didScroll.
// The delegate comes last because it may destroy the view; tick and wheelScroll hold a QPointer
// across this call for the same reason.
void ScrollView::applyOffset(const QPointF& offset)
{
    const QRectF b = bounds();
    if (b.topLeft() == offset)
        return;
    setBounds(QRectF(offset, b.size()));
    contentOffsetDidChange();
    updateIndicators();
    if (m_delegate)
        m_delegate->didScroll(this);
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated)
{
    // An immediate jump drops a running glide or animation without the delegate's end calls, since
    // stopMotion only clears the flags.
    if (!animated) {
        stopMotion();
        applyOffset(offset);
        return;
    }
    stopMotion();
    const double now = RunLoop::now();
    const QPointF from = contentOffset();
    // Both axes share start and duration, so the content travels in a straight line and both
    // arrive on the same tick. A target equal to the current offset still runs its full time and
    // ends with didEndScrollingAnimation.
    for (Axis* axis : {&m_x, &m_y}) {
        const bool isX = axis == &m_x;
        axis->motion = Motion::Animate;
        axis->start = now;
        axis->from = isX ? from.x() : from.y();
        axis->to = isX ? offset.x() : offset.y();
        axis->duration = kScrollAnimationDuration;
    }
    m_animatingOffset = true;
    flashIndicators();
    scheduleTick();
}

// Moves each axis only if the rectangle sticks out on that side. With 0 to 100 visible, a
// rectangle from 80 to 150 gives min(80, 50) = 50, which lines up the far edges. One from 80 to
// 250 is wider than the view and gives min(80, 150) = 80, so its near edge is shown rather than
// its end.
void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated)
{
    const QRectF visible = bounds();
    QPointF offset = visible.topLeft();
    if (rect.left() < visible.left())
        offset.setX(rect.left());
    else if (rect.right() > visible.right())
        offset.setX(std::min(rect.left(), rect.right() - visible.width()));
    if (rect.top() < visible.top())
        offset.setY(rect.top());
    else if (rect.bottom() > visible.bottom())
        offset.setY(std::min(rect.top(), rect.bottom() - visible.height()));
    setContentOffset(clampedOffset(offset), animated);
}

// A new bounds size changes what is visible and the length of the bars even when the offset stays.
// The offset is not clamped here and didScroll is not sent.
void ScrollView::layoutSubviews()
{
    contentOffsetDidChange();
    updateIndicators();
}

// --- Recogniser arbitration -------------------------------------------------------

bool ScrollView::shouldBegin(GestureRecognizer* recognizer)
{
    if (recognizer == m_pan)
        return m_scrollEnabled && (canScrollHorizontally() || canScrollVertically());
    // With equal zoom limits, which is the default, a pinch does not start, and wheelScroll takes
    // the wheel under the same condition.
    if (recognizer == m_pinch)
        return m_maximumZoom > m_minimumZoom && zoomView() != nullptr;
    return true;
}

bool ScrollView::shouldRecognizeSimultaneously(GestureRecognizer* recognizer, GestureRecognizer* other)
{
    // Two fingers pan and zoom at once.
    return (recognizer == m_pan && other == m_pinch) || (recognizer == m_pinch && other == m_pan);
}

// Turns a movement in window coordinates into one in this view's coordinates. Subtracting the
// mapped origin removes the translation and leaves rotation and scale: in a view shown at double
// size, 10 window units become 5. A transform that cannot be inverted, such as scale zero, leaves
// the vector as it is.
QPointF ScrollView::windowVectorToLocal(const QPointF& v) const
{
    bool invertible = false;
    const QTransform inverse = localToWindow().inverted(&invertible);
    if (!invertible)
        return v;
    return inverse.map(v) - inverse.map(QPointF(0, 0));
}

// --- Wheel ---------------------------------------------------------------------------

bool ScrollView::wheelScroll(const QPointF& delta)
{
    // A view that zooms keeps the wheel as its pinch.
    if (!m_scrollEnabled || !finiteVector(delta) || (m_maximumZoom > m_minimumZoom && zoomView()))
        return false;
    // Wheel steps go by the real range, not by canScrollHorizontally or canScrollVertically:
    // always-bounce gives a wheel nowhere to go.
    const QRectF range = offsetRange();
    const bool horizontal = range.width() > 0;
    const bool vertical = range.height() > 0;
    // Strips are horizontal: with nowhere to go vertically, the ordinary
    // wheel moves them sideways.
    QPointF step;
    // A delta of (5, 30) stays (5, 30) if both axes can scroll; in a purely horizontal strip the
    // two parts add up to (35, 0).
    if (vertical)
        step.setY(delta.y());
    else if (horizontal)
        step.setX(delta.y());
    if (horizontal)
        step.rx() += delta.x();
    // Nothing to move, so the event is declined. At an edge of a scrollable axis the step is not
    // null, and the wheel is still taken although the offset stays.
    if (step.isNull())
        return false;
    if (m_dragging)
        return true; // the finger holding the content wins
    stopMotion();
    QPointF offset = contentOffset();
    // Only an axis with a step is clamped; the other keeps its position even if it lies outside
    // the range.
    if (step.x() != 0)
        offset.setX(std::clamp(offset.x() + step.x(), range.left(), range.right()));
    if (step.y() != 0)
        offset.setY(std::clamp(offset.y() + step.y(), range.top(), range.bottom()));
    // A wheel has no began or ended state, so this flag counts as motion for flashIndicators until
    // the linger timer clears it.
    m_wheelScrolling = true;
    QPointer<ScrollView> self(this);
    applyOffset(offset);
    if (self)
        flashIndicators();
    return true;
}

// --- Dragging ------------------------------------------------------------------------

void ScrollView::handlePan(PanGestureRecognizer* pan)
{
    using State = GestureRecognizer::State;
    switch (pan->state()) {
    case State::Began:
        // Touching gliding content catches it where it is. This has to come before
        // m_dragStartOffset is taken, so that no later tick moves the content away from that
        // starting point.
        stopMotion();
        m_tracking = true;
        m_dragging = true;
        // Measured from here on, so the content does not jump by the distance
        // the finger moved before the pan was recognised.
        pan->setTranslation(QPointF(0, 0), nullptr);
        m_dragStartOffset = contentOffset();
        flashIndicators();
        if (m_delegate)
            m_delegate->willBeginDragging(this);
        break;
    case State::Changed: {
        if (!m_dragging)
            break;
        // The offset is worked out from the drag's start and its whole translation, not step by
        // step, so resistance past an edge does not build up. The sign turns because content
        // follows the finger: from offset 100, a finger 30 to the right asks for offset 70.
        const QPointF t = windowVectorToLocal(pan->translationInView(nullptr));
        const QRectF range = offsetRange();
        QPointF offset = contentOffset();
        const qreal extentX = bounds().width();
        const qreal extentY = bounds().height();
        if (canScrollHorizontally())
            offset.setX(sp::dragged(m_dragStartOffset.x() - t.x(), range.left(), range.right(), extentX, m_bounces));
        if (canScrollVertically())
            offset.setY(sp::dragged(m_dragStartOffset.y() - t.y(), range.top(), range.bottom(), extentY, m_bounces));
        applyOffset(offset);
        flashIndicators();
        break;
    }
    case State::Ended:
    case State::Cancelled:
    case State::Failed: {
        if (!m_dragging)
            break;
        QPointF velocity;
        if (pan->state() == State::Ended) {
            // Negated for the same reason as the translation. A cancelled or failed pan keeps
            // velocity zero, so it can spring back from past an edge but cannot glide.
            velocity = -windowVectorToLocal(pan->velocityInView(nullptr));
            if (!finiteVector(velocity))
                velocity = QPointF();
        }
        m_tracking = false;
        m_dragging = false;
        // Must run before didEndDragging, because it sets the m_decelerating value passed there.
        startRelease(velocity);
        if (m_delegate)
            m_delegate->didEndDragging(this, m_decelerating);
        break;
    }
    default:
        break;
    }
}

// Picks the motion that follows a release. Outside the range the axis springs back whatever the
// velocity: with a range of 0 to 680, position 700 bounces to 680. Inside it, only a speed above
// kFlickSpeed starts a glide. Anything else sets None, which also replaces an earlier motion.
void ScrollView::startAxis(Axis& axis, qreal position, qreal velocity, qreal lo, qreal hi, double now)
{
    axis.start = now;
    if (position < lo || position > hi) {
        axis.motion = Motion::Bounce;
        axis.from = position;
        axis.to = std::clamp(position, lo, hi);
        axis.duration = sp::kBounceDuration;
    } else if (std::abs(velocity) > sp::kFlickSpeed) {
        axis.motion = Motion::Glide;
        axis.glide = sp::Glide{position, velocity, m_decelerationRate};
    } else {
        axis.motion = Motion::None;
    }
}

void ScrollView::startRelease(const QPointF& velocity)
{
    const double now = RunLoop::now();
    const QRectF range = offsetRange();
    const QPointF p = contentOffset();
    startAxis(m_x, p.x(), canScrollHorizontally() ? velocity.x() : 0, range.left(), range.right(), now);
    startAxis(m_y, p.y(), canScrollVertically() ? velocity.y() : 0, range.top(), range.bottom(), now);
    // Springing back counts as decelerating too, so a slow release past an edge also ends with
    // didEndDecelerating.
    m_decelerating = m_x.motion != Motion::None || m_y.motion != Motion::None;
    if (m_decelerating)
        scheduleTick();
    else
        flashIndicators();
}

// Clears the motion state without telling the delegate.
void ScrollView::stopMotion()
{
    m_x.motion = Motion::None;
    m_y.motion = Motion::None;
    m_decelerating = false;
    m_animatingOffset = false;
    // The same tick drives the zoom bounce, which would freeze halfway if its call were cancelled
    // here.
    if (!m_zoomBouncing)
        m_tickCall.cancel();
}

void ScrollView::scheduleTick()
{
    // One pending call serves both axes and the zoom; a second would start a parallel chain of
    // ticks.
    if (m_tickCall.isPending())
        return;
    m_tickCall = RunLoop::after(kFrameInterval, [this] { tick(); }, this);
}

// Advances one axis to time now and returns whether it still moves. The position is also written
// on the last step, so the caller must apply it even when the result is false. Motion::None leaves
// it untouched, which is why tick passes in the current offset. Positions come from elapsed time,
// so a late tick skips ahead instead of slowing the motion.
bool ScrollView::stepAxis(Axis& axis, qreal* position, qreal lo, qreal hi, double now)
{
    const double t = now - axis.start;
    switch (axis.motion) {
    case Motion::None:
        return false;
    case Motion::Animate:
        // Ends exactly on the target rather than on a rounded curve value.
        if (t >= axis.duration) {
            *position = axis.to;
            axis.motion = Motion::None;
            return false;
        }
        *position = axis.from + (axis.to - axis.from) * easeOut(t / axis.duration);
        return true;
    case Motion::Glide: {
        const qreal p = axis.glide.positionAt(t);
        if (p < lo || p > hi) {
            if (!m_bounces) {
                *position = std::clamp(p, lo, hi);
                axis.motion = Motion::None;
                return false;
            }
            // Past the edge: brake hard from here, then spring back.
            const qreal v = axis.glide.velocityAt(t);
            // The new glide takes over the position and speed reached, so nothing jumps at the
            // edge; only the braking changes. Its time counts from zero, hence the new start.
            axis.glide = sp::Glide{p, v, sp::kEdgeDecelerationRate};
            axis.start = now;
            axis.motion = Motion::EdgeGlide;
            *position = p;
            return true;
        }
        if (t >= axis.glide.duration()) {
            *position = axis.glide.restPosition();
            axis.motion = Motion::None;
            return false;
        }
        *position = p;
        return true;
    }
    case Motion::EdgeGlide: {
        *position = axis.glide.positionAt(t);
        // Once the hard braking ends, the spring starts from that very point on the next tick. The
        // target is clamped against the current range, so it follows a content size that changed
        // meanwhile.
        if (t >= axis.glide.duration()) {
            axis.motion = Motion::Bounce;
            axis.start = now;
            axis.from = *position;
            axis.to = std::clamp(*position, lo, hi);
            axis.duration = sp::kBounceDuration;
        }
        return true;
    }
    case Motion::Bounce:
        if (t >= axis.duration) {
            *position = axis.to;
            axis.motion = Motion::None;
            return false;
        }
        *position = sp::bounceBack(axis.from, axis.to, t, axis.duration);
        return true;
    }
    return false;
}

// One frame of motion. The zoom goes first because it changes the content size and the offset, and
// the range and position read after it must match the new scale.
void ScrollView::tick()
{
    const double now = RunLoop::now();
    bool zoomActive = false;
    if (m_zoomBouncing) {
        const double t = now - m_zoomBounceStart;
        const qreal s = t >= kZoomBounceDuration
                            ? m_zoomBounceTo
                            : m_zoomBounceFrom + (m_zoomBounceTo - m_zoomBounceFrom) * easeOut(t / kZoomBounceDuration);
        applyZoom(s, m_zoomAnchor);
        zoomActive = t < kZoomBounceDuration;
        if (!zoomActive) {
            m_zoomBouncing = false;
            finishZoomIfSettled();
        }
    }

    const QRectF range = offsetRange();
    const QPointF p = contentOffset();
    qreal x = p.x();
    qreal y = p.y();
    // Stepped into separate variables: inside a single || expression, a moving x axis would keep y
    // from being stepped at all.
    const bool xActive = stepAxis(m_x, &x, range.left(), range.right(), now);
    const bool yActive = stepAxis(m_y, &y, range.top(), range.bottom(), now);
    // didScroll may delete the view, after which no member may be touched.
    QPointer<ScrollView> self(this);
    applyOffset(QPointF(x, y));
    if (!self)
        return;
    if (xActive || yActive || zoomActive) {
        flashIndicators();
        scheduleTick();
        return;
    }
    // Reached once everything is at rest. The flag is cleared before the call so that the delegate
    // finds isDecelerating() false. If stopMotion ran during didScroll, both flags are already
    // clear and no end call is sent.
    if (m_decelerating) {
        m_decelerating = false;
        if (m_delegate)
            m_delegate->didEndDecelerating(this);
    }
    if (self && m_animatingOffset) {
        m_animatingOffset = false;
        if (m_delegate)
            m_delegate->didEndScrollingAnimation(this);
    }
}

// --- Zooming ---------------------------------------------------------------------------

View* ScrollView::zoomView()
{
    return m_delegate ? m_delegate->viewForZooming(this) : nullptr;
}

// Scales the zoomed view and picks the offset that keeps anchor, a point in content coordinates,
// at its place in the visible area.
void ScrollView::applyZoom(qreal scale, const QPointF& anchor)
{
    // The view chosen when the zoom began stays in use throughout; if there is none or it has been
    // destroyed, the delegate is asked.
    View* view = m_zoomingView ? m_zoomingView.data() : zoomView();
    if (!view || scale <= 0)
        return;
    const qreal old = m_zoomScale;
    const QPointF offset = contentOffset();
    const QPointF onScreen = anchor - offset;
    // The zoomed view keeps its top-left at the content's origin; the content
    // is exactly the zoomed view.
    const QSizeF natural = view->bounds().size();
    view->setTransform(QTransform::fromScale(scale, scale));
    // The centre is set to half the scaled size to hold the top-left at the origin: 100 wide at
    // scale 2 puts it at 100, covering 0 to 200.
    view->setCenter(QPointF(natural.width() * scale / 2, natural.height() * scale / 2));
    m_contentSize = natural * scale;
    m_zoomScale = scale;
    // With offset 50 and anchor 150, the point lies 100 into the view. Going from scale 1 to 2
    // moves it to 300, so the offset becomes 300 - 100 = 200.
    QPointF next = anchor * (old > 0 ? scale / old : 1.0) - onScreen;
    // During a drag the content may be held past an edge; clamping would pull it from under the
    // finger. The release springs it back.
    if (!m_dragging)
        next = clampedOffset(next);
    const QRectF b = bounds();
    // applyOffset is not used here because it returns early on an equal offset, while a new scale
    // must reach the hook and the delegate even if the offset stays.
    if (b.topLeft() != next)
        setBounds(QRectF(next, b.size()));
    contentOffsetDidChange();
    updateIndicators();
    QPointer<ScrollView> self(this);
    if (m_delegate)
        m_delegate->didZoom(this);
    if (self && m_delegate)
        m_delegate->didScroll(this);
}

void ScrollView::setZoomScale(qreal scale, bool animated)
{
    // std::clamp needs ordered limits; if the maximum is below the minimum, the minimum wins.
    const qreal target = std::clamp(scale, m_minimumZoom, std::max(m_minimumZoom, m_maximumZoom));
    View* view = zoomView();
    if (!view || target == m_zoomScale)
        return;
    m_zoomAnchor = bounds().center();
    // The immediate path sends didZoom but no didEndZooming; the animated one ends in
    // finishZoomIfSettled, which does.
    if (!animated) {
        applyZoom(target, m_zoomAnchor);
        return;
    }
    m_zoomingView = view;
    m_zoomBouncing = true;
    m_zoomBounceStart = RunLoop::now();
    m_zoomBounceFrom = m_zoomScale;
    m_zoomBounceTo = target;
    scheduleTick();
}

void ScrollView::handlePinch(PinchGestureRecognizer* pinch)
{
    using State = GestureRecognizer::State;
    switch (pinch->state()) {
    case State::Began: {
        View* view = zoomView();
        if (!view)
            break;
        stopMotion();
        // A pinch takes over from a running zoom bounce at the scale reached so far, so the
        // content does not jump.
        m_zoomBouncing = false;
        m_zoomingView = view;
        m_zooming = true;
        m_pinchStartScale = m_zoomScale;
        if (m_delegate)
            m_delegate->willBeginZooming(this, view);
        [[fallthrough]];
    }
    case State::Changed: {
        // m_zooming is false if the pinch began without a view to zoom, and the rest of that
        // gesture is then ignored.
        if (!m_zooming)
            break;
        // Measured from the scale at the start of the pinch. With a maximum of 4, a raw scale of 8
        // is twice the limit and gives 4 * 2^0.35, about 5.1. With a minimum of 1, a raw 0.5 gives
        // about 0.78.
        qreal s = m_pinchStartScale * pinch->scale();
        if (s > m_maximumZoom)
            s = m_bouncesZoom ? m_maximumZoom * std::pow(s / m_maximumZoom, kZoomResistance) : m_maximumZoom;
        else if (s < m_minimumZoom)
            s = m_bouncesZoom ? m_minimumZoom * std::pow(s / m_minimumZoom, kZoomResistance) : m_minimumZoom;
        m_zoomAnchor = pinch->locationInView(this);
        applyZoom(s, m_zoomAnchor);
        break;
    }
    case State::Ended:
    case State::Cancelled:
    case State::Failed: {
        if (!m_zooming)
            break;
        m_zooming = false;
        const qreal target = std::clamp(m_zoomScale, m_minimumZoom, std::max(m_minimumZoom, m_maximumZoom));
        // Only an overshoot needs the bounce back; m_zoomingView stays set until the bounce has
        // ended.
        if (target != m_zoomScale) {
            m_zoomBouncing = true;
            m_zoomBounceStart = RunLoop::now();
            m_zoomBounceFrom = m_zoomScale;
            m_zoomBounceTo = target;
            scheduleTick();
        } else {
            finishZoomIfSettled();
        }
        break;
    }
    default:
        break;
    }
}

// Ends a zoom, either straight after the pinch or after the bounce. The member is cleared before
// the delegate is called, and a local copy is passed on; it is null if the zoomed view was
// destroyed meanwhile.
void ScrollView::finishZoomIfSettled()
{
    View* view = m_zoomingView;
    m_zoomingView = nullptr;
    QPointer<ScrollView> self(this);
    if (m_delegate)
        m_delegate->didEndZooming(this, view, m_zoomScale);
    if (!self)
        return;
    // The content may have ended up past an edge while the fingers moved.
    if (!m_dragging && contentOffset() != clampedOffset(contentOffset()))
        startRelease(QPointF());
}

// --- Indicators --------------------------------------------------------------------------

void ScrollView::updateIndicators()
{
    // The bars do not exist until the end of the constructor, so an earlier call has nothing to
    // place.
    if (!m_horizontalIndicator)
        return;
    const QRectF b = bounds();
    const QRectF range = offsetRange();
    // Works out one bar along its axis. For 105 visible of 420 and offsets 0 to 315, the track is
    // 100 and the bar 25 long; at offset 157.5 it starts at 2.5 + 75 * 0.5 = 40. Pulled 10 past an
    // edge it shrinks to 15, but never below kIndicatorMinLength. An empty range uses 0 instead of
    // dividing by zero.
    auto place = [](qreal visible, qreal content, qreal offset, qreal lo, qreal hi, qreal* start, qreal* length) {
        const qreal track = visible - 2 * kIndicatorInset;
        qreal len = content > 0 ? track * std::min<qreal>(1, visible / content) : track;
        // Shorter while the content is pulled past an edge.
        qreal over = 0;
        if (offset < lo)
            over = lo - offset;
        else if (offset > hi)
            over = offset - hi;
        len = std::max(kIndicatorMinLength, len - over);
        const qreal t = hi > lo ? std::clamp((offset - lo) / (hi - lo), qreal(0), qreal(1)) : 0;
        *start = kIndicatorInset + (track - len) * t;
        *length = len;
    };
    qreal start = 0;
    qreal length = 0;
    place(b.width(), m_contentSize.width(), b.left(), range.left(), range.right(), &start, &length);
    // Adding the bounds origin keeps the bar still on screen while the content moves beneath it.
    m_horizontalIndicator->setRect(QRectF(b.left() + start, b.bottom() - kIndicatorInset - kIndicatorThickness, length,
                                          kIndicatorThickness));
    place(b.height(), m_contentSize.height(), b.top(), range.top(), range.bottom(), &start, &length);
    m_verticalIndicator->setRect(QRectF(b.right() - kIndicatorInset - kIndicatorThickness, b.top() + start,
                                        kIndicatorThickness, length));
}

// Shows the bars while something moves and restarts the linger timer. If nothing moves, they are
// hidden at once. An axis with an empty range gets no bar, even when always-bounce lets it be
// pulled.
void ScrollView::flashIndicators()
{
    const bool moving =
        m_dragging || m_decelerating || m_animatingOffset || m_zooming || m_zoomBouncing || m_wheelScrolling;
    m_horizontalIndicator->setVisible(moving && m_showsHorizontalIndicator && offsetRange().width() > 0);
    m_verticalIndicator->setVisible(moving && m_showsVerticalIndicator && offsetRange().height() > 0);
    m_hideIndicatorsCall.cancel();
    if (!moving)
        return;
    m_hideIndicatorsCall = RunLoop::after(
        kIndicatorLinger,
        [this] {
            m_wheelScrolling = false;
            // A finger resting on the content sends no further flashes, so the timer may fire in
            // the middle of a drag; the bars then stay until the release flashes again.
            const bool still = m_dragging || m_decelerating || m_animatingOffset || m_zooming || m_zoomBouncing;
            if (!still) {
                m_horizontalIndicator->setVisible(false);
                m_verticalIndicator->setVisible(false);
            }
        },
        this);
}

} // namespace kit
