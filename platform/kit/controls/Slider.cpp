/*
 * Shows a value as a thumb on a two-part track and lets a finger drag it. Changes of value,
 * limits, images, state or layout end in updateParts, which derives the frames of the three
 * subviews from the bounds and m_value. thumbRectFor and valueForThumbCenter are each other's
 * inverse and must keep measuring the thumb's travel alike. Tracking runs from beginTracking
 * through continueTracking to endTracking or cancelTracking, sharing m_grabOffset and
 * m_valueAtTrackingStart. ValueChanged is sent from tracking only, not by setValue.
 */
#include "platform/kit/controls/Slider.h"

#include "platform/kit/Animation.h"
#include "platform/kit/Pictures.h"
#include "platform/kit/Touch.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr qreal kDefaultTrackHeight = 2.0;
constexpr qreal kDefaultThumbSide = 28.0;

bool imagePresent(const QImage& i) { return !i.isNull(); }
bool stretchablePresent(const StretchableImage& i) { return !i.isNull(); }

// Converts pixels to points: an image 56 pixels wide with a device pixel ratio of 2 is 28 points
// wide.
QSizeF pointSize(const QImage& image)
{
    return image.isNull() ? QSizeF() : QSizeF(image.size()) / image.devicePixelRatio();
}

} // namespace

// One part of the track: its image stretched between the caps, or a plain bar.
class TrackView : public View
{
public:
    TrackView(const QColor& fallback) : m_fallback(fallback)
    {
        // The parts take no touches, so that the slider itself can track them.
        setUserInteractionEnabled(false);
        setOpaque(false);
    }
    void setImage(const StretchableImage& image)
    {
        m_image = image;
        setNeedsDisplay();
    }
    void draw(QPainter* painter, const QRectF& rect) override
    {
        if (!m_image.isNull()) {
            m_image.draw(*painter, rect);
            return;
        }
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_fallback);
        painter->drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    }

private:
    StretchableImage m_image;
    QColor m_fallback;
};

class ThumbView : public View
{
public:
    ThumbView()
    {
        setUserInteractionEnabled(false);
        setOpaque(false);
    }
    void setImage(const QImage& image)
    {
        m_image = image;
        setNeedsDisplay();
    }
    void draw(QPainter* painter, const QRectF& rect) override
    {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (!m_image.isNull()) {
            sharpenPicture(m_image);
            painter->drawImage(rect, m_image);
            return;
        }
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(QColor(0, 0, 0, 60), 0.5));
        painter->setBrush(Qt::white);
        // Drawn one point inside the rectangle so that the outline is not cut off at the view's
        // edge.
        painter->drawEllipse(rect.adjusted(1, 1, -1, -1));
    }

private:
    QImage m_image;
};

Slider::Slider(const QRectF& frame)
    : Control(frame), m_thumbImages(&imagePresent), m_minTrackImages(&stretchablePresent),
      m_maxTrackImages(&stretchablePresent)
{
    m_minTrack = new TrackView(QColor(0, 122, 255));
    m_maxTrack = new TrackView(QColor(183, 183, 183));
    m_thumb = new ThumbView;
    addSubview(m_minTrack);
    addSubview(m_maxTrack);
    // Added last so that it lies above both track parts and covers their joint.
    addSubview(m_thumb);
    updateParts();
}

Slider::~Slider() = default;

void Slider::setValue(float value, bool animated)
{
    // The inner max keeps the limits ordered for std::clamp, even if the maximum were below the
    // minimum.
    const float clamped = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    m_value = clamped;
    // m_value already holds the final value here; only the frames set by updateParts slide there.
    if (animated) {
        Animation::begin(QStringLiteral("SliderValue"));
        Animation::setDuration(0.2);
        Animation::setCurve(Curve::EaseInOut);
        updateParts();
        Animation::commit();
    } else {
        updateParts();
    }
}

// The limit set last wins and pushes the other along: a minimum of 5 on a slider from 0 to 1 makes
// both limits 5. Setting the value again then clamps it into the new range and moves the thumb.
void Slider::setMinimumValue(float minimum)
{
    m_minimum = minimum;
    if (m_maximum < m_minimum)
        m_maximum = m_minimum;
    setValue(m_value);
}

void Slider::setMaximumValue(float maximum)
{
    m_maximum = maximum;
    if (m_minimum > m_maximum)
        m_minimum = m_maximum;
    setValue(m_value);
}

void Slider::setThumbImage(const QImage& image, ControlStates state)
{
    m_thumbImages.set(state, image);
    updateParts();
}

void Slider::setMinimumTrackImage(const StretchableImage& image, ControlStates state)
{
    m_minTrackImages.set(state, image);
    updateParts();
}

void Slider::setMaximumTrackImage(const StretchableImage& image, ControlStates state)
{
    m_maxTrackImages.set(state, image);
    updateParts();
}

QSizeF Slider::thumbSize() const
{
    const QImage image = currentThumbImage();
    return image.isNull() ? QSizeF(kDefaultThumbSide, kDefaultThumbSide) : pointSize(image);
}

