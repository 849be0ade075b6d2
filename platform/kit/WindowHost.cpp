#include "platform/kit/WindowHost.h"

#include "platform/kit/EventDispatcher.h"
#include "platform/kit/View.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr int kMouseTouchId = -1;
constexpr int kTouchIdBase = 1000;
// One wheel notch (120 eighths of a degree) pinches by this factor or turns
// by this angle.
constexpr qreal kPinchPerNotch = 1.1;
constexpr qreal kRotationPerNotch = M_PI / 12;
// Over a view that scrolls, one notch moves the content this many points.
constexpr qreal kScrollPerNotch = 40;

} // namespace

WindowHost::WindowHost(const QSizeF& size, qreal scale, QWidget* parent)
    : QGraphicsView(parent), m_size(size), m_scale(scale > 0 ? scale : 1.0)
{
    m_scene = new QGraphicsScene(this);
    m_scene->setSceneRect(QRectF(QPointF(0, 0), size));
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(m_scene);
    m_root = new View(QRectF(QPointF(0, 0), size));
    m_scene->addItem(m_root);
    m_dispatcher = std::make_unique<EventDispatcher>(m_root);

    // The view's scene rectangle (set with the scale) starts at the window's
    // top-left corner, so that is where the view shows it.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setOptimizationFlag(QGraphicsView::DontSavePainterState, false);
    // The viewport paints no background of its own (drawBackground fills what
    // the root view leaves bare); otherwise every repaint would clear its
    // area twice before the views paint over it.
    setBackgroundBrush(Qt::NoBrush);
    setCacheMode(QGraphicsView::CacheNone);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents, true);
    // Qt's own gestures (the scroll area grabs a two-finger pan) would take
    // touch updates away from our recognisers.
    for (Qt::GestureType g : {Qt::TapGesture, Qt::TapAndHoldGesture, Qt::PanGesture, Qt::PinchGesture, Qt::SwipeGesture}) {
        viewport()->ungrabGesture(g);
        ungrabGesture(g);
    }
    setMouseTracking(false);
    setMinimumSize(minimumWindowSize());
    resize(naturalSize());
    updateViewTransform();
}

WindowHost::~WindowHost()
{
    // The dispatcher refers to the root; let it go before the scene deletes it.
    m_dispatcher.reset();
}

void WindowHost::setScale(qreal scale)
{
    if (scale <= 0 || scale == m_scale)
        return;
    m_scale = scale;
    setMinimumSize(minimumWindowSize());
    resize(naturalSize());
    updateViewTransform();
}

QSize WindowHost::naturalSize() const
{
    // One point is m_scale physical pixels; the widget works in logical pixels.
    const qreal screenRatio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const qreal factor = m_scale / screenRatio;
    return QSize(int(std::ceil(m_size.width() * factor - 1e-9)), int(std::ceil(m_size.height() * factor - 1e-9)));
}

QSize WindowHost::minimumWindowSize() const
{
    const QSize natural = naturalSize();
    return QSize(std::max(1, natural.width() / 4), std::max(1, natural.height() / 4));
}

qreal WindowHost::effectiveScale() const
{
    const qreal screenRatio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    return transform().m11() * screenRatio;
}

QRectF WindowHost::screenRect() const
{
    return viewportTransform().mapRect(QRectF(QPointF(0, 0), m_size));
}

void WindowHost::setLetterboxColor(const QColor& color)
{
    if (color == m_windowBackground)
        return;
    m_windowBackground = color;
    viewport()->update();
}

void WindowHost::updateViewTransform()
{
    if (m_size.isEmpty())
        return;
    // The widget's own size: with no frame and no scroll bars it is the
    // viewport's, and unlike the viewport's it is already set on a window that
    // has not been shown yet.
    const QSize area = size();
    if (area.isEmpty())
        return;
    // The largest factor that still shows all of the screen. At the natural
    // size it is exactly the scale, so one point stays a whole number of
    // pixels and pictures made at the scale are copied without resampling.
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const qreal natural = m_scale / ratio;
    qreal factor = std::min(area.width() / m_size.width(), area.height() / m_size.height());
    if (area == naturalSize() || std::abs(factor - natural) < 1e-6)
        factor = natural;
    // The bars share out what the screen leaves, on whole device pixels so the
    // screen's own pixel grid stays where the views expect it. The view shows
    // the window's whole area: the screen in the middle of a wider rectangle.
    auto bar = [ratio](qreal spare) { return std::max<qreal>(0, std::floor(spare / 2 * ratio) / ratio); };
    const qreal barX = bar(area.width() - m_size.width() * factor);
    const qreal barY = bar(area.height() - m_size.height() * factor);
    QGraphicsView::setTransform(QTransform::fromScale(factor, factor));
    setSceneRect(QRectF(-barX / factor, -barY / factor, area.width() / factor, area.height() / factor));
}

void WindowHost::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    updateViewTransform();
}

QImage WindowHost::renderWindow(qreal scale) const
{
    return renderToImage(m_root, scale > 0 ? scale : m_scale);
}

WindowHost* WindowHost::forScene(const QGraphicsScene* scene)
{
    if (!scene)
        return nullptr;
    for (QGraphicsView* view : scene->views()) {
        if (auto* host = qobject_cast<WindowHost*>(view))
            return host;
    }
    return nullptr;
}

QPointF WindowHost::viewportToWindow(const QPointF& viewportPoint) const
{
    return viewportTransform().inverted().map(viewportPoint);
}

