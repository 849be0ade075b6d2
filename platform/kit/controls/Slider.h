#pragma once
// A horizontal slider: a thumb dragged along a track between a minimum and a
// maximum value. The track left of the thumb shows the minimum-track image,
// the part right of it the maximum-track image, each stretched between its
// caps. Dragging starts only on the thumb (within a finger's reach of it); a
// touch elsewhere on the track does not move it.
#include "platform/kit/controls/Control.h"
#include "platform/kit/controls/StateValues.h"
#include "platform/kit/controls/StretchableImage.h"

#include <QImage>

namespace kit {

class Slider : public Control
{
    Q_OBJECT
public:
    explicit Slider(const QRectF& frame = QRectF());
    ~Slider() override;

    float value() const { return m_value; }
    // Moves the thumb without sending value-changed; the value is clamped to
    // the range. Animated, the thumb slides there.
    void setValue(float value, bool animated = false);
    float minimumValue() const { return m_minimum; }
    void setMinimumValue(float minimum);
    float maximumValue() const { return m_maximum; }
    void setMaximumValue(float maximum);
    // On (the default): value-changed on every move while dragging; off: once
    // on release, when the value changed.
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    void setThumbImage(const QImage& image, ControlStates state = StateNormal);
    void setMinimumTrackImage(const StretchableImage& image, ControlStates state = StateNormal);
    void setMaximumTrackImage(const StretchableImage& image, ControlStates state = StateNormal);
    QImage thumbImageForState(ControlStates state) const { return m_thumbImages.exact(state); }
    QImage currentThumbImage() const { return m_thumbImages.resolve(state()); }
    StretchableImage currentMinimumTrackImage() const { return m_minTrackImages.resolve(state()); }
    StretchableImage currentMaximumTrackImage() const { return m_maxTrackImages.resolve(state()); }

    // Geometry for the current bounds, in the slider's coordinates.
    QRectF trackRect() const;
    QRectF thumbRect() const { return thumbRectFor(m_value); }
    QRectF thumbRectFor(float value) const;

    // The thumb can be grabbed this far around it (at least a fingertip).
    static constexpr qreal kMinimumGrabSize = 44.0;

    void layoutSubviews() override;

protected:
    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;
    void cancelTracking() override;
    void stateDidChange() override;

private:
    QSizeF thumbSize() const;
    void updateParts();
    float valueForThumbCenter(qreal x) const;

    float m_value = 0;
    float m_minimum = 0;
    float m_maximum = 1;
    bool m_continuous = true;
    float m_valueAtTrackingStart = 0;
    qreal m_grabOffset = 0;
    StateValues<QImage> m_thumbImages;
    StateValues<StretchableImage> m_minTrackImages;
    StateValues<StretchableImage> m_maxTrackImages;
    class TrackView* m_minTrack = nullptr;
    class TrackView* m_maxTrack = nullptr;
    class ThumbView* m_thumb = nullptr;
};

} // namespace kit
