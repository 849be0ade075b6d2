#include "captions/MakeupView.h"

#include "platform/kit/Device.h"
#include "platform/kit/Pictures.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

constexpr qreal kNormalRadius = 8;          // blue and green handles
constexpr qreal kPressedRadius = 16;
constexpr qreal kRoundNormalRadius = 16;    // delete and edit handles
constexpr qreal kRoundPressedRadius = 19.2;
constexpr qreal kHandleDistance = 36;       // content edge to an edge handle's centre
constexpr qreal kCornerDistance = 18;       // content corner to a corner handle's centre, per axis
constexpr qreal kCrossHalf = 6.4;           // half the delete cross, normal
constexpr qreal kCrossHalfPressed = 7.68;
const QPointF kNoPoint(-100, -100);

// Minimum edges inside, maximum edges outside.
bool inside(const QRectF& r, const QPointF& p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

bool samePoint(const QPointF& a, const QPointF& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

QSizeF pointSize(const QImage& image)
{
    return image.deviceIndependentSize();
}

// Whether t maps points to device pixels by a turn (or a mirror) and a
// uniform scale of `scale` device pixels per point. A circle made at that
// scale then lands on the device as it is: only its centre moves.
bool turnsAtScale(const QTransform& t, qreal scale)
{
    if (!t.isAffine() || scale <= 0)
        return false;
    const qreal tolerance = 1e-9 * scale;
    const bool turn = std::abs(t.m11() - t.m22()) <= tolerance && std::abs(t.m12() + t.m21()) <= tolerance;
    const bool mirror = std::abs(t.m11() + t.m22()) <= tolerance && std::abs(t.m12() - t.m21()) <= tolerance;
    return (turn || mirror) && std::abs(std::hypot(t.m11(), t.m12()) - scale) <= tolerance;
}

} // namespace

MakeupView::MakeupView(const QRectF& frame) : kit::View(frame)
{
    cachePointImage();
    setDefaultState();
    setOpaque(false);
    m_active = true;
    m_tapped = false;
}

MakeupView::~MakeupView() = default;

// --- Handle images ----------------------------------------------------------------------

QImage MakeupView::drawPointImage(const QColor& color, qreal radius)
{
    const qreal scale = kit::Device::scale() > 0 ? kit::Device::scale() : 1.0;
    const int side = int(std::ceil(2 * radius * scale - 1e-9));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1, 1, 2 * radius - 2, 2 * radius - 2);
    // The white rim first; the fill then covers its inner half.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(circle);
    return image;
}

void MakeupView::cachePointImage()
{
    // The circles are the same for every overlay at a scale: made once per
    // scale and shared (a new caption would otherwise draw six of them).
    struct Circles
    {
        qreal scale = 0;
        QImage blue, blueS, green, greenS, red, redS;
    };
    static Circles made;
    const qreal scale = kit::Device::scale();
    if (made.blue.isNull() || made.scale != scale) {
        const QColor blue = QColor::fromRgbF(0.15686f, 0.50588f, 0.97647f, 0.5f);
        const QColor green = QColor::fromRgbF(0.21961f, 0.99216f, 0.2549f, 0.5f);
        const QColor black = QColor::fromRgbF(0, 0, 0, 0.5f);
        made.scale = scale;
        made.blue = drawPointImage(blue, kPressedRadius);
        made.blueS = drawPointImage(blue, kNormalRadius);
        made.green = drawPointImage(green, kPressedRadius);
        made.greenS = drawPointImage(green, kNormalRadius);
        made.red = drawPointImage(black, kRoundPressedRadius);
        made.redS = drawPointImage(black, kRoundNormalRadius);
    }
    m_bluePoint = made.blue;
    m_bluePointS = made.blueS;
    m_greenPoint = made.green;
    m_greenPointS = made.greenS;
    m_redPoint = made.red;
    m_redPointS = made.redS;
}

