#pragma once
// The motion of a scroll view along one axis, as pure functions of time, so
// that a frame tick (or a test) can ask where the content is at any moment.
#include <QtGlobal>

namespace kit::scrollphysics {

// Content dragged past an edge moves less and less the further it goes:
// overshoot x in a view of extent d shows as this many points.
qreal rubberBand(qreal overshoot, qreal extent);

// Offset shown for a raw drag offset, given the allowed range [lo, hi]:
// inside the range unchanged, outside it rubber-banded (bounce on) or
// clamped (bounce off).
qreal dragged(qreal raw, qreal lo, qreal hi, qreal extent, bool bounces);

// Free deceleration after a flick: velocity in points per second, time in
// seconds. The velocity loses this share per millisecond.
inline constexpr qreal kDecelerationRate = 0.998;
// Past an edge the content stops much faster before it springs back.
inline constexpr qreal kEdgeDecelerationRate = 0.98;
// Below this speed (points per second) the content has come to rest.
inline constexpr qreal kRestSpeed = 5.0;
// A release slower than this is no flick.
inline constexpr qreal kFlickSpeed = 50.0;
// Duration of the spring back to the edge, seconds.
inline constexpr qreal kBounceDuration = 0.4;

struct Glide {
    qreal start = 0;    // offset at t = 0
    qreal velocity = 0; // points per second at t = 0
    qreal rate = kDecelerationRate;

    qreal positionAt(qreal seconds) const;
    qreal velocityAt(qreal seconds) const;
    // Time until the speed falls below kRestSpeed.
    qreal duration() const;
    // Where it comes to rest.
    qreal restPosition() const { return positionAt(duration()); }
};

// Spring back from `from` to `to`, easing out; progress in seconds.
qreal bounceBack(qreal from, qreal to, qreal seconds, qreal duration = kBounceDuration);

} // namespace kit::scrollphysics
