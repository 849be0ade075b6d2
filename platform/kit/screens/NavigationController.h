#pragma once
// A stack of screens with a navigation bar: the top screen fills the stack's
// view, the bar (title, back button, an optional right button) lies over its
// top edge. Pushing slides the new screen in from the right, popping slides
// it out again.
#include "platform/kit/View.h"
#include "platform/kit/screens/ScreenController.h"

#include <QList>

#include <memory>
#include <vector>

namespace kit {

class Button;
class Label;
class NavigationController;

// Every operation is optional.
class NavigationControllerDelegate
{
public:
    virtual ~NavigationControllerDelegate() = default;
    // Before a screen becomes the top one (push, pop or the first showing).
    virtual void willShowController(NavigationController*, ScreenController*, bool animated) { Q_UNUSED(animated); }
    virtual void didShowController(NavigationController*, ScreenController*, bool animated) { Q_UNUSED(animated); }
};

class NavigationBar : public View
{
    Q_OBJECT
public:
    explicit NavigationBar(const QRectF& frame);
    Label* titleLabel() const { return m_title; }
    Button* backButton() const { return m_back; }
    Button* rightButton() const { return m_right; }
    void layoutSubviews() override;
    void draw(QPainter* painter, const QRectF& bounds) override;

    static constexpr qreal kHeight = 44.0;

private:
    Label* m_title;
    Button* m_back;
    Button* m_right;
};

class NavigationController : public ScreenController
{
    Q_OBJECT
public:
    explicit NavigationController(std::shared_ptr<ScreenController> root = nullptr);
    ~NavigationController() override;

    NavigationControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(NavigationControllerDelegate* delegate) { m_delegate = delegate; }

    // Bottom first.
    QList<ScreenController*> controllers() const;
    int count() const { return int(m_stack.size()); }
    ScreenController* topController() const { return m_stack.empty() ? nullptr : m_stack.back().get(); }
    ScreenController* rootController() const { return m_stack.empty() ? nullptr : m_stack.front().get(); }

    // A screen already on the stack is ignored.
    void push(std::shared_ptr<ScreenController> controller, bool animated);
    // The root screen stays; returns the screen taken off (nullptr when none).
    std::shared_ptr<ScreenController> pop(bool animated);
    void popToRoot(bool animated);

    NavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // Whether a push or pop animation is running.
    bool isTransitioning() const { return m_transitions > 0; }

    static constexpr double kTransitionDuration = 0.35;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Called by screens whose title or bar button changed.
    void updateNavigationBar();

private:
    void transition(ScreenController* from, ScreenController* to, bool forward, bool animated,
                    std::vector<std::shared_ptr<ScreenController>> released);
    QRectF contentFrame() const;

    std::vector<std::shared_ptr<ScreenController>> m_stack;
    NavigationControllerDelegate* m_delegate = nullptr;
    NavigationBar* m_bar = nullptr;
    bool m_barHidden = false;
    int m_transitions = 0;
};

} // namespace kit
