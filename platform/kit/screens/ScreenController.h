#pragma once
// A screen: the controller of one view hierarchy, loaded the first time it is
// asked for, told when it appears and disappears, shown inside a navigation
// stack or presented modally over the window.
//
// Controllers are shared: whoever shows a screen (a navigation stack, a
// presenting screen, a popover, the window) holds a std::shared_ptr to it. A
// screen that is popped or dismissed is released only after control returns
// to the event loop, so a screen may pop or dismiss itself from its own
// button's action.
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

namespace kit {

class View;
class Window;
class NavigationController;

class ScreenController : public QObject, public std::enable_shared_from_this<ScreenController>
{
    Q_OBJECT
public:
    ScreenController();
    ~ScreenController() override;

    // The root view, loaded on first use: loadView(), then viewDidLoad().
    View* view();
    bool isViewLoaded() const { return m_view != nullptr; }
    // Replaces the root view; the controller owns it while it has no superview.
    void setView(View* view);

    // Makes the root view; the default is a plain white view of the device's
    // screen size, resizing with its container.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }

    // Shown in the navigation bar.
    QString title() const { return m_title; }
    void setTitle(const QString& title);

    // A button at the right of the navigation bar while this screen is on top
    // (an empty title removes it).
    QString rightBarButtonTitle() const { return m_rightTitle; }
    void setRightBarButton(const QString& title, std::function<void()> action);
    void triggerRightBarButton();

    // The size this screen asks for inside a popover (empty: the popover's own).
    QSizeF preferredContentSize() const { return m_preferredContentSize; }
    void setPreferredContentSize(const QSizeF& size) { m_preferredContentSize = size; }

    // The navigation stack this screen is on (or that one of its containers
    // is on); nullptr when none.
    NavigationController* navigationController() const;
    // The container controller this screen is shown in (a navigation stack).
    ScreenController* parentController() const { return m_parent; }

    // --- Modal presentation ----------------------------------------------------
    // Shows controller over the whole window, sliding up from the bottom when
    // animated; completion runs once it is in place. Ignored while this screen
    // already presents one.
    void present(std::shared_ptr<ScreenController> controller, bool animated, std::function<void()> completion = {});
    // Dismisses the screen this one presents (with any it presents in turn);
    // called on the presented screen itself, asks its presenter. Completion
    // runs once it is gone.
    void dismiss(bool animated, std::function<void()> completion = {});
    // The screen that presented this one, or nullptr.
    ScreenController* presentingController() const { return m_presenting; }
    // The screen this one presents, or nullptr.
    ScreenController* presentedController() const { return m_presented.get(); }

    static constexpr double kPresentDuration = 0.3;

    // Keeps the controller alive until control returns to the event loop.
    static void releaseLater(std::shared_ptr<ScreenController> controller);

protected:
    // Container controllers forward the appearance calls to their children.
    friend class NavigationController;
    friend class Popover;
    void setParentController(ScreenController* parent) { m_parent = parent; }

private:
    View* overlayHost();

    QPointer<View> m_view;
    QString m_title;
    QString m_rightTitle;
    std::function<void()> m_rightAction;
    QSizeF m_preferredContentSize;
    QPointer<ScreenController> m_parent;
    QPointer<ScreenController> m_presenting;
    std::shared_ptr<ScreenController> m_presented;
    bool m_loading = false;
};

// Makes controller the window's content, tells it it appears, and keeps it
// alive as long as the window is.
void showAsRoot(Window* window, std::shared_ptr<ScreenController> controller);

} // namespace kit
