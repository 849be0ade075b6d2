/*
 * Moves the presentation values of views towards their new model values over time, with one
 * animator state for the whole process. modelPropertyChanged() records a change in the innermost
 * open block, or applies it at once when there is none; commit() turns the recorded changes into
 * tracks that share one group. stepAnimations(), driven by a timer or the test clock, writes the
 * interpolated values and ends tracks, and a group completes once its time is up and no track is
 * left. The state has no lock, so all calls belong on one thread. Completions may start new
 * animations, so they run after their groups have left the lists.
 */
#include "platform/kit/Animation.h"

#include "platform/kit/AnimatorPrivate.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

namespace {

using detail::AnimatedProperty;

constexpr double kDefaultDuration = 0.2;
constexpr double kFrameInterval = 1.0 / 60.0;

// Holds only the target. The starting value is read from the presentation at commit, when it is
// known what is on screen.
struct Change
{
    QPointer<View> view;
    AnimatedProperty property;
    QVariant to;
};

// An open begin()/commit() pair. An empty optional means "not set here" and is looked up in the
// enclosing blocks at commit, which differs from a value set to 0.
struct Block
{
    QString name;
    std::optional<double> duration;
    std::optional<double> delay;
    std::optional<Curve> curve;
    std::function<void(bool)> completion;
    std::vector<Change> changes;
};

// What the tracks of one commit share. live counts the tracks in AnimatorState::tracks that point
// here, so whoever removes a track must also lower it, or the group never completes by itself.
// takenOver turns the completion's argument to false.
struct Group
{
    QString name;
    double start = 0;
    double duration = 0;
    Curve curve = Curve::EaseInOut;
    std::function<void(bool)> completion;
    int live = 0;
    bool takenOver = false;
    bool done = false;
};

struct Track
{
    quint64 id = 0;
    QPointer<View> view;
    const View* key = nullptr; // identity even after the view is gone
    AnimatedProperty property;
    QVariant from;
    QVariant to;
    std::shared_ptr<Group> group;
};

// blocks is a stack with the innermost block last. disableActions always holds one entry more than
// transactionDepth; the first is the base value, so back() is valid outside any transaction too.
struct AnimatorState
{
    std::vector<Block> blocks;
    std::vector<Track> tracks;
    std::vector<std::shared_ptr<Group>> groups;
    bool finishImmediately = false;
    quint64 nextTrackId = 1;
    QTimer* timer = nullptr;
    int transactionDepth = 0;
    std::vector<bool> disableActions{false};
};

AnimatorState& state()
{
    static AnimatorState s;
    return s;
}

// A cubic Bézier from (0, 0) to (1, 1) with control points p1 and p2, solved
// for y at a given x.
class UnitBezier
{
public:
    // Turns the control points into coefficients of ((a·t + b)·t + c)·t. For x with p1x = 0.42 and
    // p2x = 1 they are c = 1.26, b = 0.48 and a = -0.74; they add up to 1, so the curve ends at 1
    // when t = 1.
    UnitBezier(double p1x, double p1y, double p2x, double p2y)
    {
        cx = 3.0 * p1x;
        bx = 3.0 * (p2x - p1x) - cx;
        ax = 1.0 - cx - bx;
        cy = 3.0 * p1y;
        by = 3.0 * (p2y - p1y) - cy;
        ay = 1.0 - cy - by;
    }
    double solve(double x) const { return sampleY(solveT(x)); }

private:
    double sampleX(double t) const { return ((ax * t + bx) * t + cx) * t; }
    double sampleY(double t) const { return ((ay * t + by) * t + cy) * t; }
    double slopeX(double t) const { return (3.0 * ax * t + 2.0 * bx) * t + cx; }
    double solveT(double x) const
    {
        // Newton's method, starting at t = x, usually gets there in a few rounds. It gives up
        // where the curve is nearly flat, as dividing by such a slope would throw t far away.
        double t = x;
        for (int i = 0; i < 8; ++i) {
            const double error = sampleX(t) - x;
            if (std::fabs(error) < 1e-9)
                return t;
            const double slope = slopeX(t);
            if (std::fabs(slope) < 1e-9)
                break;
            t -= error / slope;
        }
        // Bisection as the fallback: slower, but it stays within 0 to 1. It relies on x growing
        // with t, which holds while both control points have x between 0 and 1.
        double lo = 0.0, hi = 1.0;
        t = x;
        while (lo < hi) {
            const double v = sampleX(t);
            if (std::fabs(v - x) < 1e-9)
                return t;
            if (x > v)
                lo = t;
            else
                hi = t;
            if (hi - lo < 1e-12)
                break;
            t = (lo + hi) / 2.0;
        }
        return t;
    }
    double ax, bx, cx, ay, by, cy;
};

void ensureTimer()
{
    auto& s = state();
    if (TestClock::current())
        return; // the test clock steps animations itself
    if (!s.timer) {
        s.timer = new QTimer;
        s.timer->setTimerType(Qt::PreciseTimer);
        // Truncated to 16 ms. The interval sets only how often values are written; progress comes
        // from RunLoop::now(), so a late tick skips ahead instead of slowing the animation.
        s.timer->setInterval(int(kFrameInterval * 1000));
        QObject::connect(s.timer, &QTimer::timeout, [] { detail::stepAnimations(); });
    }
    if (!s.timer->isActive())
        s.timer->start();
}

void stopTimerIfIdle()
{
    auto& s = state();
    // Asks for groups, not tracks: a group without tracks still needs ticks until its time is up
    // and its completion can run.
    if (s.timer && s.groups.empty())
        s.timer->stop();
}

// Removes the track of (view, property), if one runs; its group loses it.
void takeOver(const View* view, AnimatedProperty property)
{
    auto& tracks = state().tracks;
    for (auto it = tracks.begin(); it != tracks.end(); ++it) {
        // The first match is the only one, because commit() calls this before it adds a track for
        // the same pair. The presentation value stays where the removed track left it.
        if (it->key == view && it->property == property) {
            it->group->live -= 1;
            it->group->takenOver = true;
            tracks.erase(it);
            return;
        }
    }
}

double easedProgress(const Group& group, double now)
{
    // Avoids dividing by zero. Otherwise, with start 10 and duration 0.2, a time of 10.05 gives t
    // = 0.25 before easing.
    if (group.duration <= 0)
        return now >= group.start ? 1.0 : 0.0;
    double t = (now - group.start) / group.duration;
    t = std::clamp(t, 0.0, 1.0);
    return Animation::curveValue(group.curve, t);
}

// Completes the groups whose time is up and whose tracks all stopped.
std::vector<std::shared_ptr<Group>> collectFinishedGroups(double now, bool force)
{
    auto& groups = state().groups;
    std::vector<std::shared_ptr<Group>> finished;
    for (auto it = groups.begin(); it != groups.end();) {
        Group& g = **it;
        // A group that lost all its tracks early still waits out its delay and duration, unless
        // forced.
        if (force || (g.live <= 0 && now >= g.start + g.duration)) {
            g.done = true;
            finished.push_back(*it);
            it = groups.erase(it);
        } else {
            ++it;
        }
    }
    return finished;
}

void callCompletions(const std::vector<std::shared_ptr<Group>>& finished)
{
    for (const auto& g : finished) {
        if (g->completion) {
            // Moved out before the call, so that it runs once even if it re-enters the animator.
            auto completion = std::move(g->completion);
            g->completion = nullptr;
            completion(!g->takenOver);
        }
    }
}

template <class T>
T lerp(const T& a, const T& b, double t)
{
    return a + (b - a) * t;
}

// A transform split into parts that can be interpolated separately. Blending the matrix entries
// directly would shrink the picture during a rotation: halfway through a half turn the entries
// would cancel to zero.
struct Decomposed
{
    double angle, sx, sy, shear, tx, ty;
};

// M = R(angle) · [[sx, shear], [0, sy]] in column-vector form, plus translation.
Decomposed decompose(const QTransform& m)
{
    Decomposed d;
    d.tx = m.dx();
    d.ty = m.dy();
    const double a = m.m11(), b = m.m12(), c = m.m21(), e = m.m22();
    // sx is a length and never negative, so mirroring shows up in sy. A horizontal flip (m11 = -1,
    // m22 = 1) becomes a half turn with sx = 1 and sy = -1. With sx = 0 there is no direction to
    // measure and the angle is taken as 0.
    d.sx = std::hypot(a, b);
    d.angle = d.sx > 0 ? std::atan2(b, a) : 0.0;
    const double cs = std::cos(d.angle), sn = std::sin(d.angle);
    d.shear = cs * c + sn * e;
    d.sy = -sn * c + cs * e;
    return d;
}

QTransform recompose(const Decomposed& d)
{
    const double cs = std::cos(d.angle), sn = std::sin(d.angle);
    // Columns of R·U: (sx·cos, sx·sin) and (cos·shear − sin·sy, sin·shear + cos·sy).
    return QTransform(d.sx * cs, d.sx * sn, cs * d.shear - sn * d.sy, sn * d.shear + cs * d.sy, d.tx, d.ty);
}

} // namespace