QRect WindowHost::rootOpaqueDeviceRect() const
{
    // The root is drawn through the window's transform as any subview through its
    // superview's.
    return m_root ? m_root->coveredDevicePixels(viewportTransform(), true) : QRect();
}

void WindowHost::drawBackground(QPainter* painter, const QRectF& rect)
{
    // rect is in scene coordinates; the painter maps the scene to the viewport.
    const QRect exposed = painter->worldTransform().mapRect(rect).toAlignedRect();
    const QRegion bare = QRegion(exposed).subtracted(rootOpaqueDeviceRect());
    if (bare.isEmpty())
        return;
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : bare)
        painter->fillRect(r, m_windowBackground);
    painter->restore();
}

bool WindowHost::event(QEvent* event)
{
    // On a screen with another pixel ratio the natural size is another number
    // of logical pixels; the screen keeps fitting the window it has.
    if (event->type() == QEvent::ScreenChangeInternal) {
        setMinimumSize(minimumWindowSize());
        updateViewTransform();
    }
    return QGraphicsView::event(event);
}

bool WindowHost::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return handleTouchEvent(static_cast<QTouchEvent*>(event));
    default:
        return QGraphicsView::viewportEvent(event);
    }
}

bool WindowHost::handleTouchEvent(QTouchEvent* event)
{
    event->accept();
    if (event->type() == QEvent::TouchCancel) {
        m_dispatcher->cancelAllTouches();
        return true;
    }
    QList<TouchPoint> points;
    for (const QEventPoint& p : event->points()) {
        TouchPoint point;
        point.id = kTouchIdBase + p.id();
        point.location = viewportToWindow(p.position());
        switch (p.state()) {
        case QEventPoint::Pressed:
            point.phase = TouchPhase::Began;
            break;
        case QEventPoint::Updated:
            point.phase = TouchPhase::Moved;
            break;
        case QEventPoint::Released:
            point.phase = TouchPhase::Ended;
            break;
        default:
            point.phase = TouchPhase::Stationary;
            break;
        }
        points.append(point);
    }
    m_dispatcher->dispatch(points);
    return true;
}

namespace {

bool fromTouchScreen(const QMouseEvent* event)
{
    // Touch input arrives as touch events; ignore the mouse events made from it.
    const QPointingDevice* device = event->pointingDevice();
    return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}

} // namespace

void WindowHost::mousePressEvent(QMouseEvent* event)
{
    if (fromTouchScreen(event) || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_nativeMouse) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    if (m_mouseDown)
        return;
    const QPointF p = viewportToWindow(event->position());
    View* hit = m_root->hitTest(p);
    if (hit && hit->acceptsNativeMouseEvents()) {
        m_nativeMouse = true;
        QGraphicsView::mousePressEvent(event);
        return;
    }
    m_mouseDown = true;
    event->accept();
    m_dispatcher->dispatch({{kMouseTouchId, TouchPhase::Began, p}});
}

void WindowHost::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Press, release, double-click, release: the double-click is the second press.
    if (m_nativeMouse || (!m_mouseDown && !fromTouchScreen(event) && event->button() == Qt::LeftButton &&
                          [&] {
                              View* hit = m_root->hitTest(viewportToWindow(event->position()));
                              return hit && hit->acceptsNativeMouseEvents();
                          }())) {
        m_nativeMouse = true;
        QGraphicsView::mouseDoubleClickEvent(event);
        return;
    }
    mousePressEvent(event);
}

void WindowHost::mouseMoveEvent(QMouseEvent* event)
{
    if (m_nativeMouse) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    if (!m_mouseDown || fromTouchScreen(event))
        return;
    event->accept();
    m_dispatcher->dispatch({{kMouseTouchId, TouchPhase::Moved, viewportToWindow(event->position())}});
}

void WindowHost::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_nativeMouse) {
        QGraphicsView::mouseReleaseEvent(event);
        if (!(event->buttons() & Qt::LeftButton))
            m_nativeMouse = false;
        return;
    }
    if (!m_mouseDown || fromTouchScreen(event) || event->button() != Qt::LeftButton)
        return;
    m_mouseDown = false;
    event->accept();
    m_dispatcher->dispatch({{kMouseTouchId, TouchPhase::Ended, viewportToWindow(event->position())}});
}

void WindowHost::wheelEvent(QWheelEvent* event)
{
    const QPointF p = viewportToWindow(event->position());
    QPoint delta = event->angleDelta();
    if (delta.isNull())
        delta = event->pixelDelta();
    event->accept();
    if (event->modifiers() & Qt::ShiftModifier) {
        // Some platforms turn Shift+wheel into a horizontal wheel.
        const int d = delta.y() != 0 ? delta.y() : delta.x();
        if (d != 0)
            m_dispatcher->syntheticRotation(p, d / 120.0 * kRotationPerNotch);
        return;
    }
    // A view that scrolls takes the wheel first. Touchpads report exact
    // distances in pixels; a wheel reports notches.
    QPointF scroll;
    if (!event->pixelDelta().isNull())
        scroll = viewportToWindow(QPointF(0, 0)) - viewportToWindow(QPointF(event->pixelDelta()));
    else
        scroll = -QPointF(event->angleDelta()) / 120.0 * kScrollPerNotch;
    if (!scroll.isNull() && m_dispatcher->wheelScroll(p, scroll))
        return;
    if (delta.y() != 0)
        m_dispatcher->syntheticPinch(p, std::pow(kPinchPerNotch, delta.y() / 120.0));
}

} // namespace kit