// --- State ---------------------------------------------------------------------------------

QRectF MakeupView::getDefaultRect()
{
    const QSizeF s = bounds().size();
    m_cropRect = QRectF(kMargin, kMargin, s.width() - 2 * kMargin, s.height() - 2 * kMargin);
    return m_cropRect;
}

void MakeupView::setDefaultState()
{
    m_cropRect = getDefaultRect();
    m_rotate = 0;
    m_touchPosition = kNothing;
    m_anchorPoint = frame().center();
}

void MakeupView::resizeSubView() {}

QImage MakeupView::getResult()
{
    return QImage();
}

void MakeupView::setActive(bool active)
{
    m_active = active;
    setNeedsDisplay();
}

void MakeupView::setEditImage(const QImage& image)
{
    m_editImage = image;
    setNeedsDisplay();
    if (m_tap)
        return; // the recognisers are installed once
    m_pinch = new kit::PinchGestureRecognizer([this](kit::GestureRecognizer* r) { handlePinch(r); });
    m_pinch->setDelegate(this);
    addGestureRecognizer(m_pinch);
    m_rotation = new kit::RotationGestureRecognizer([this](kit::GestureRecognizer* r) { handleRotation(r); });
    m_rotation->setDelegate(this);
    addGestureRecognizer(m_rotation);
    m_pan = new kit::PanGestureRecognizer([this](kit::GestureRecognizer* r) { handlePan(r); });
    m_pan->setDelegate(this);
    addGestureRecognizer(m_pan);
    m_tap = new kit::TapGestureRecognizer([this](kit::GestureRecognizer* r) { handleTap(r); });
    m_tap->setNumberOfTapsRequired(1);
    addGestureRecognizer(m_tap);
}

// --- Geometry of the handles ----------------------------------------------------------------

QRectF MakeupView::hitSquare(int code) const
{
    const QRectF& c = m_cropRect;
    const qreal s = kHitSquare;
    switch (code) {
    case kDeleteHandle: return QRectF(c.left() - 34, c.top() - 34, s, s);
    case kTopHandle: return QRectF(c.center().x() - 16, c.top() - 44, s, s);
    case kEditHandle: return QRectF(c.right() + 2, c.top() - 34, s, s);
    case kBottomLeftHandle: return QRectF(c.left() - 34, c.bottom() + 2, s, s);
    case kBottomHandle: return QRectF(c.center().x() - 16, c.bottom() + 28, s, s);
    case kBottomRightHandle: return QRectF(c.right() + 2, c.bottom() + 2, s, s);
    case kLeftHandle: return QRectF(c.left() - 44, c.center().y() - 16, s, s);
    case kRightHandle: return QRectF(c.right() + 28, c.center().y() - 16, s, s);
    default: return QRectF();
    }
}

QPointF MakeupView::drawnCenter(int code) const
{
    const QRectF& c = m_cropRect;
    const qreal k = kCornerDistance, e = kHandleDistance;
    switch (code) {
    case kDeleteHandle: return QPointF(c.left() - k, c.top() - k);
    case kTopHandle: return QPointF(c.center().x(), c.top() - e);
    case kEditHandle: return QPointF(c.right() + k, c.top() - k);
    case kBottomLeftHandle: return QPointF(c.left() - k, c.bottom() + k);
    case kBottomHandle: return QPointF(c.center().x(), c.bottom() + e);
    case kBottomRightHandle: return QPointF(c.right() + k, c.bottom() + k);
    case kLeftHandle: return QPointF(c.left() - e, c.center().y());
    case kRightHandle: return QPointF(c.right() + e, c.center().y());
    default: return QPointF();
    }
}

qreal MakeupView::drawnRadius(int code) const
{
    const bool pressed = code == m_touchPosition;
    if (code == kDeleteHandle || code == kEditHandle)
        return pressed ? kRoundPressedRadius : kRoundNormalRadius;
    return pressed ? kPressedRadius : kNormalRadius;
}