namespace detail {

QVariant interpolate(AnimatedProperty property, const QVariant& from, const QVariant& to, double t)
{
    // Returns the target itself, so that no rounding from the arithmetic below remains at the end.
    if (t >= 1.0)
        return to;
    switch (property) {
    case AnimatedProperty::Center:
        return lerp(from.toPointF(), to.toPointF(), t);
    case AnimatedProperty::Bounds: {
        const QRectF a = from.toRectF(), b = to.toRectF();
        return QRectF(lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t), lerp(a.width(), b.width(), t),
                      lerp(a.height(), b.height(), t));
    }
    case AnimatedProperty::Alpha:
        return lerp(from.toDouble(), to.toDouble(), t);
    case AnimatedProperty::Transform: {
        const QTransform a = from.value<QTransform>(), b = to.value<QTransform>();
        Decomposed da = decompose(a), db = decompose(b);
        double turn = db.angle - da.angle;
        // Brings the difference into half a turn either way, so the view takes the shorter way
        // round. From 170° to -170° the raw difference is -340°, which becomes +20°.
        while (turn > M_PI)
            turn -= 2 * M_PI;
        while (turn < -M_PI)
            turn += 2 * M_PI;
        Decomposed d{da.angle + turn * t, lerp(da.sx, db.sx, t), lerp(da.sy, db.sy, t),
                     lerp(da.shear, db.shear, t), lerp(da.tx, db.tx, t), lerp(da.ty, db.ty, t)};
        return QVariant::fromValue(recompose(d));
    }
    case AnimatedProperty::BackgroundColor: {
        QColor a = from.value<QColor>(), b = to.value<QColor>();
        // A clear end takes the colour of the other end at zero alpha, so that
        // a fade from clear only changes the alpha.
        if (!a.isValid() || a.alpha() == 0) {
            // From an unset colour to opaque red, the start becomes red at zero alpha, and halfway
            // the result is red at half alpha rather than a darkened red.
            a = b.isValid() ? b : QColor(0, 0, 0);
            a.setAlphaF(0);
        }
        if (!b.isValid() || b.alpha() == 0) {
            QColor c = a;
            c.setAlphaF(0);
            b = c;
        }
        return QColor::fromRgbF(float(lerp(a.redF(), b.redF(), t)), float(lerp(a.greenF(), b.greenF(), t)),
                                float(lerp(a.blueF(), b.blueF(), t)), float(lerp(a.alphaF(), b.alphaF(), t)));
    }
    }
    return to;
}

