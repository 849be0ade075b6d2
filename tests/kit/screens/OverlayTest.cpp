/*
 * Puts modal screens, popovers, alerts and the activity indicator over a main screen and checks
 * where they lie, what they report and in which order, and who receives the touches. WindowFixture
 * builds the window, finishes animations at once and sends taps through the window's dispatcher;
 * TabletFixture does the same on the tablet. Deletions wait for the event loop, so tests call
 * settle() before checking that something is gone. Delays run on a TestClock that only the tests
 * move. The modal animation test works without the fixture because it needs a slide that takes
 * time.
 */
#include "platform/kit/Animation.h"
#include "platform/kit/Application.h"
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/screens/ActivityIndicator.h"
#include "platform/kit/screens/AlertView.h"
#include "platform/kit/screens/Popover.h"
#include "tests/kit/screens/ScreenRecorder.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

using kittest::RecordingScreen;

namespace {

// A window of the given device with a screen in it, animations finished at
// once, time on the test clock.
struct WindowFixture : ::testing::Test {
    // Animations are switched to finish at once before the screen is shown, and the log is cleared
    // afterwards, so the main screen's own loading and appearing stay out of what the tests
    // compare.
    explicit WindowFixture(const char* device = "phone") : window(*kit::Device::named(device))
    {
        kit::Animation::setFinishImmediatelyForTests(true);
        main = std::make_shared<RecordingScreen>("Main", &log);
        kit::showAsRoot(&window, main);
        log.clear();
    }
    ~WindowFixture() override
    {
        main->forget();
        // The screen is taken off while the window still exists. settle() comes last but still
        // inside the destructor, so deletions queued by the test run before the clock, the window
        // and the log go.
        kit::showAsRoot(&window, nullptr);
        kit::Animation::setFinishImmediatelyForTests(false);
        settle();
    }
    void tap(const QPointF& p)
    {
        window.dispatcher()->touchDown(p);
        // Gives the touch a length of 0.05 seconds. Every timer on the test clock moves on by as
        // much, which counts in tests that measure a delay.
        clock.advance(0.05);
        window.dispatcher()->touchUp(p);
    }
    // Aims at the view's centre in window coordinates, so the view must be in the window. Whatever
    // lies on top at that point gets the touch, not necessarily the view itself.
    void tapView(kit::View* v) { tap(v->convertPointToView(v->bounds().center(), nullptr)); }
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Members are destroyed from the bottom up: the test's hold on the main screen goes first,
    // then the log, the window and last the clock. Keep this order, since the screen writes to the
    // log.
    kit::TestClock clock;
    kit::Window window;
    QStringList log;
    std::shared_ptr<RecordingScreen> main;
};

// The popover tests need the space: they tap at x = 900, far outside the phone's 320 by 480.
struct TabletFixture : WindowFixture {
    TabletFixture() : WindowFixture("tablet") {}
};

} // namespace

// --- Modal presentation ----------------------------------------------------------------------

TEST_F(WindowFixture, PresentCoversTheWindowAndDismissTakesItAway)
{
    auto picker = std::make_shared<RecordingScreen>("Picker", &log);
    int presented = 0;
    main->present(picker, true, [&] { ++presented; });
    // The completion has already run when present() returns, because the animation ends at once.
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(main->presentedController(), picker.get());
    EXPECT_EQ(picker->presentingController(), main.get());
    EXPECT_EQ(picker->view()->superview(), window.rootView());
    EXPECT_EQ(picker->view()->frame(), QRectF(0, 0, 320, 480));
    // The presented screen is told before its presenter, both here and on dismissal. In a
    // navigation stack it is the leaving screen that comes first.
    EXPECT_EQ(log, (QStringList{"Picker:load", "Picker:willAppear", "Main:willDisappear", "Picker:didAppear",
                                "Main:didDisappear"}));
    // One at a time.
    main->present(std::make_shared<RecordingScreen>("Other", nullptr), false);
    // A second present() is ignored while a screen is up; it neither replaces the first nor waits
    // its turn.
    EXPECT_EQ(main->presentedController(), picker.get());

    log.clear();
    int dismissed = 0;
    picker->dismiss(true, [&] { ++dismissed; }); // asks its presenter
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(main->presentedController(), nullptr);
    // The links are cleared on both sides. The test's own reference keeps the picker alive, so it
    // can still be asked.
    EXPECT_EQ(picker->presentingController(), nullptr);
    EXPECT_EQ(picker->view()->superview(), nullptr);
    EXPECT_EQ(log, (QStringList{"Picker:willDisappear", "Main:willAppear", "Picker:didDisappear", "Main:didAppear"}));
    picker->forget();
}

