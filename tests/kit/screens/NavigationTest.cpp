/*
 * Pushes and pops screens on a NavigationController and checks the stack, the view tree and the
 * order of the appearance calls, which the screens write to a shared log. The tests on the
 * Immediate fixture finish animations at once, so the "will" and the "did" calls are both logged
 * by the time a push or pop returns. Popped screens are let go later, through the event loop, so
 * settle() has to run before a release can be seen. The last test keeps the animation and moves a
 * TestClock by hand to look at a slide halfway.
 */
#include "platform/kit/screens/NavigationController.h"

#include "platform/kit/Animation.h"
#include "platform/kit/Application.h"
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Label.h"
#include "tests/kit/screens/ScreenRecorder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using kit::NavigationController;
using kittest::RecordingScreen;

namespace {

// The setting is static, so it reaches every animation in the process and not just those of this
// fixture.
struct Immediate : ::testing::Test {
    Immediate() { kit::Animation::setFinishImmediatelyForTests(true); }
    ~Immediate() override
    {
        // Put back for the tests that follow: NavigationAnimation looks at a half-finished slide
        // and would fail if animations still ended at once.
        kit::Animation::setFinishImmediatelyForTests(false);
        // Queued work runs here, while log still exists; members are destroyed only after this
        // body, and the screens hold a pointer to log.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The screen gets the address of the fixture's log, so what it records must happen before the
    // fixture is gone.
    std::shared_ptr<RecordingScreen> screen(const QString& name)
    {
        return std::make_shared<RecordingScreen>(name, &log);
    }
    // Deferred deletions are sent by type because processEvents() can leave them waiting when no
    // event loop is running, as in these tests.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Empties the log as it hands it over, so each comparison covers only what happened since the
    // last call.
    QStringList takeLog()
    {
        QStringList l = log;
        log.clear();
        return l;
    }
    QStringList log;
};

// Notes the title of each screen about to be shown, whether a push or a pop brings it up.
struct Delegate : kit::NavigationControllerDelegate {
    QStringList shown;
    void willShowController(NavigationController*, kit::ScreenController* c, bool) override { shown.append(c->title()); }
};

} // namespace

TEST_F(Immediate, PushAndPopKeepTheOrderAndTellTheScreensInTurn)
{
    auto a = screen("A");
    auto nav = std::make_shared<NavigationController>(a);
    Delegate delegate;
    nav->setDelegate(&delegate);
    kit::View* root = nav->view();
    // Asking for the view loads the root screen but logs no appearance call for it.
    EXPECT_EQ(takeLog(), QStringList{"A:load"});
    EXPECT_EQ(a->view()->superview(), root);
    EXPECT_EQ(a->navigationController(), nav.get());

    auto b = screen("B");
    nav->push(b, true);
    EXPECT_EQ(nav->controllers(), (QList<kit::ScreenController*>{a.get(), b.get()}));
    // The leaving screen is told first, and both "will" calls come before either "did" call. The
    // pop below keeps the same order with the roles exchanged.
    EXPECT_EQ(takeLog(), (QStringList{"B:load", "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear"}));
    EXPECT_EQ(b->view()->superview(), root);
    EXPECT_EQ(a->view()->superview(), nullptr); // off screen until it comes back
    EXPECT_EQ(b->view()->frame(), root->bounds());
    EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "B");
    EXPECT_FALSE(nav->navigationBar()->backButton()->isHidden());

    nav->push(b, true); // already on the stack
    EXPECT_EQ(nav->count(), 2);

    // Once b is reset, neither the test nor the temporary returned by pop() owns the screen. If
    // gone has not expired by then, something else is holding it until the event loop runs.
    std::weak_ptr<RecordingScreen> gone = b;
    EXPECT_EQ(nav->pop(true).get(), b.get());
    b.reset();
    EXPECT_EQ(takeLog(), (QStringList{"B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"}));
    EXPECT_EQ(a->view()->superview(), root);
    EXPECT_EQ(nav->topController(), a.get());
    EXPECT_TRUE(nav->navigationBar()->backButton()->isHidden());
    // Released once control is back at the event loop, not inside pop().
    EXPECT_FALSE(gone.expired());
    settle();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(takeLog(), QStringList{"B:released"});

    EXPECT_EQ(nav->pop(true), nullptr); // the root stays
    // One entry for the push and one for the pop. The repeated push of B and the refused pop of
    // the root told the delegate nothing.
    EXPECT_EQ(delegate.shown, (QStringList{"B", "A"}));
}