// The entry point for a property that has just been set. Inside a block the presentation keeps its
// old value until the animation runs; otherwise it follows at once.
void modelPropertyChanged(View* view, AnimatedProperty property, const QVariant& from, const QVariant& to)
{
    Q_UNUSED(from);
    auto& s = state();
    if (!s.blocks.empty() && !s.finishImmediately) {
        Block& block = s.blocks.back();
        // A second change of the same property in one block replaces the target, so setting alpha
        // to 0.3 and then 0.8 yields one track to 0.8.
        for (Change& c : block.changes) {
            if (c.view == view && c.property == property) {
                c.to = to;
                return;
            }
        }
        block.changes.push_back({view, property, to});
        return;
    }
    // The running track must go first, or its next step would overwrite the value set here.
    takeOver(view, property);
    ViewAccess::setPresentationValue(view, property, to);
    // A taken-over group may now be complete.
    callCompletions(collectFinishedGroups(RunLoop::now(), false));
    stopTimerIfIdle();
}

void stepAnimations()
{
    auto& s = state();
    const double now = RunLoop::now();
    std::vector<quint64> ended;
    // Work on a copy: presentation changes never start animations, but be safe.
    const std::vector<Track> tracks = s.tracks;
    for (const Track& track : tracks) {
        // A track whose view is gone still has to be ended, since its group waits for live to
        // reach 0.
        if (!track.view) {
            ended.push_back(track.id);
            continue;
        }
        const Group& g = *track.group;
        if (now < g.start)
            continue; // waiting for its delay: the presentation holds the old value
        const double t = easedProgress(g, now);
        const bool done = g.duration <= 0 || now >= g.start + g.duration;
        ViewAccess::setPresentationValue(track.view, track.property,
                                         done ? track.to : interpolate(track.property, track.from, track.to, t));
        if (done)
            ended.push_back(track.id);
    }
    // Tracks are looked up again by id because positions in s.tracks may have shifted, and a track
    // already removed must not lower its group's count twice.
    for (quint64 id : ended) {
        auto it = std::find_if(s.tracks.begin(), s.tracks.end(), [id](const Track& t) { return t.id == id; });
        if (it != s.tracks.end()) {
            it->group->live -= 1;
            s.tracks.erase(it);
        }
    }
    callCompletions(collectFinishedGroups(now, false));
    stopTimerIfIdle();
}

