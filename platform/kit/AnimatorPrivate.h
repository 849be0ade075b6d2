#pragma once
// Internal: the link between views, the animation clock and the test clock.
#include <QVariant>

namespace kit {

class View;

namespace detail {

enum class AnimatedProperty : int { Center, Bounds, Transform, Alpha, BackgroundColor };

// A model property of view changed from `from` (the presentation value before
// the change) to `to`. Inside an animation block this starts an animation of
// the presentation; outside it sets the presentation at once.
void modelPropertyChanged(View* view, AnimatedProperty property, const QVariant& from, const QVariant& to);

// Brings every running animation up to the current clock time.
void stepAnimations();

// Drops the animations of a view that is going away.
void forgetView(View* view);

} // namespace detail
} // namespace kit

namespace kit::detail {

// Access to a view's presentation for the animator.
struct ViewAccess
{
    static void setPresentationValue(View* view, AnimatedProperty property, const QVariant& value);
    static QVariant presentationValue(const View* view, AnimatedProperty property);
};

// Jumps every animation to its end and calls the completions.
void finishAllAnimations();

// Value at fraction t (0..1, already eased) between from and to.
QVariant interpolate(AnimatedProperty property, const QVariant& from, const QVariant& to, double t);

} // namespace kit::detail
