/*
 * Manages a screen's life: its view built on first use, its title and bar button, other screens
 * presented over it, and its place as a window's root. A presenter owns the screen it presents
 * through m_presented, and m_presenting points back without owning. The "will" callbacks run
 * before a transition and the "did" callbacks after it. Screens taken down go through
 * releaseLater, so that one whose code is still running is not destroyed under it.
 */
#include "platform/kit/screens/ScreenController.h"

#include "platform/kit/Animation.h"
#include "platform/kit/Application.h"
#include "platform/kit/Device.h"
#include "platform/kit/View.h"
#include "platform/kit/WindowHost.h"
#include "platform/kit/screens/NavigationController.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>

#include <vector>

namespace kit {

ScreenController::ScreenController() = default;

ScreenController::~ScreenController()
{
    if (m_view) {
        // Deferred: the view may be handling the touch that released us.
        if (m_view->superview())
            m_view->discard();
        else
            delete m_view.data();
    }
}

namespace {

// Screens waiting to be released at the next turn of the event loop.
std::vector<std::shared_ptr<ScreenController>>& graveyard()
{
    static std::vector<std::shared_ptr<ScreenController>> list;
    return list;
}

bool g_flushQueued = false;

void flushGraveyard()
{
    // Cleared first, so that a release made while the list is emptied can queue a flush of its
    // own.
    g_flushQueued = false;
    // Moved out first: a released screen may release others.
    while (!graveyard().empty()) {
        // Destructors run in list.clear() and may call releaseLater, which then adds to the shared
        // list and not to the one being emptied. The loop repeats until nothing new was added.
        std::vector<std::shared_ptr<ScreenController>> list = std::move(graveyard());
        graveyard().clear();
        list.clear();
    }
}

} // namespace

// Keeps the screen alive until the event loop runs again, when all callers on the stack have
// returned. The list has no lock, so call this from the interface thread.
void ScreenController::releaseLater(std::shared_ptr<ScreenController> controller)
{
    if (!controller)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no event loop to wait for; the reference is dropped on
    // return.
    if (!app)
        return;
    static const bool routine = [] {
        // Screens still waiting when the application ends go while Qt is
        // still whole, not with its event queue.
        qAddPostRoutine(flushGraveyard);
        return true;
    }();
    Q_UNUSED(routine);
    graveyard().push_back(std::move(controller));
    // One queued flush serves all screens added before it runs.
    if (!g_flushQueued) {
        g_flushQueued = true;
        QMetaObject::invokeMethod(app, [] { flushGraveyard(); }, Qt::QueuedConnection);
    }
}

// Loads the view on first use. A call from within loadView, before setView, returns null instead
// of starting the load again. An override that sets no view gets a plain one, so viewDidLoad has a
// view to work with.
View* ScreenController::view()
{
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        if (!m_view)
            setView(new View(QRectF(QPointF(0, 0), Device::screenSize())));
        m_loading = false;
        viewDidLoad();
    }
    return m_view;
}

// Deletes the old view only when it has no superview; otherwise it is left in its tree. The early
// return keeps a view set twice from being deleted.
void ScreenController::setView(View* view)
{
    if (m_view == view)
        return;
    if (m_view && !m_view->superview())
        delete m_view.data();
    m_view = view;
}

void ScreenController::loadView()
{
    auto* v = new View(QRectF(QPointF(0, 0), Device::screenSize()));
    v->setBackgroundColor(Qt::white);
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setView(v);
}

void ScreenController::setTitle(const QString& title)
{
    m_title = title;
    if (NavigationController* nav = navigationController())
        nav->updateNavigationBar();
}

void ScreenController::setRightBarButton(const QString& title, std::function<void()> action)
{
    m_rightTitle = title;
    m_rightAction = std::move(action);
    if (NavigationController* nav = navigationController())
        nav->updateNavigationBar();
}

void ScreenController::triggerRightBarButton()
{
    if (m_rightAction)
        m_rightAction();
}

// Starts at the parent, so a navigation controller finds the one around it and not itself.
// present() sets no parent, so a presented screen does not find its presenter's navigation
// controller this way.
NavigationController* ScreenController::navigationController() const
{
    for (ScreenController* p = m_parent; p; p = p->m_parent) {
        if (auto* nav = qobject_cast<NavigationController*>(p))
            return nav;
    }
    return nullptr;
}

// Prefers the root of the window the view is in, then the top of a tree not in a window, then the
// key window. Loads the view if needed.
View* ScreenController::overlayHost()
{
    View* v = view();
    if (WindowHost* host = v->host())
        return host->rootView();
    if (v->superview())
        return v->rootView();
    if (Application* app = Application::instance())
        return app->keyWindow()->rootView();
    return nullptr;
}

