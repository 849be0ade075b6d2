#pragma once
// Named animation blocks. Between begin() and commit(), changes of a view's
// frame, centre, bounds, alpha, transform and background colour animate: the
// model takes the new value at once, and only the presentation moves from the
// old value to the new one along the block's curve. Blocks nest; an inner
// block inherits the outer one's settings when it sets none.
//
//   kit::Animation::begin("FoldButtons");
//   kit::Animation::setCurve(kit::Curve::EaseIn);
//   kit::Animation::setDuration(0.25);
//   button->setAlpha(0);
//   kit::Animation::commit();
//
// A new animation of a property takes over from the presentation value of any
// animation of that property still running; a change outside any block ends
// such an animation at the new value. A block calls its completion once its
// time is up and its animations have stopped, with finished = false when any of
// them was taken over.
#include <QString>
#include <QStringList>

#include <functional>

namespace kit {

// Cubic Béziers: ease-in (0.42, 0, 1, 1), ease-in-out (0.42, 0, 0.58, 1),
// ease-out (0, 0, 0.58, 1), linear.
enum class Curve { EaseInOut, EaseIn, EaseOut, Linear };

class Animation
{
public:
    static void begin(const QString& name = QString());
    static void setDuration(double seconds); // default 0.2
    static void setDelay(double seconds);    // default 0
    static void setCurve(Curve curve);       // default ease-in-out
    // Called once when the block's delay and duration have passed and its
    // animations have stopped; finished is false when one was taken over.
    static void setCompletion(std::function<void(bool finished)> completion);
    static void commit();

    // Runs changes inside a block with these settings.
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {},
                        Curve curve = Curve::EaseInOut, double delay = 0);

    // True between begin() and the matching commit().
    static bool isInsideBlock();

    // Tests: commit() ends every animation at once and calls its completion
    // before returning.
    static void setFinishImmediatelyForTests(bool on);
    static bool finishesImmediately();
    // Jumps every running animation to its end (completions are called).
    static void finishAll();
    // Names of the blocks whose animations are still running.
    static QStringList runningAnimations();

    // Progress along a curve for a time fraction t in [0, 1].
    static double curveValue(Curve curve, double t);
};

// Layer transactions. Views have no implicit animations, so disabling actions
// changes nothing; the scope exists for code that asks for it.
class Transaction
{
public:
    static void begin();
    static void commit();
    static void setDisableActions(bool disable);
    static bool disableActions();
};

} // namespace kit