QRectF Slider::trackRect() const
{
    const QRectF b = bounds();
    qreal h = kDefaultTrackHeight;
    const StretchableImage minImage = currentMinimumTrackImage();
    const StretchableImage maxImage = currentMaximumTrackImage();
    // As soon as one side has an image, the images give the height, the taller one deciding, and
    // the default no longer applies.
    if (!minImage.isNull() || !maxImage.isNull())
        h = std::max(minImage.size().height(), maxImage.size().height());
    return QRectF(b.left(), b.center().y() - h / 2, b.width(), h);
}

// The thumb stays wholly inside the bounds, so it travels the width less its own. In 128 points
// with a thumb of 28 the travel is 100, and 0.25 of a 0 to 1 range puts its left edge at 25 and
// its centre at 39. Equal limits place it at the left end instead of dividing by zero.
QRectF Slider::thumbRectFor(float value) const
{
    const QRectF b = bounds();
    const QSizeF s = thumbSize();
    const float range = m_maximum - m_minimum;
    const qreal t = range > 0 ? qreal(value - m_minimum) / range : 0.0;
    const qreal travel = std::max<qreal>(0, b.width() - s.width());
    const qreal x = b.left() + travel * std::clamp<qreal>(t, 0, 1);
    return QRectF(QPointF(x, b.center().y() - s.height() / 2), s);
}

// Reverses thumbRectFor: a centre at 39 gives (39 - 14) / 100 = 0.25. Positions beyond the ends
// clamp to the limits, and a slider no wider than its thumb has no travel and gives the minimum.
float Slider::valueForThumbCenter(qreal x) const
{
    const QRectF b = bounds();
    const QSizeF s = thumbSize();
    const qreal travel = b.width() - s.width();
    if (travel <= 0)
        return m_minimum;
    const qreal t = std::clamp<qreal>((x - s.width() / 2 - b.left()) / travel, 0, 1);
    return float(m_minimum + t * (m_maximum - m_minimum));
}

void Slider::updateParts()
{
    const QRectF track = trackRect();
    const QRectF thumb = thumbRect();
    // The track parts meet under the thumb's centre, so the thumb hides the joint.
    const qreal split = thumb.center().x();
    m_minTrack->setImage(currentMinimumTrackImage());
    m_maxTrack->setImage(currentMaximumTrackImage());
    m_thumb->setImage(currentThumbImage());
    m_minTrack->setFrame(QRectF(QPointF(track.left(), track.top()), QPointF(split, track.bottom())));
    m_maxTrack->setFrame(QRectF(QPointF(split, track.top()), QPointF(track.right(), track.bottom())));
    m_thumb->setFrame(thumb);
}

void Slider::layoutSubviews()
{
    updateParts();
}

void Slider::stateDidChange()
{
    Control::stateDidChange();
    // Thumb and track images are kept per state, and a new image may have another size, so the
    // frames are worked out again as well.
    updateParts();
}

// Only a touch on the thumb starts tracking; one elsewhere on the track is refused. A thumb
// smaller than kMinimumGrabSize is widened equally on both sides for this test, while a larger one
// keeps its own size.
bool Slider::beginTracking(const Touch& touch)
{
    const QPointF p = touch.locationIn(this);
    const QRectF thumb = thumbRect();
    const qreal growX = std::max<qreal>(0, (kMinimumGrabSize - thumb.width()) / 2);
    const qreal growY = std::max<qreal>(0, (kMinimumGrabSize - thumb.height()) / 2);
    if (!thumb.adjusted(-growX, -growY, growX, growY).contains(p))
        return false;
    // Remembers how far from the centre the finger took hold. Subtracting it later keeps the thumb
    // from jumping to the finger on the first move.
    m_grabOffset = p.x() - thumb.center().x();
    m_valueAtTrackingStart = m_value;
    return true;
}

bool Slider::continueTracking(const Touch& touch)
{
    const float before = m_value;
    setValue(valueForThumbCenter(touch.locationIn(this).x() - m_grabOffset));
    // Compared after clamping, so dragging on beyond an end sends no repeated actions.
    if (m_continuous && m_value != before)
        sendActions(ValueChanged);
    return true;
}

void Slider::endTracking(const Touch& touch)
{
    const float before = m_value;
    setValue(valueForThumbCenter(touch.locationIn(this).x() - m_grabOffset));
    // The last position is applied first, as the finger may have moved since the previous step. A
    // continuous slider reports just that remaining change; otherwise the whole drag is reported
    // once, and not at all if it ended where it started.
    if (m_continuous ? m_value != before : m_value != m_valueAtTrackingStart)
        sendActions(ValueChanged);
}

// The value reached is kept, not put back. A continuous slider has already reported its steps, so
// only the other kind still has a change to announce.
void Slider::cancelTracking()
{
    if (!m_continuous && m_value != m_valueAtTrackingStart)
        sendActions(ValueChanged);
}

} // namespace kit
