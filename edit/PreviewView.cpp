#include "edit/PreviewView.h"

#include "edit/ScreenStyle.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/controls/Button.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPaintDevice>
#include <QPointer>
#include <cmath>

// Forwards the pipeline's frames to the view while it exists. The pipeline calls
// presentFrame on the main thread, so the guarded pointer is only read there.
class PreviewView::Sink : public gpu::PreviewSink
{
public:
    explicit Sink(PreviewView* view) : m_view(view) {}
    void presentFrame(const QImage& frame) override
    {
        if (m_view)
            m_view->presentFrame(frame);
    }

private:
    QPointer<PreviewView> m_view;
};

PreviewView::PreviewView(const QRectF& frame) : kit::View(frame), m_sink(std::make_shared<Sink>(this))
{
    // The black around a frame is drawn by draw() itself, only where the frame
    // leaves room: a frame that fills the view is not painted over a fill.
    setOpaque(true);
}

PreviewView::~PreviewView() = default;

std::shared_ptr<gpu::PreviewSink> PreviewView::sink() const
{
    return m_sink;
}

void PreviewView::presentFrame(const QImage& frame)
{
    if (!m_showsFrames)
        return;
    m_frame = frame;
    ++m_framesReceived;
    if (m_observer)
        m_observer(m_frame);
    if (!repaintNow())
        setNeedsDisplay();
}

void PreviewView::setShowsFrames(bool shows, const QString& placeholder)
{
    if (shows == m_showsFrames && (shows || placeholder == m_placeholder))
        return;
    m_showsFrames = shows;
    m_placeholder = shows ? QString() : placeholder;
    if (!shows)
        m_frame = QImage();
    updatePlaceholderButton();
    setNeedsDisplay();
}

namespace {

// The placeholder's text keeps this far from the view's edges, and its button
// this far around the text.
constexpr qreal kPlaceholderMargin = 24;
constexpr qreal kButtonPaddingX = 14;
constexpr qreal kButtonPaddingY = 10;
constexpr qreal kPlaceholderFontSize = 15;

// The placeholder as drawn: on one line when it fits, else with a break after
// each sentence rather than wherever the width runs out.
QString placeholderLines(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    QString lines = text;
    lines.replace(QLatin1String(". "), QLatin1String(".\n"));
    return lines;
}

// The area the placeholder's text is wrapped in.
QRectF placeholderArea(const QRectF& bounds, bool asButton)
{
    const qreal inset = kPlaceholderMargin + (asButton ? kButtonPaddingX : 0);
    return bounds.adjusted(inset, inset, -inset, -inset);
}

} // namespace

QRectF PreviewView::placeholderTextRect() const
{
    if (m_placeholder.isEmpty())
        return {};
    const QRectF area = placeholderArea(bounds(), bool(m_placeholderAction));
    if (area.isEmpty())
        return {};
    const QFontMetricsF metrics(ui::helvetica(kPlaceholderFontSize));
    return metrics.boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap,
                                placeholderLines(m_placeholder, metrics, area.width()));
}

void PreviewView::setPlaceholderAction(std::function<void()> action)
{
    m_placeholderAction = std::move(action);
    updatePlaceholderButton();
    setNeedsDisplay();
}

kit::Button* PreviewView::placeholderButton() const
{
    return m_placeholderButton && !m_placeholderButton->isHidden() ? m_placeholderButton : nullptr;
}

void PreviewView::updatePlaceholderButton()
{
    const bool shown = !m_showsFrames && !m_placeholder.isEmpty() && m_placeholderAction;
    if (!shown) {
        if (m_placeholderButton)
            m_placeholderButton->setHidden(true);
        return;
    }
    if (!m_placeholderButton) {
        // The text is drawn by the view (it wraps); the button is its outline
        // and takes the taps.
        m_placeholderButton = new kit::Button();
        m_placeholderButton->setBackgroundColor(Qt::transparent);
        m_placeholderButton->setBorderColor(QColor(190, 190, 190));
        m_placeholderButton->setBorderWidth(1);
        m_placeholderButton->setCornerRadius(8);
        m_placeholderButton->setShowsTouchWhenHighlighted(true);
        m_placeholderButton->addTarget(kit::TouchUpInside, [this](kit::Control*) {
            if (m_placeholderAction)
                m_placeholderAction();
        });
        addSubview(m_placeholderButton);
    }
    m_placeholderButton->setFrame(
        placeholderTextRect().adjusted(-kButtonPaddingX, -kButtonPaddingY, kButtonPaddingX, kButtonPaddingY));
    m_placeholderButton->setHidden(false);
}