TEST(ModalAnimation, PresentedScreenSlidesUpFromTheBottom)
{
    kit::TestClock clock;
    kit::Window window(*kit::Device::named("phone"));
    auto main = std::make_shared<RecordingScreen>("Main", nullptr);
    kit::showAsRoot(&window, main);
    auto sheet = std::make_shared<RecordingScreen>("Sheet", nullptr);
    bool done = false;
    main->present(sheet, true, [&] { done = true; });
    EXPECT_EQ(sheet->view()->frame().top(), 0); // the model is there at once
    // The drawn position starts one window height below the final one: the centre moves from 480 +
    // 240 = 720 up to 240, while frame() already gives the end position.
    EXPECT_NEAR(sheet->view()->presentation().center.y(), 480 + 240, 1e-6);
    EXPECT_FALSE(done);
    // Slightly more than the duration, so the end of the animation is passed and not just met.
    clock.advance(kit::ScreenController::kPresentDuration + 0.05);
    EXPECT_NEAR(sheet->view()->presentation().center.y(), 240, 1e-6);
    EXPECT_TRUE(done);
    kit::showAsRoot(&window, nullptr);
}

// --- Popover -----------------------------------------------------------------------------------

namespace {

// Agrees to every dismissal unless allow is cleared, and counts how often it is told of one.
struct PopoverWatcher : kit::PopoverDelegate {
    int dismissed = 0;
    bool allow = true;
    bool shouldDismiss(kit::Popover*) override { return allow; }
    void didDismiss(kit::Popover*) override { ++dismissed; }
};

} // namespace

TEST_F(TabletFixture, PopoverPointsAtItsButtonAndTapOutsideDismissesIt)
{
    auto content = std::make_shared<RecordingScreen>("Picker", &log);
    content->setPreferredContentSize(QSizeF(320, 490));
    auto popover = std::make_unique<kit::Popover>(content);
    PopoverWatcher watcher;
    popover->setDelegate(&watcher);

    // The album button near the bottom: no room below, so the bubble is above.
    const QRectF album(123.5, 696, 44, 44);
    popover->presentFromRect(album, main->view(), kit::PopoverArrowAny, true);
    ASSERT_TRUE(popover->isVisible());
    // Below the button the content would begin at 740 and, being 490 high, end beyond 1230. Above
    // it there are 696, enough for the content, the arrow and the margin.
    EXPECT_EQ(popover->arrowDirection(), kit::PopoverArrowDown);
    const QRectF bubble = popover->bubbleFrame();
    EXPECT_NEAR(bubble.bottom(), album.top(), 1e-6); // the arrow's tip
    EXPECT_GE(bubble.top(), kit::Popover::kMargin);
    EXPECT_EQ(content->view()->frame().size(), QSizeF(320, 490));
    EXPECT_EQ(log, (QStringList{"Picker:load", "Picker:willAppear", "Picker:didAppear"}));

    // Inside the bubble nothing happens; outside it closes and says so.
    tapView(content->view());
    EXPECT_TRUE(popover->isVisible());
    // The bubble is near the left side, by the button, so this point is well clear of it.
    tap(QPointF(900, 100));
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(watcher.dismissed, 1);
    EXPECT_EQ(content->view()->superview(), nullptr);
    settle();

    // Shown again, the content is not loaded again; dismiss() tells no one.
    log.clear();
    popover->presentFromRect(QRectF(500, 10, 44, 44), main->view(), kit::PopoverArrowAny, false);
    // Only 10 are free above this button, so the bubble goes below and its arrow points up. Its
    // top is the button's lower edge, 10 + 44 = 54.
    EXPECT_EQ(popover->arrowDirection(), kit::PopoverArrowUp);
    EXPECT_NEAR(popover->bubbleFrame().top(), 54, 1e-6);
    EXPECT_EQ(log, (QStringList{"Picker:willAppear", "Picker:didAppear"}));
    popover->dismiss(true);
    EXPECT_EQ(watcher.dismissed, 1);
    EXPECT_EQ(log.last(), "Picker:didDisappear");
    content->forget();
}