TEST_F(Immediate, PopToRootSkipsTheScreensBetween)
{
    auto a = screen("A");
    auto nav = std::make_shared<NavigationController>(a);
    nav->view();
    // The screens are passed as temporaries so that the test keeps no reference; otherwise they
    // could not be released after popToRoot().
    nav->push(screen("B"), false);
    nav->push(screen("C"), false);
    takeLog();
    nav->popToRoot(true);
    EXPECT_EQ(nav->count(), 1);
    // B is dropped from the stack without any appearance call, as it was not on screen.
    EXPECT_EQ(takeLog(), (QStringList{"C:willDisappear", "A:willAppear", "C:didDisappear", "A:didAppear"}));
    settle();
    const QStringList released = takeLog();
    EXPECT_TRUE(released.contains("B:released"));
    EXPECT_TRUE(released.contains("C:released"));
    EXPECT_EQ(a->view()->superview(), nav->view());
    // A view left behind by B or C would make this three.
    EXPECT_EQ(nav->view()->subviews().size(), 2); // A and the bar
}

TEST_F(Immediate, BackButtonPopsAndAScreenMayPopItself)
{
    kit::Window window(*kit::Device::named("phone"));
    auto nav = std::make_shared<NavigationController>(screen("Main"));
    kit::showAsRoot(&window, nav);
    auto share = screen("Share");
    nav->push(share, false);

    // The back button in the bar.
    const QPointF back = nav->navigationBar()->backButton()->convertPointToView(QPointF(20, 22), nullptr);
    // The dispatcher takes points in window coordinates, which is why the button's local point was
    // converted with a null target.
    window.dispatcher()->touchDown(back);
    window.dispatcher()->touchUp(back);
    EXPECT_EQ(nav->count(), 1);

    // A screen's own button that pops it, released while its action runs.
    nav->push(share, false);
    auto* button = new kit::Button(QRectF(10, 100, 100, 44));
    share->view()->addSubview(button);
    // A raw pointer on purpose: capturing share would make the screen own its view, the button,
    // the action and through it itself, and it would never be released.
    kit::ScreenController* self = share.get();
    button->addTarget(kit::TouchUpInside, [self](kit::Control*) { self->navigationController()->pop(true); });
    // From here the stack holds the screen. Popping it from the button's action must not destroy
    // the button while that action is still running, hence the delayed release.
    share.reset();
    window.dispatcher()->touchDown(QPointF(50, 120));
    window.dispatcher()->touchUp(QPointF(50, 120));
    EXPECT_EQ(nav->count(), 1);
    settle();
    EXPECT_TRUE(log.contains("Share:released"));
    kit::showAsRoot(&window, nullptr);
}

TEST_F(Immediate, HiddenBarStaysHiddenAndScreensFillTheStack)
{
    auto nav = std::make_shared<NavigationController>(screen("Main"));
    // Set before the view is first asked for, so the choice has to be remembered until the bar is
    // built.
    nav->setNavigationBarHidden(true);
    nav->view();
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    nav->setNavigationBarHidden(false, true);
    EXPECT_FALSE(nav->navigationBar()->isHidden());
    EXPECT_EQ(nav->navigationBar()->frame().height(), kit::NavigationBar::kHeight);
    // The screen fills the whole stack even with the bar showing, so the bar lies over it and
    // takes no room from it.
    EXPECT_EQ(nav->topController()->view()->frame(), nav->view()->bounds());
}

TEST(NavigationAnimation, PushSlidesTheNewScreenInFromTheRight)
{
    kit::TestClock clock;
    QStringList log;
    auto a = std::make_shared<RecordingScreen>("A", &log);
    auto b = std::make_shared<RecordingScreen>("B", &log);
    auto nav = std::make_shared<NavigationController>(a);
    const qreal width = nav->view()->bounds().width();
    nav->push(b, true);
    EXPECT_TRUE(nav->isTransitioning());
    EXPECT_FALSE(nav->view()->isUserInteractionEnabled());
    // presentation() is what is drawn at this moment. The new screen starts one full width to the
    // right: with a width of 320 its centre goes from 480 to 160.
    EXPECT_NEAR(b->view()->presentation().center.x(), width * 1.5, 1e-6);
    EXPECT_FALSE(log.contains("B:didAppear"));
    clock.advance(NavigationController::kTransitionDuration / 2);
    const qreal mid = b->view()->presentation().center.x();
    EXPECT_LT(mid, width * 1.5);
    EXPECT_GT(mid, width * 0.5);
    // One and a half durations have now passed, safely beyond the end of the slide.
    clock.advance(NavigationController::kTransitionDuration);
    EXPECT_NEAR(b->view()->presentation().center.x(), width * 0.5, 1e-6);
    EXPECT_TRUE(log.contains("B:didAppear"));
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_TRUE(nav->view()->isUserInteractionEnabled());
    EXPECT_EQ(a->view()->superview(), nullptr);
    a->forget();
    b->forget();
}
