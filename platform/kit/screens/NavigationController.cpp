/*
 * Keeps a stack of shared screens and shows the last one's view beneath a bar. push(), pop() and
 * popToRoot() change m_stack first, then hand the old and the new top to transition(), which
 * places the views, notifies screens and delegate, and slides the frames when asked. Screens taken
 * off travel with the transition and are let go at its end. Until loadView() has run, changes
 * touch just the stack and m_barHidden, from which loadView() then builds the views. m_transitions
 * counts unfinished transitions and decides when input comes back.
 */
#include "platform/kit/screens/NavigationController.h"

#include "platform/kit/Animation.h"
#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Label.h"

#include <QPainter>

#include <algorithm>

namespace kit {

namespace {

const QColor kTint(0, 122, 255);
constexpr qreal kBarButtonWidth = 90.0;

} // namespace

// Both buttons start hidden until updateNavigationBar() has titles for them. The layout call comes
// last because it places all three children.
NavigationBar::NavigationBar(const QRectF& frame) : View(frame)
{
    setBackgroundColor(QColor(248, 248, 248, 245));
    setAutoresizingMask(FlexibleWidth);
    m_title = new Label;
    QFont bold;
    bold.setPixelSize(17);
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setTextAlignment(TextAlignment::Center);
    addSubview(m_title);
    QFont plain;
    plain.setPixelSize(17);
    m_back = new Button;
    m_back->setTitleFont(plain);
    m_back->setTitleColor(kTint);
    m_back->setTitleColor(kTint.lighter(170), StateHighlighted);
    m_back->setHidden(true);
    addSubview(m_back);
    m_right = new Button;
    m_right->setTitleFont(bold);
    m_right->setTitleColor(kTint);
    m_right->setTitleColor(kTint.lighter(170), StateHighlighted);
    m_right->setHidden(true);
    addSubview(m_right);
    layoutSubviews();
}

void NavigationBar::layoutSubviews()
{
    const QRectF b = bounds();
    m_back->setFrame(QRectF(b.left() + 4, b.top(), kBarButtonWidth, b.height()));
    m_right->setFrame(QRectF(b.right() - 4 - kBarButtonWidth, b.top(), kBarButtonWidth, b.height()));
    // The title keeps equal margins on both sides, so it stays centred even when a button is
    // hidden. In a bar 320 wide, back covers 4 to 94, the title 98 to 222 and right 226 to 316.
    // Below a width of 196 the title shrinks to nothing instead of going negative.
    m_title->setFrame(QRectF(b.left() + kBarButtonWidth + 8, b.top(), std::max<qreal>(0, b.width() - 2 * (kBarButtonWidth + 8)),
                             b.height()));
}

void NavigationBar::draw(QPainter* painter, const QRectF& rect)
{
    // The hairline under the bar.
    painter->fillRect(QRectF(rect.left(), rect.bottom() - 0.5, rect.width(), 0.5), QColor(0, 0, 0, 77));
}

NavigationController::NavigationController(std::shared_ptr<ScreenController> root)
{
    if (root) {
        // The parent is set before the move, which leaves root null. Without a root the stack
        // starts empty.
        root->setParentController(this);
        m_stack.push_back(std::move(root));
    }
}

NavigationController::~NavigationController()
{
    // Screens are shared and may outlive the stack, so they must not keep a pointer to it.
    for (auto& c : m_stack)
        c->setParentController(nullptr);
}

QList<ScreenController*> NavigationController::controllers() const
{
    QList<ScreenController*> list;
    for (const auto& c : m_stack)
        list.append(c.get());
    return list;
}

QRectF NavigationController::contentFrame() const
{
    // Screens fill the stack's view; the bar lies over their top edge.
    return const_cast<NavigationController*>(this)->view()->bounds();
}

NavigationBar* NavigationController::navigationBar()
{
    // m_bar is null until loadView() has run, so the view is asked for first.
    view();
    return m_bar;
}

void NavigationController::loadView()
{
    auto* v = new View(QRectF(QPointF(0, 0), Device::screenSize()));
    v->setBackgroundColor(Qt::white);
    v->setClipsToBounds(true);
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setView(v);
    m_bar = new NavigationBar(QRectF(0, 0, v->bounds().width(), NavigationBar::kHeight));
    m_bar->setHidden(m_barHidden);
    // The screen pop() returns is dropped here; the list given to transition() keeps it alive
    // until the slide ends.
    m_bar->backButton()->addTarget(TouchUpInside, [this](Control*) { pop(true); });
    // The top screen is looked up at each press, so the handler need not change with the stack.
    m_bar->rightButton()->addTarget(TouchUpInside, [this](Control*) {
        if (ScreenController* top = topController())
            top->triggerRightBarButton();
    });
    if (ScreenController* top = topController()) {
        View* tv = top->view();
        tv->setFrame(v->bounds());
        tv->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        v->addSubview(tv);
    }
    // Added after the screen's view so that the bar lies over it; transition() keeps that order by
    // inserting below m_bar.
    v->addSubview(m_bar);
    updateNavigationBar();
}

void NavigationController::updateNavigationBar()
{
    if (!m_bar)
        return;
    ScreenController* top = topController();
    m_bar->titleLabel()->setText(top ? top->title() : QString());
    if (m_stack.size() > 1) {
        const QString previous = m_stack[m_stack.size() - 2]->title();
        // An empty title or one over 10 characters gives way to the localized "Back": "Settings"
        // (8) is shown, a title of 11 is not.
        const QString label = previous.isEmpty() || previous.size() > 10 ? localized("Back") : previous;
        m_bar->backButton()->setTitle(QStringLiteral("‹ ") + label);
        m_bar->backButton()->setHidden(false);
    } else {
        m_bar->backButton()->setHidden(true);
    }
    const QString right = top ? top->rightBarButtonTitle() : QString();
    m_bar->rightButton()->setTitle(right);
    m_bar->rightButton()->setHidden(right.isEmpty());
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    // Stored even without a bar, so that loadView() can apply it later.
    m_barHidden = hidden;
    if (!m_bar)
        return;
    const QRectF shown(0, 0, view()->bounds().width(), NavigationBar::kHeight);
    if (!animated) {
        m_bar->setFrame(shown);
        m_bar->setHidden(hidden);
        return;
    }
    m_bar->setHidden(false);
    // Start of the slide: hiding goes from y 0 to -44, showing from -44 to 0. The bar is made
    // visible for both and hidden again only on completion, which also puts it back at y 0.
    m_bar->setFrame(hidden ? shown : shown.translated(0, -shown.height()));
    QPointer<NavigationBar> bar(m_bar);
    Animation::begin(QStringLiteral("NavigationBar"));
    Animation::setDuration(0.25);
    Animation::setCompletion([bar, hidden, shown](bool) {
        if (!bar)
            return;
        bar->setHidden(hidden);
        bar->setFrame(shown);
    });
    m_bar->setFrame(hidden ? shown.translated(0, -shown.height()) : shown);
    Animation::commit();
}

void NavigationController::push(std::shared_ptr<ScreenController> controller, bool animated)
{
    if (!controller || controller.get() == this)
        return;
    if (std::any_of(m_stack.begin(), m_stack.end(), [&](const auto& c) { return c == controller; }))
        return;
    ScreenController* from = topController();
    controller->setParentController(this);
    m_stack.push_back(controller);
    // The first screen on an empty stack has nothing to slide over, so it appears without
    // animation.
    transition(from, controller.get(), true, animated && from, {});
}

std::shared_ptr<ScreenController> NavigationController::pop(bool animated)
{
    if (m_stack.size() <= 1)
        return nullptr;
    std::shared_ptr<ScreenController> popped = m_stack.back();
    m_stack.pop_back();
    // topController() is already the screen below, since the stack was shortened first. popped is
    // held by the list as well as by the caller's result.
    transition(popped.get(), topController(), false, animated, {popped});
    return popped;
}

void NavigationController::popToRoot(bool animated)
{
    if (m_stack.size() <= 1)
        return;
    // With A, B, C, D on the stack this takes B, C and D. The loop below removes the views of B
    // and C, while D stays in place to slide out.
    std::vector<std::shared_ptr<ScreenController>> released(m_stack.begin() + 1, m_stack.end());
    ScreenController* from = m_stack.back().get();
    m_stack.resize(1);
    // Screens between the top and the root leave without being seen.
    for (size_t i = 0; i + 1 < released.size(); ++i) {
        if (released[i]->isViewLoaded())
            released[i]->view()->removeFromSuperview();
    }
    transition(from, topController(), false, animated, std::move(released));
}

void NavigationController::transition(ScreenController* from, ScreenController* to, bool forward, bool animated,
                                      std::vector<std::shared_ptr<ScreenController>> released)
{
    auto finishRelease = [](std::vector<std::shared_ptr<ScreenController>>& list) {
        for (auto& c : list) {
            // Unlinked while c still holds the screen; the move empties it.
            c->setParentController(nullptr);
            ScreenController::releaseLater(std::move(c));
        }
        list.clear();
    };
    // With no view loaded, nobody is notified and released screens go at once; loadView() later
    // shows whichever screen is on top.
    if (!isViewLoaded() || !to) {
        finishRelease(released);
        return;
    }
    View* v = view();
    const QRectF frame = contentFrame();
    View* toView = to->view();
    View* fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    toView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // A pushed screen goes above the old one. A popped one must slide off over the screen it
    // uncovers, so that screen goes beneath it, if the old view is still in this stack's view.
    if (forward || !fromView || fromView->superview() != v)
        v->insertSubviewBelow(toView, m_bar);
    else
        v->insertSubviewBelow(toView, fromView);

    // The delegate may delete this controller during the call, so members are touched only after
    // the check.
    QPointer<NavigationController> self(this);
    if (m_delegate)
        m_delegate->willShowController(this, to, animated);
    if (!self)
        return;
    if (from)
        from->viewWillDisappear(animated);
    to->viewWillAppear(animated);
    updateNavigationBar();

    // Either screen may be gone by the time an animation ends.
    QPointer<ScreenController> fromGuard(from);
    QPointer<ScreenController> toGuard(to);
    auto finish = [self, fromGuard, toGuard, frame, animated, released = std::move(released), finishRelease](bool) mutable {
        // Counted down before the callbacks, so they see isTransitioning() false unless another
        // transition is running.
        if (self)
            --self->m_transitions;
        // With two overlapping transitions the first to finish leaves the count at 1, and input
        // stays off until the second ends.
        if (self && self->m_transitions == 0 && self->isViewLoaded())
            self->view()->setUserInteractionEnabled(true);
        // A screen that has become the top again meanwhile keeps its view in place.
        if (fromGuard && fromGuard->isViewLoaded() && (!self || fromGuard.data() != self->topController())) {
            View* fv = fromGuard->view();
            fv->removeFromSuperview();
            fv->setFrame(frame);
        }
        if (fromGuard)
            fromGuard->viewDidDisappear(animated);
        if (toGuard)
            toGuard->viewDidAppear(animated);
        if (self && self->m_delegate && toGuard)
            self->m_delegate->didShowController(self, toGuard, animated);
        finishRelease(released);
    };
    ++m_transitions;
    if (!animated) {
        toView->setFrame(frame);
        finish(true);
        return;
    }
    // Input waits until the screens are in place.
    v->setUserInteractionEnabled(false);
    const qreal w = frame.width();
    // At a width of 320 a push moves the new view from 320 to 0 and the old one from 0 to -96; a
    // pop runs the same paths backwards. Start frames are set before the animation begins, end
    // frames inside it.
    toView->setFrame(forward ? frame.translated(w, 0) : frame.translated(-0.3 * w, 0));
    Animation::begin(forward ? QStringLiteral("PushScreen") : QStringLiteral("PopScreen"));
    Animation::setDuration(kTransitionDuration);
    Animation::setCurve(Curve::EaseInOut);
    Animation::setCompletion(std::move(finish));
    toView->setFrame(frame);
    if (fromView)
        fromView->setFrame(forward ? frame.translated(-0.3 * w, 0) : frame.translated(w, 0));
    Animation::commit();
}

void NavigationController::viewWillAppear(bool animated)
{
    ScreenController* top = topController();
    if (!top)
        return;
    QPointer<NavigationController> self(this);
    if (m_delegate)
        m_delegate->willShowController(this, top, animated);
    // The delegate may have deleted this controller or changed the stack, so the top is fetched
    // again.
    if (self && topController())
        topController()->viewWillAppear(animated);
}

void NavigationController::viewDidAppear(bool animated)
{
    if (ScreenController* top = topController())
        top->viewDidAppear(animated);
    // The delegate hears after the screen, as in transition(), and gets whatever is on top by
    // then.
    if (m_delegate && topController())
        m_delegate->didShowController(this, topController(), animated);
}

void NavigationController::viewWillDisappear(bool animated)
{
    if (ScreenController* top = topController())
        top->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated)
{
    if (ScreenController* top = topController())
        top->viewDidDisappear(animated);
}

} // namespace kit