bool PreviewView::repaintNow()
{
    QGraphicsScene* s = scene();
    if (!s || !isVisible())
        return false;
    // Asking for a repaint would take two more trips through the event loop (the
    // scene's pass over changed items, then the window's update request) before
    // anything is drawn; a new frame is drawn here and now instead. Whatever
    // overlaps the view is drawn with it, so the window stays as update() leaves it.
    const QRectF area = sceneBoundingRect();
    bool painted = false;
    for (QGraphicsView* view : s->views()) {
        QWidget* viewport = view->viewport();
        if (!viewport || !viewport->isVisible() || !viewport->updatesEnabled())
            continue;
        // A pixel of margin, as the view's own updates allow for antialiased edges.
        const QRect rect = view->mapFromScene(area).boundingRect().adjusted(-1, -1, 1, 1) & viewport->rect();
        if (rect.isEmpty())
            continue;
        viewport->repaint(rect);
        painted = true;
    }
    return painted;
}

QRectF PreviewView::frameRect(QSize framePixels) const
{
    const QRectF b = bounds();
    if (framePixels.isEmpty() || b.isEmpty())
        return {};
    const qreal fit = std::min(b.width() / framePixels.width(), b.height() / framePixels.height());
    const QSizeF size(framePixels.width() * fit, framePixels.height() * fit);
    return QRectF(b.x() + (b.width() - size.width()) / 2, b.y() + (b.height() - size.height()) / 2,
                  size.width(), size.height());
}

bool PreviewView::paintsOpaqueBounds() const
{
    // draw() fits the frame to the model's bounds; while the drawn bounds
    // differ (an animation), bars may show beside it.
    const QRectF b = bounds();
    if (presentation().bounds != b)
        return false;
    if (m_frame.isNull())
        return true;
    if (m_frame.hasAlphaChannel())
        return false;
    const QRectF target = frameRect(m_frame.size());
    if (target.isEmpty())
        return true; // drawn all black
    // Bars thinner than this leave no mark.
    constexpr qreal kTolerance = 1e-9;
    return target.left() <= b.left() + kTolerance && target.top() <= b.top() + kTolerance &&
           target.right() >= b.right() - kTolerance && target.bottom() >= b.bottom() - kTolerance;
}

void PreviewView::draw(QPainter* painter, const QRectF& bounds)
{
    const QRectF target = m_frame.isNull() ? QRectF() : frameRect(m_frame.size());
    if (target.isEmpty()) {
        painter->fillRect(bounds, Qt::black);
        if (!m_placeholder.isEmpty()) {
            const QFont font = ui::helvetica(kPlaceholderFontSize);
            const QRectF area = placeholderArea(bounds, bool(m_placeholderAction));
            painter->setFont(font);
            painter->setPen(QColor(190, 190, 190));
            painter->drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                              placeholderLines(m_placeholder, QFontMetricsF(font), area.width()));
        }
        return;
    }
    // Letterbox bars, when the frame is not of the view's shape.
    if (target.top() > bounds.top())
        painter->fillRect(QRectF(bounds.left(), bounds.top(), bounds.width(), target.top() - bounds.top()), Qt::black);
    if (target.bottom() < bounds.bottom())
        painter->fillRect(QRectF(bounds.left(), target.bottom(), bounds.width(), bounds.bottom() - target.bottom()),
                          Qt::black);
    if (target.left() > bounds.left())
        painter->fillRect(QRectF(bounds.left(), target.top(), target.left() - bounds.left(), target.height()), Qt::black);
    if (target.right() < bounds.right())
        painter->fillRect(QRectF(target.right(), target.top(), bounds.right() - target.right(), target.height()),
                          Qt::black);

    // When the painter only scales and moves, and the frame already has the size
    // it takes on the device, it is copied pixel for pixel at device
    // coordinates: no resampling, which is also the fastest path.
    const QTransform t = painter->worldTransform();
    const qreal deviceRatio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (t.type() <= QTransform::TxScale) {
        const QRectF device = t.mapRect(target);
        const QSizeF physical = device.size() * deviceRatio;
        if (std::abs(physical.width() - m_frame.width()) < 0.5
            && std::abs(physical.height() - m_frame.height()) < 0.5) {
            painter->save();
            // One frame pixel per physical pixel; the frame itself is shared with
            // the pipeline and is not touched (setting its pixel ratio would copy it).
            QTransform pixels = QTransform::fromTranslate(std::round(device.x() * deviceRatio) / deviceRatio,
                                                          std::round(device.y() * deviceRatio) / deviceRatio);
            pixels.scale(1.0 / deviceRatio, 1.0 / deviceRatio);
            painter->setWorldTransform(pixels);
            painter->drawImage(QPointF(0, 0), m_frame);
            painter->restore();
            ++m_framesPainted;
            if (m_paintObserver)
                m_paintObserver();
            return;
        }
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, m_frame);
    painter->restore();
    ++m_framesPainted;
    if (m_paintObserver)
        m_paintObserver();
}