// Drops everything held for a view. The groups are not marked as taken over, so this alone does
// not make a completion report false; it runs at a later collection, not from here.
void forgetView(View* view)
{
    auto& tracks = state().tracks;
    for (auto it = tracks.begin(); it != tracks.end();) {
        if (it->key == view) {
            it->group->live -= 1;
            it = tracks.erase(it);
        } else {
            ++it;
        }
    }
    for (Block& b : state().blocks)
        std::erase_if(b.changes, [view](const Change& c) { return c.view == view || !c.view; });
}

void finishAllAnimations()
{
    auto& s = state();
    // Completions may start further animations, so this repeats until nothing is left. The limit
    // of 100 rounds stops a chain in which each completion starts the next one.
    for (int round = 0; round < 100 && (!s.tracks.empty() || !s.groups.empty()); ++round) {
        // The list is emptied before any value is written, so code reached from those writes finds
        // no track that is about to be finished.
        const std::vector<Track> tracks = std::move(s.tracks);
        s.tracks.clear();
        for (const Track& track : tracks) {
            track.group->live -= 1;
            if (track.view)
                ViewAccess::setPresentationValue(track.view, track.property, track.to);
        }
        callCompletions(collectFinishedGroups(RunLoop::now(), true));
    }
    stopTimerIfIdle();
}

} // namespace detail

void Animation::begin(const QString& name)
{
    Block block;
    block.name = name;
    state().blocks.push_back(std::move(block));
}

// Without an open block this does nothing, like the other setters below. Negative times count as
// 0.
void Animation::setDuration(double seconds)
{
    if (!state().blocks.empty())
        state().blocks.back().duration = std::max(0.0, seconds);
}

void Animation::setDelay(double seconds)
{
    if (!state().blocks.empty())
        state().blocks.back().delay = std::max(0.0, seconds);
}

void Animation::setCurve(Curve curve)
{
    if (!state().blocks.empty())
        state().blocks.back().curve = curve;
}

void Animation::setCompletion(std::function<void(bool)> completion)
{
    if (!state().blocks.empty())
        state().blocks.back().completion = std::move(completion);
}

