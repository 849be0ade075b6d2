#pragma once
// Shows a root view in a window: a QGraphicsView over its own scene, one scene
// unit per point, the scene rectangle fixed to the root's size, no scroll bars,
// no frame. The window opens at the screen's size × scale and can be resized:
// the screen is then scaled to fit, its aspect kept and centred, with bars of
// the letterbox colour beside it. Views are drawn through that scale (not a
// bitmap stretched afterwards), so text and shapes stay sharp at any size. Input on the viewport (touch events, the
// mouse as one finger, the wheel as scrolling over a view that takes it and
// else as pinch, Shift+wheel as rotation) goes to the event dispatcher.
#include <QGraphicsView>
#include <QImage>
#include <QSizeF>

#include <memory>

class QTouchEvent;

namespace kit {

class View;
class EventDispatcher;

class WindowHost : public QGraphicsView
{
    Q_OBJECT
public:
    // size in points; scale is physical pixels per point at the window's
    // natural size (size × scale / the screen's device pixel ratio, in logical
    // pixels), which is where it opens.
    explicit WindowHost(const QSizeF& size, qreal scale = 1.0, QWidget* parent = nullptr);
    ~WindowHost() override;

    // The window's own view: fills the window; add content as its subviews.
    View* rootView() const { return m_root; }
    EventDispatcher* dispatcher() const { return m_dispatcher.get(); }

    QSizeF pointSize() const { return m_size; }
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    // The window's size (logical pixels) at its scale, before any resize.
    QSize naturalSize() const;
    // The smallest size the window can be made: a quarter of the natural size.
    QSize minimumWindowSize() const;
    // Physical pixels per point as the screen is shown now: the scale that
    // fits the window, times the monitor's pixel ratio.
    qreal effectiveScale() const;
    // Where the screen lies in the viewport (logical pixels).
    QRectF screenRect() const;

    // What fills the window beside the screen (black until set).
    QColor letterboxColor() const { return m_windowBackground; }
    void setLetterboxColor(const QColor& color);

    // The whole window (model values) at the window's scale, or at scale.
    QImage renderWindow(qreal scale = 0) const;

    // The host a scene belongs to.
    static WindowHost* forScene(const QGraphicsScene* scene);

    // Window points for a viewport position.
    QPointF viewportToWindow(const QPointF& viewportPoint) const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Fills only what the root view's opaque background leaves uncovered: the
    // viewport clears nothing itself, so a repaint under the root view costs
    // no extra fill.
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Scales the scene to fit the viewport, keeping its aspect.
    void updateViewTransform();
    // The device pixels (viewport coordinates) the root view is sure to paint
    // in one opaque colour; empty when it may leave any of them showing through.
    QRect rootOpaqueDeviceRect() const;
    bool handleTouchEvent(QTouchEvent* event);

    QSizeF m_size;
    qreal m_scale = 1.0;
    QGraphicsScene* m_scene = nullptr;
    View* m_root = nullptr;
    // What shows where the root view does not cover the window.
    QColor m_windowBackground = Qt::black;
    std::unique_ptr<EventDispatcher> m_dispatcher;
    bool m_mouseDown = false;
    bool m_nativeMouse = false;
};

} // namespace kit