int MakeupView::setTouchPosition(const QPointF& p) const
{
    if (inside(m_cropRect, p))
        return kContent;
    if (!m_active)
        return kNothing;
    static constexpr int order[] = {kBottomRightHandle, kEditHandle, kDeleteHandle, kBottomLeftHandle,
                                    kRightHandle,       kLeftHandle, kBottomHandle, kTopHandle};
    for (int code : order) {
        if (inside(hitSquare(code), p))
            return code;
    }
    return kNothing;
}

// --- Drawing ---------------------------------------------------------------------------------

void MakeupView::draw(QPainter* painter, const QRectF& bounds)
{
    Q_UNUSED(bounds);
    if (!m_active)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    drawCropShape(painter);
    drawPoints(painter);
    painter->restore();
}

void MakeupView::drawCropShape(QPainter* painter)
{
    // Four straight lines, square-capped so that they close the corners as a
    // mitred rectangle does: the rasteriser draws lines directly, whereas a
    // stroked rectangle becomes an outline filled row by row over its whole
    // height, which costs ten times more once the overlay is turned.
    painter->save();
    QPen pen(Qt::white, 1);
    pen.setCapStyle(Qt::SquareCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const QRectF& c = m_cropRect;
    const QLineF edges[] = {{c.topLeft(), c.topRight()},
                            {c.topRight(), c.bottomRight()},
                            {c.bottomRight(), c.bottomLeft()},
                            {c.bottomLeft(), c.topLeft()}};
    painter->drawLines(edges, 4);
    painter->restore();
}

void MakeupView::drawPoints(QPainter* painter)
{
    const QRectF& c = m_cropRect;
    const qreal midX = c.center().x(), midY = c.center().y();

    // Connector lines from the content's edges and corners to each circle's
    // rim, drawn as lines (a path of them would be stroked as an outline).
    QLineF lines[8];
    int count = 0;
    auto line = [&](QPointF a, QPointF b) { lines[count++] = QLineF(a, b); };
    line({midX, c.top()}, {midX, c.top() - kHandleDistance + drawnRadius(kTopHandle)});
    line({c.left(), midY}, {c.left() - kHandleDistance + drawnRadius(kLeftHandle), midY});
    line({midX, c.bottom()}, {midX, c.bottom() + kHandleDistance - drawnRadius(kBottomHandle)});
    line({c.right(), midY}, {c.right() + kHandleDistance - drawnRadius(kRightHandle), midY});
    auto diagonal = [&](int code, QPointF corner) {
        const qreal k = drawnRadius(code) / std::sqrt(2.0);
        const QPointF centre = drawnCenter(code);
        const qreal sx = corner.x() < centre.x() ? -k : k;
        const qreal sy = corner.y() < centre.y() ? -k : k;
        line(corner, centre + QPointF(sx, sy));
    };
    diagonal(kDeleteHandle, c.topLeft());
    diagonal(kEditHandle, c.topRight());
    diagonal(kBottomLeftHandle, c.bottomLeft());
    diagonal(kBottomRightHandle, c.bottomRight());
    QPen pen(Qt::white, 1);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawLines(lines, count);

    // The screen's scale can grow while the app runs (a larger window): the
    // circles are made again at it, the edit icon taken in its sharper form.
    if (m_greenPointS.devicePixelRatio() != kit::Device::scale())
        cachePointImage();
    kit::sharpenPicture(m_editImage);
    auto imageFor = [&](int code) -> const QImage& {
        const bool pressed = code == m_touchPosition;
        switch (code) {
        case kDeleteHandle:
        case kEditHandle: return pressed ? m_redPoint : m_redPointS;
        case kBottomLeftHandle:
        case kBottomRightHandle: return pressed ? m_bluePoint : m_bluePointS;
        default: return pressed ? m_greenPoint : m_greenPointS;
        }
    };
    // A circle turned is the same circle: where the painter only turns (or
    // mirrors) and scales by the circles' own scale, each is copied upright
    // onto the device pixel nearest to where its turned corner would be,
    // instead of being resampled through the turn.
    const QTransform device = painter->deviceTransform();
    const qreal circleScale = m_greenPointS.devicePixelRatio();
    const bool upright = turnsAtScale(device, circleScale) && painter->device();
    const qreal deviceRatio = upright ? painter->device()->devicePixelRatioF() : 1.0;
    static constexpr int order[] = {kDeleteHandle, kBottomLeftHandle, kEditHandle, kBottomRightHandle,
                                    kTopHandle,    kLeftHandle,       kBottomHandle, kRightHandle};
    for (int code : order) {
        const qreal r = drawnRadius(code);
        const QPointF origin = drawnCenter(code) - QPointF(r, r);
        const QImage& circle = imageFor(code);
        if (upright && circle.devicePixelRatio() == circleScale) {
            const QPointF corner = device.map(drawnCenter(code)) - QPointF(r, r) * circleScale;
            const QPointF snapped(std::round(corner.x()), std::round(corner.y()));
            // One circle pixel per device pixel (the image's own pixel ratio
            // is left alone: setting it would copy the pixels).
            const QTransform world = painter->worldTransform();
            painter->setWorldTransform(QTransform());
            painter->drawImage(QRectF(snapped / deviceRatio, QSizeF(circle.size()) / deviceRatio), circle,
                               QRectF(circle.rect()));
            painter->setWorldTransform(world);
        } else {
            painter->drawImage(origin, circle);
        }
        if (code == kEditHandle && !m_editImage.isNull()) {
            const QSizeF cs = pointSize(circle), is = pointSize(m_editImage);
            painter->drawImage(origin + QPointF((cs.width() - is.width()) / 2, (cs.height() - is.height()) / 2),
                               m_editImage);
        }
    }

    // The delete cross.
    const qreal h = m_touchPosition == kDeleteHandle ? kCrossHalfPressed : kCrossHalf;
    const QPointF d = drawnCenter(kDeleteHandle);
    QPen cross(Qt::white, 2);
    cross.setCapStyle(Qt::FlatCap);
    painter->setPen(cross);
    painter->drawLine(d + QPointF(-h, -h), d + QPointF(h, h));
    painter->drawLine(d + QPointF(h, -h), d + QPointF(-h, h));
}

// --- Touches ---------------------------------------------------------------------------------

kit::View* MakeupView::hitTest(const QPointF& point)
{
    if (isHidden() || alpha() < 0.01 || !isUserInteractionEnabled())
        return nullptr;
    if (!samePoint(point, m_pressedPoint)) {
        m_pressedPoint = point;
        m_touchPosition = setTouchPosition(point);
    }
    if (m_touchPosition != kNothing && (m_active || m_touchPosition == kContent))
        return this;
    return nullptr;
}

void MakeupView::didAddSubview(kit::View* subview)
{
    subview->setRasterized(true);
}

void MakeupView::touchesBegan(const kit::TouchSet& touches)
{
    if (touches.count() != 1)
        return;
    if (m_active) {
        setNeedsDisplay(); // shows the pressed handle
    } else if (!m_editImage.isNull()) {
        // Selected by the tap recogniser instead.
        if (m_delegate)
            m_delegate->setActiveItem(nullptr);
        return;
    }
    m_tapped = true;
    m_touchDrag = QPointF();
}

void MakeupView::touchesMoved(const kit::TouchSet& touches)
{
    if (touches.count() != 1 || ignoresTouches())
        return;
    m_tapped = false;
    const int code = m_touchPosition;
    if (code == kDeleteHandle || code == kEditHandle)
        return;
    const kit::Touch* touch = touches.anyTouch();
    const QPointF prev = touch->previousLocationIn(this);
    const QPointF cur = touch->locationIn(this);
    const QPointF c = m_cropRect.center();

    switch (code) {
    case kContent:
    case kNothing: {
        const QPointF d = cur - prev;
        setTransform(QTransform::fromTranslate(d.x(), d.y()) * transform());
        m_touchDrag += d;
        break;
    }
    case kTopHandle:
    case kBottomHandle:
    case kLeftHandle:
    case kRightHandle: {
        // Turning by the angle between the pressed point and the finger puts
        // the pressed point under the finger again, as locations are measured
        // in the turned space.
        const float delta = std::atan2(float(cur.y() - c.y()), float(cur.x() - c.x())) -
                            std::atan2(float(m_pressedPoint.y() - c.y()), float(m_pressedPoint.x() - c.x()));
        m_rotate += delta;
        setTransform(QTransform().rotateRadians(delta) * transform());
        break;
    }
    case kBottomLeftHandle:
    case kBottomRightHandle: {
        const bool horizontal = code == kBottomRightHandle ? cur.x() > c.x() : cur.x() < c.x();
        const bool vertical = cur.y() > c.y();
        if (!horizontal && !vertical)
            return;
        const qreal dx = horizontal ? std::abs(cur.x() - c.x()) - std::abs(prev.x() - c.x()) : 0;
        const qreal dy = vertical ? std::abs(cur.y() - c.y()) - std::abs(prev.y() - c.y()) : 0;
        changeSize(QSizeF(2 * dx, 2 * dy));
        setNeedsDisplay();
        break;
    }
    default:
        break;
    }
}

void MakeupView::touchesEnded(const kit::TouchSet& touches)
{
    if (touches.count() != 1 || ignoresTouches())
        return;
    const QPointF p = touches.anyTouch()->locationIn(this);
    if (m_touchPosition == kDeleteHandle && setTouchPosition(p) == kDeleteHandle) {
        if (m_delegate)
            m_delegate->setActiveItem(nullptr);
        removeOverlay();
        return;
    }
    if (m_touchPosition == kEditHandle && setTouchPosition(p) == kEditHandle && m_delegate)
        m_delegate->editClicked(this);
    if (m_touchPosition == kContent && m_tapped) {
        if (m_active) {
            if (m_delegate)
                m_delegate->setActiveItem(nullptr);
        } else {
            selectAndRaise();
        }
    }
    m_tapped = false;
    m_pressedPoint = kNoPoint;
    m_touchPosition = kNothing;
    setNeedsDisplay();
}

void MakeupView::touchesCancelled(const kit::TouchSet& touches)
{
    if (touches.count() != 1 || ignoresTouches())
        return;
    m_touchPosition = kNothing;
    m_pressedPoint = kNoPoint;
    setNeedsDisplay();
}

void MakeupView::removeOverlay()
{
    // Deleted once control returns to the event loop: this runs inside the
    // overlay's own touch and gesture handlers.
    if (superview())
        discard();
}

void MakeupView::selectAndRaise()
{
    m_active = true;
    if (View* parent = superview())
        parent->bringSubviewToFront(this);
    if (m_delegate)
        m_delegate->setActiveItem(this);
}

// --- Resizing --------------------------------------------------------------------------------

void MakeupView::changeSize(const QSizeF& delta)
{
    const QSizeF old = m_cropRect.size();
    const qreal w = std::max(kMinimumSide, old.width() + delta.width());
    const qreal h = std::max(kMinimumSide, old.height() + delta.height());
    m_cropRect.setSize(QSizeF(w, h));
    const qreal gx = (w - old.width()) / 2, gy = (h - old.height()) / 2;

    const QTransform t = transform();
    setTransform(QTransform());
    const QRectF f = frame();
    setFrame(QRectF(f.x() - gx, f.y() - gy, w + 2 * kMargin, h + 2 * kMargin));
    getDefaultRect();

    // Should the centre have moved, move the content back by the difference
    // the rotation makes between the old centre and the new one.
    const QPointF c = frame().center();
    const QPointF a = m_anchorPoint;
    const QTransform rotation = QTransform().rotateRadians(m_rotate);
    m_anchorPoint = c;
    resizeSubView();
    const QPointF v = (rotation.map(a) - a) - (rotation.map(c) - c);
    setTransform(t * QTransform::fromTranslate(v.x(), v.y()));
}

// --- Gesture recognisers ------------------------------------------------------------------

bool MakeupView::shouldBegin(kit::GestureRecognizer* recognizer)
{
    // The pan recogniser class itself, not a subclass.
    const bool plainPan = recognizer && typeid(*recognizer) == typeid(kit::PanGestureRecognizer);
    return !(m_active && plainPan && m_touchPosition != kContent && m_touchPosition != kNothing);
}

bool MakeupView::shouldRecognizeSimultaneously(kit::GestureRecognizer*, kit::GestureRecognizer*)
{
    return true;
}

void MakeupView::handlePinch(kit::GestureRecognizer* recognizer)
{
    auto* pinch = static_cast<kit::PinchGestureRecognizer*>(recognizer);
    const qreal s = pinch->scale();
    const QSizeF size = m_cropRect.size();
    changeSize(QSizeF(size.width() * s - size.width(), size.height() * s - size.height()));
    setNeedsDisplay();
    pinch->setScale(1);
    wheelGestureEnded(recognizer);
}

void MakeupView::handleRotation(kit::GestureRecognizer* recognizer)
{
    auto* rotation = static_cast<kit::RotationGestureRecognizer*>(recognizer);
    const qreal a = rotation->rotation();
    m_rotate += a;
    setTransform(QTransform().rotateRadians(a) * transform());
    rotation->setRotation(0);
    wheelGestureEnded(recognizer);
}

void MakeupView::wheelGestureEnded(kit::GestureRecognizer* recognizer)
{
    // The wheel's stand-ins for two fingers find the overlay by hit testing
    // and start no touch sequence, so nothing else brings the overlay back to
    // idle. After real fingers the touches were cancelled already.
    const auto state = recognizer->state();
    if (state != kit::GestureRecognizer::State::Ended && state != kit::GestureRecognizer::State::Cancelled)
        return;
    m_touchPosition = kNothing;
    m_pressedPoint = kNoPoint;
    setNeedsDisplay();
}

void MakeupView::handlePan(kit::GestureRecognizer* recognizer)
{
    auto* pan = static_cast<kit::PanGestureRecognizer*>(recognizer);
    QPointF t = pan->translationInView(this);
    // The pan begins once the finger has gone some way, and its first translation
    // counts all of that way; the touch callbacks have moved the overlay along it
    // already, so only the rest is applied, and the content stays under the finger.
    if (recognizer->state() == kit::GestureRecognizer::State::Began) {
        t -= m_touchDrag;
        m_touchDrag = QPointF();
    }
    setTransform(QTransform::fromTranslate(t.x(), t.y()) * transform());
    pan->setTranslation(QPointF(0, 0), this);
}

void MakeupView::handleTap(kit::GestureRecognizer* recognizer)
{
    if (recognizer->state() != kit::GestureRecognizer::State::Recognized)
        return;
    if (!m_active) {
        selectAndRaise();
        setNeedsDisplay();
        return;
    }
    switch (m_touchPosition) {
    case kDeleteHandle:
        if (setTouchPosition(recognizer->locationInView(this)) == kDeleteHandle) {
            if (m_delegate)
                m_delegate->setActiveItem(nullptr);
            removeOverlay();
        }
        break;
    case kEditHandle:
        if (m_delegate)
            m_delegate->editClicked(this);
        break;
    case kContent:
        m_active = false;
        if (m_delegate)
            m_delegate->setActiveItem(nullptr);
        setNeedsDisplay();
        break;
    default:
        break;
    }
}