void Animation::commit()
{
    auto& s = state();
    if (s.blocks.empty())
        return;
    // Taken off the stack first, so that the search below begins at the enclosing block and
    // changes made by completions do not land in this one.
    Block block = std::move(s.blocks.back());
    s.blocks.pop_back();

    // Settings not made in this block come from the enclosing ones.
    double duration = kDefaultDuration, delay = 0;
    Curve curve = Curve::EaseInOut;
    bool haveDuration = block.duration.has_value(), haveDelay = block.delay.has_value(),
         haveCurve = block.curve.has_value();
    if (haveDuration)
        duration = *block.duration;
    if (haveDelay)
        delay = *block.delay;
    if (haveCurve)
        curve = *block.curve;
    // Goes from the nearest enclosing block outwards, and the first value found wins for each
    // setting by itself. If the outer block sets 0.5 seconds and this one only a curve, this one
    // runs 0.5 seconds with its own curve.
    for (auto it = s.blocks.rbegin(); it != s.blocks.rend(); ++it) {
        if (!haveDuration && it->duration) {
            duration = *it->duration;
            haveDuration = true;
        }
        if (!haveDelay && it->delay) {
            delay = *it->delay;
            haveDelay = true;
        }
        if (!haveCurve && it->curve) {
            curve = *it->curve;
            haveCurve = true;
        }
    }

    if (s.finishImmediately) {
        // The presentation already took every value (see modelPropertyChanged).
        if (block.completion)
            block.completion(true);
        return;
    }

    auto group = std::make_shared<Group>();
    group->name = block.name;
    group->start = RunLoop::now() + delay;
    group->duration = duration;
    group->curve = curve;
    group->completion = std::move(block.completion);
    for (const Change& c : block.changes) {
        if (!c.view)
            continue;
        // Starts from what is on screen, not from the old model value. A fade from 0 to 1 that is
        // reversed at 0.4 goes back from 0.4 without a jump.
        const QVariant from = detail::ViewAccess::presentationValue(c.view, c.property);
        takeOver(c.view, c.property);
        // Checked after takeOver(), because an older track would otherwise carry the value away
        // from a target it has already reached.
        if (from == c.to)
            continue;
        Track track;
        track.id = s.nextTrackId++;
        track.view = c.view;
        track.key = c.view;
        track.property = c.property;
        track.from = from;
        track.to = c.to;
        track.group = group;
        group->live += 1;
        s.tracks.push_back(std::move(track));
    }
    // Added even without tracks, so the completion of an empty block still runs after the delay
    // and duration, or in the next call when both are 0.
    s.groups.push_back(group);
    // Groups this block took over from may be complete now.
    callCompletions(collectFinishedGroups(RunLoop::now(), false));
    // The group may have finished in the call above, and then needs no ticks of its own.
    if (!group->done)
        ensureTimer();
}

void Animation::animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool)> completion, Curve curve, double delay)
{
    // Sets duration, curve and delay explicitly, so a nested call inherits none of them from
    // enclosing blocks.
    begin();
    setDuration(duration);
    setCurve(curve);
    setDelay(delay);
    setCompletion(std::move(completion));
    if (changes)
        changes();
    commit();
}

bool Animation::isInsideBlock()
{
    return !state().blocks.empty();
}

void Animation::setFinishImmediatelyForTests(bool on)
{
    state().finishImmediately = on;
    // Also brings running animations to their end, so none is left half way when the mode starts.
    if (on)
        detail::finishAllAnimations();
}

bool Animation::finishesImmediately()
{
    return state().finishImmediately;
}

void Animation::finishAll()
{
    detail::finishAllAnimations();
}

QStringList Animation::runningAnimations()
{
    QStringList names;
    // One name per unfinished group, with duplicates kept, including groups still waiting for
    // their delay.
    for (const auto& g : state().groups)
        names << g->name;
    return names;
}

double Animation::curveValue(Curve curve, double t)
{
    // Keeps the solver within the range where the curve is defined. For EaseInOut, which is
    // symmetric, 0.5 gives 0.5.
    t = std::clamp(t, 0.0, 1.0);
    static const UnitBezier easeIn(0.42, 0.0, 1.0, 1.0);
    static const UnitBezier easeInOut(0.42, 0.0, 0.58, 1.0);
    static const UnitBezier easeOut(0.0, 0.0, 0.58, 1.0);
    switch (curve) {
    case Curve::Linear:
        return t;
    case Curve::EaseIn:
        return easeIn.solve(t);
    case Curve::EaseOut:
        return easeOut.solve(t);
    case Curve::EaseInOut:
        return easeInOut.solve(t);
    }
    return t;
}

void Transaction::begin()
{
    auto& s = state();
    s.transactionDepth += 1;
    // The new level starts with the enclosing value; commit() drops it and so restores that value,
    // whatever was set in between.
    s.disableActions.push_back(s.disableActions.back());
}

void Transaction::commit()
{
    auto& s = state();
    // Ignores a commit without a begin, which would otherwise remove the base entry that back()
    // relies on.
    if (s.transactionDepth == 0)
        return;
    s.transactionDepth -= 1;
    s.disableActions.pop_back();
}

void Transaction::setDisableActions(bool disable)
{
    // Changes the current level only. Outside a transaction that is the base entry, so the value
    // stays until it is set again.
    state().disableActions.back() = disable;
}

bool Transaction::disableActions()
{
    return state().disableActions.back();
}

} // namespace kit