// Refused, without calling completion, when this screen already presents one, when given itself,
// or when the controller is already presented elsewhere.
void ScreenController::present(std::shared_ptr<ScreenController> controller, bool animated,
                               std::function<void()> completion)
{
    if (!controller || m_presented || controller.get() == this || controller->m_presenting)
        return;
    View* host = overlayHost();
    if (!host)
        return;
    m_presented = controller;
    controller->m_presenting = this;
    View* v = controller->view();
    const QRectF target = host->bounds();
    host->addSubview(v);
    controller->viewWillAppear(animated);
    viewWillDisappear(animated);

    // The presenter is held weakly and the new screen strongly: the presenter may go during the
    // slide, and the new screen must still get viewDidAppear.
    QPointer<ScreenController> self(this);
    auto finish = [self, controller, animated, completion = std::move(completion)](bool) {
        controller->viewDidAppear(animated);
        if (self)
            self->viewDidDisappear(animated);
        if (completion)
            completion();
    };
    if (!animated) {
        v->setFrame(target);
        finish(true);
        return;
    }
    // Placed one host height down before the animation begins, so only the rise is animated: in a
    // 480-high host, y goes from 480 to 0.
    v->setFrame(target.translated(0, target.height()));
    Animation::begin(QStringLiteral("PresentScreen"));
    Animation::setDuration(kPresentDuration);
    Animation::setCurve(Curve::EaseOut);
    Animation::setCompletion(std::move(finish));
    v->setFrame(target);
    Animation::commit();
}

// Closes the screen presented from here; a screen that presents nothing passes the call to its
// presenter. So if A presents B, dismissing either one closes B.
void ScreenController::dismiss(bool animated, std::function<void()> completion)
{
    if (!m_presented) {
        if (m_presenting)
            m_presenting->dismiss(animated, std::move(completion));
        return;
    }
    // The link is taken out before the callbacks, so that the presenter already counts as free to
    // present again.
    std::shared_ptr<ScreenController> gone = std::move(m_presented);
    m_presented.reset();
    // Screens it presents in turn go with it, without their own animation.
    if (gone->m_presented)
        gone->dismiss(false);
    gone->m_presenting = nullptr;
    View* v = gone->view();
    gone->viewWillDisappear(animated);
    viewWillAppear(animated);

    QPointer<ScreenController> self(this);
    auto finish = [self, gone, animated, completion = std::move(completion)](bool) {
        if (View* view = gone->view())
            view->removeFromSuperview();
        gone->viewDidDisappear(animated);
        if (self)
            self->viewDidAppear(animated);
        if (completion)
            completion();
        // A dismissal often starts in a button of the screen that goes, so its last reference must
        // not end here.
        releaseLater(gone);
    };
    // A view that is in no tree cannot slide out, so the end is reached at once.
    if (!animated || !v->superview()) {
        finish(true);
        return;
    }
    const QRectF from = v->frame();
    Animation::begin(QStringLiteral("DismissScreen"));
    Animation::setDuration(kPresentDuration);
    Animation::setCurve(Curve::EaseIn);
    Animation::setCompletion(std::move(finish));
    v->setFrame(from.translated(0, v->superview()->bounds().height()));
    Animation::commit();
}

namespace {

// Holds the owning reference to each window's root screen; the window itself is given plain
// pointers.
QHash<Window*, std::shared_ptr<ScreenController>>& roots()
{
    static QHash<Window*, std::shared_ptr<ScreenController>> map;
    return map;
}

} // namespace

void showAsRoot(Window* window, std::shared_ptr<ScreenController> controller)
{
    if (!window)
        return;
    auto& map = roots();
    std::shared_ptr<ScreenController> previous = map.take(window);
    // Showing the same controller again sends it no disappearing callbacks.
    if (previous && previous != controller)
        previous->viewWillDisappear(false);
    if (!controller) {
        // The window forgets the old screen before that is handed over for release.
        window->setRootController(nullptr, nullptr);
        if (previous)
            previous->viewDidDisappear(false);
        ScreenController::releaseLater(previous);
        return;
    }
    if (!map.contains(window) && !previous) {
        // Connected when the window has no current root, so that swapping roots does not pile up
        // connections. The window serves only as a key here, since it is being destroyed.
        QObject::connect(window, &QObject::destroyed, [window] { roots().remove(window); });
    }
    map.insert(window, controller);
    View* v = controller->view();
    controller->viewWillAppear(false);
    window->setRootController(controller.get(), v);
    controller->viewDidAppear(false);
    if (previous && previous != controller)
        previous->viewDidDisappear(false);
    // If the same controller was shown again, this drops only the extra reference; the map keeps
    // it alive.
    ScreenController::releaseLater(previous);
}

} // namespace kit
