/*
 * Computes offsets directly from elapsed time and keeps nothing between calls, so late or skipped
 * frames add no error: dragged serves the finger, Glide the motion after release and bounceBack
 * the return to an edge.
 */
#include "platform/kit/controls/ScrollPhysics.h"

#include <algorithm>
#include <cmath>

namespace kit::scrollphysics {

qreal rubberBand(qreal overshoot, qreal extent)
{
    if (overshoot <= 0 || extent <= 0)
        return 0;
    constexpr qreal c = 0.55;
    // An overshoot of 100 in an extent of 400 shows as about 48; the result nears the extent but
    // never reaches it.
    return (1.0 - 1.0 / (overshoot * c / extent + 1.0)) * extent;
}

qreal dragged(qreal raw, qreal lo, qreal hi, qreal extent, bool bounces)
{
    // A range with hi below lo collapses to lo.
    hi = std::max(lo, hi);
    if (raw < lo)
        return bounces ? lo - rubberBand(lo - raw, extent) : lo;
    if (raw > hi)
        return bounces ? hi + rubberBand(raw - hi, extent) : hi;
    return raw;
}

qreal Glide::positionAt(qreal seconds) const
{
    if (seconds <= 0 || velocity == 0)
        return start;
    // v(t) = v0 * r^(1000 t); its integral from 0 to t.
    const qreal lnr = std::log(rate) * 1000.0;
    // The rate must lie between 0 and 1, both excluded, or the logarithm is no use as a divisor.
    // At 0.998 a velocity of 1000 travels just under 500 points.
    return start + velocity * (std::pow(rate, 1000.0 * seconds) - 1.0) / lnr;
}

qreal Glide::velocityAt(qreal seconds) const
{
    return velocity * std::pow(rate, 1000.0 * std::max<qreal>(0, seconds));
}

qreal Glide::duration() const
{
    const qreal speed = std::abs(velocity);
    if (speed <= kRestSpeed)
        return 0;
    // Solves velocityAt for kRestSpeed: from 1000 at rate 0.998 it takes about 2.6 seconds.
    return std::log(kRestSpeed / speed) / (std::log(rate) * 1000.0);
}

qreal bounceBack(qreal from, qreal to, qreal seconds, qreal duration)
{
    if (duration <= 0 || seconds >= duration)
        return to;
    if (seconds <= 0)
        return from;
    const qreal t = seconds / duration;
    // Halfway through the time, 1 - 0.125 = 0.875 of the way is done.
    const qreal eased = 1.0 - std::pow(1.0 - t, 3.0); // cubic ease-out
    return from + (to - from) * eased;
}

} // namespace kit::scrollphysics