TEST_F(TabletFixture, PopoverDelegateMayRefuseAndMayReleaseThePopover)
{
    auto content = std::make_shared<RecordingScreen>("Content", nullptr);
    auto popover = std::make_unique<kit::Popover>(content);
    // Destroys the popover from inside its own callback. After calling didDismiss() the popover
    // must therefore not touch its members again.
    struct Releaser : kit::PopoverDelegate {
        // Points at the test's own unique_ptr, so after the reset the test sees the popover as
        // null.
        std::unique_ptr<kit::Popover>* holder = nullptr;
        bool allow = false;
        bool shouldDismiss(kit::Popover*) override { return allow; }
        void didDismiss(kit::Popover*) override { holder->reset(); }
    } releaser;
    releaser.holder = &popover;
    popover->setDelegate(&releaser);
    // With one direction allowed there is nothing to choose, and the arrow must be the one asked
    // for.
    popover->presentFromRect(QRectF(500, 300, 40, 40), main->view(), kit::PopoverArrowLeft, false);
    EXPECT_EQ(popover->arrowDirection(), kit::PopoverArrowLeft);
    tap(QPointF(20, 20));
    // Stops the test if the refused tap released the popover after all; the next line would
    // dereference null.
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    releaser.allow = true;
    tap(QPointF(20, 20));
    EXPECT_FALSE(popover);
    settle();
    // Whatever the popover had put into the window must be gone too, even though it was destroyed
    // in the middle of its dismissal.
    EXPECT_EQ(window.rootView()->subviews().size(), 1); // only the main screen
}

// --- Alert -------------------------------------------------------------------------------------

namespace {

// Clicks and dismissals are kept apart, so a test can see that each was reported once and with the
// same index.
struct AlertWatcher : kit::AlertViewDelegate {
    QList<int> clicked;
    QList<int> dismissed;
    void clickedButtonAtIndex(kit::AlertView*, int index) override { clicked.append(index); }
    void didDismissWithButtonIndex(kit::AlertView*, int index) override { dismissed.append(index); }
};

} // namespace

TEST_F(WindowFixture, AlertTellsTheIndexOfThePressedButtonWithCancelFirst)
{
    struct Case {
        QStringList others;
        int press;        // index of the button pressed
        // The values fit a box 270 wide: two buttons side by side have their centres at a quarter
        // and three quarters, 67.5 and 202.5, and a stacked button at half, 135.
        qreal expectedX;  // where that button's centre lies in the box
    };
    // Two buttons sit side by side, cancel on the left; more are stacked with cancel last.
    const Case cases[] = {
        {{"Rate/Review"}, 0, 67.5},
        {{"Rate/Review"}, 1, 202.5},
        {{"Update", "Later"}, 2, 135},
        {{"Update", "Later"}, 0, 135},
    };
    for (const Case& c : cases) {
        AlertWatcher watcher;
        auto* alert = new kit::AlertView("There is a new version", "Would you like to update to the latest version?",
                                         &watcher, "Cancel", c.others);
        // The test never deletes the alert. The guard turns null when the alert is deleted, which
        // must have happened once its dismissal has been settled.
        QPointer<kit::AlertView> guard(alert);
        alert->show(main->view());
        ASSERT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
        kit::Button* button = alert->buttonAtIndex(c.press);
        EXPECT_NEAR(button->frame().center().x(), c.expectedX, 1e-6);
        tapView(button);
        // A list of exactly one element: a second report of the same press would fail here.
        EXPECT_EQ(watcher.clicked, QList<int>{c.press});
        EXPECT_EQ(watcher.dismissed, QList<int>{c.press});
        settle();
        EXPECT_TRUE(guard.isNull());
    }
}

