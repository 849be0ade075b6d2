#pragma once
// Shows a root view in a window: a QGraphicsView over its own scene, one scene
// unit per point, the scene rectangle fixed to the root's size, aligned to the
// top-left, no scroll bars, no frame. Input on the viewport (touch events, the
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
    // size in points; scale is physical pixels per point (the widget's own size
    // in logical pixels is size × scale / the screen's device pixel ratio).
    explicit WindowHost(const QSizeF& size, qreal scale = 1.0, QWidget* parent = nullptr);
    ~WindowHost() override;

    // The window's own view: fills the window; add content as its subviews.
    View* rootView() const { return m_root; }
    EventDispatcher* dispatcher() const { return m_dispatcher.get(); }

    QSizeF pointSize() const { return m_size; }
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    // The whole window (model values) at the window's scale, or at scale.
    QImage renderWindow(qreal scale = 0) const;

    // The host a scene belongs to.
    static WindowHost* forScene(const QGraphicsScene* scene);

    // Window points for a viewport position.
    QPointF viewportToWindow(const QPointF& viewportPoint) const;

protected:
    bool event(QEvent* event) override;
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