TEST_F(WindowFixture, StackedAlertPutsCancelAtTheBottomAndBlocksTheScreenBeneath)
{
    int beneath = 0;
    // Covers the whole phone window, so a touch that gets past the alert is counted wherever it
    // lands.
    auto* under = new kit::Button(QRectF(0, 0, 320, 480));
    under->addTarget(kit::TouchUpInside, [&](kit::Control*) { ++beneath; });
    main->view()->addSubview(under);

    QList<int> handled;
    kit::AlertView* alert = kit::AlertView::show("Alert", "No compatible apps installed", "Cancel", {"One", "Two"},
                                                 [&](kit::AlertView*, int i) { handled.append(i); });
    ASSERT_NE(alert, nullptr);
    // Index and position differ: cancel has index 0 but lies lowest, below the buttons with
    // indexes 1 and 2.
    const qreal one = alert->buttonAtIndex(1)->frame().top();
    const qreal two = alert->buttonAtIndex(2)->frame().top();
    const qreal cancel = alert->buttonAtIndex(0)->frame().top();
    EXPECT_LT(one, two);
    EXPECT_LT(two, cancel);
    tap(QPointF(5, 5)); // on the dimmed window, outside the box
    EXPECT_EQ(beneath, 0);
    EXPECT_TRUE(handled.isEmpty());
    tapView(alert->buttonAtIndex(2));
    EXPECT_EQ(handled, QList<int>{2});
    settle();
    // The same tap as before now reaches the button. This shows that it was the alert that held
    // the first one back.
    tap(QPointF(5, 5));
    EXPECT_EQ(beneath, 1);
}

TEST_F(WindowFixture, AlertWithoutCancelCountsOthersFromZero)
{
    QList<int> handled;
    kit::AlertView* alert = kit::AlertView::show("Alert", "", "", {"OK"}, [&](kit::AlertView*, int i) { handled.append(i); });
    ASSERT_NE(alert, nullptr);
    // Without a cancel button, index 0 belongs to "OK". A handler should compare with
    // cancelButtonIndex() and not take 0 to mean cancel.
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    EXPECT_EQ(alert->numberOfButtons(), 1);
    tapView(alert->buttonAtIndex(0));
    EXPECT_EQ(handled, QList<int>{0});
}

// --- Activity indicator --------------------------------------------------------------------

TEST_F(WindowFixture, CompletionMessageHidesItselfAfterTheDelay)
{
    // One indicator is shared by everything in the process, so a test should leave it hidden for
    // the next one.
    kit::ActivityIndicator* indicator = kit::ActivityIndicator::shared();
    indicator->showSuccess("Shared!");
    EXPECT_EQ(indicator->mode(), kit::ActivityIndicator::Mode::Success);
    EXPECT_EQ(indicator->superview(), window.rootView());
    EXPECT_EQ(indicator->text(), "Shared!");
    // Stops 0.1 short of the delay; the next step of 0.2 ends 0.1 past it.
    clock.advance(kit::ActivityIndicator::kMessageDuration - 0.1);
    EXPECT_TRUE(indicator->isShowing());
    clock.advance(0.2);
    EXPECT_FALSE(indicator->isShowing());
    EXPECT_EQ(indicator->superview(), nullptr);

    // A new text before the delay is up starts the wait again.
    indicator->showMessage("Saved");
    clock.advance(1.0);
    indicator->showMessage("Saved again");
    // Two seconds after the first text but only one after the second. The steps work as long as
    // kMessageDuration is above 1 and at most 2 seconds; another value needs other steps.
    clock.advance(1.0);
    EXPECT_TRUE(indicator->isShowing());
    clock.advance(1.0);
    EXPECT_FALSE(indicator->isShowing());
}

TEST_F(WindowFixture, BusyIndicatorStaysUntilHiddenAndHoldsTouchesBack)
{
    int taps = 0;
    auto* button = new kit::Button(QRectF(0, 0, 320, 480));
    button->addTarget(kit::TouchUpInside, [&](kit::Control*) { ++taps; });
    main->view()->addSubview(button);

    kit::ActivityIndicator* indicator = kit::ActivityIndicator::shared();
    indicator->show("Processing...");
    // Far longer than a message stays up, to show that the busy state has no time limit.
    clock.advance(30);
    EXPECT_EQ(indicator->mode(), kit::ActivityIndicator::Mode::Busy);
    // The box is in the middle of the window.
    EXPECT_EQ(indicator->box()->frame().center(), QPointF(160, 240));
    // Well away from the box in the middle, so the busy indicator must hold back touches in the
    // whole window and not just on its box.
    tap(QPointF(20, 20));
    EXPECT_EQ(taps, 0);

    // A message lets touches through.
    indicator->showMessage("Done");
    tap(QPointF(20, 20));
    EXPECT_EQ(taps, 1);
    indicator->hide();
    EXPECT_FALSE(indicator->isShowing());
}
