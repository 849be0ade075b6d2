// The main screen: creation, layout by device class, phone mode buttons, tablet
// tabs, consoles built on first use, rotation and the reaction to a finished share.
#include "AppTestSupport.h"

#include "platform/kit/NotificationCenter.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/screens/NavigationController.h"
#include "platform/sharing/Notifications.h"
#include "styling/FontBrowser.h"
#include "styling/TextConsole.h"

#include <gtest/gtest.h>

using apptest::makeScreen;

namespace {

// Checks the main screen by building it for a named device, calling the button handlers directly
// and reading back frames, alphas and selection. Animations finish at once in this fixture, so the
// end state can be read right after a tap. The tests that look at an animation halfway stand
// outside it, switch that setting off and move a test clock by hand. Calls delayed by seconds need
// the clock in either case.
class MainScreenTest : public ::testing::Test {
protected:
    void SetUp() override { kit::Animation::setFinishImmediatelyForTests(true); }
    void TearDown() override { kit::Animation::setFinishImmediatelyForTests(false); }
};

// The text a stand-in console shows.
QString consoleText(kit::View* console)
{
    // Looks at direct subviews only and takes the first label; a console without one gives an
    // empty string.
    for (kit::View* v : console->subviews())
        if (auto* label = qobject_cast<kit::Label*>(v))
            return label->text();
    return {};
}

// Rounds the level through QColor just as the screen's own colour is, so the two can be compared
// for equality.
QColor opaqueGrey(qreal level)
{
    return QColor::fromRgbF(float(level), float(level), float(level), 1.0f);
}

} // namespace

// --- Creation ------------------------------------------------------------------------------

TEST_F(MainScreenTest, DeviceClassAndTextPathAreChosenAtCreation)
{
    // The last two rows differ in the version alone: uiType stays 2 while the iOS7 flag goes from
    // true at 7.0 to false at 6.9. The phone rows do the same for height, with 480 points still
    // counted as type 0.
    struct Case {
        const char* device;
        double version;
        int uiType;
        bool iOS7;
    } cases[] = {
        {"phone", 7.0, 0, true},      // exactly 480 points tall
        {"phone-tall", 6.1, 1, false}, // taller than 480
        {"tablet", 7.0, 2, true},
        {"tablet", 6.9, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // Set before the constructor runs, because the controller reads the device and version
        // there and not when its view is loaded.
        apptest::useDevice(QString::fromLatin1(c.device), 1.0, c.version);
        // Made bare rather than through makeScreen(), so that the last check can see a controller
        // whose view has not been loaded.
        ViewController controller;
        EXPECT_EQ(controller.uiType(), c.uiType);
        EXPECT_EQ(controller.iOS7(), c.iOS7);
        EXPECT_EQ(controller.captions().lastFont().family(), QStringLiteral("GillSans-Light"));
        EXPECT_EQ(controller.captions().lastFont().pixelSize(), 36);
        EXPECT_EQ(controller.captions().lastShadow(), 2);
        EXPECT_FALSE(controller.textConsole().fontBrowser().needReloadRecentFonts());
        EXPECT_FALSE(controller.textConsole().fontBrowser().fontPreview());
        EXPECT_FALSE(controller.isViewLoaded()); // nothing is built before the view is asked for
    }
}

// --- Layout -------------------------------------------------------------------------------

TEST_F(MainScreenTest, ScreenIsLaidOutByDeviceClass)
{
    // The bar fills what the square preview leaves: 410 + 70 = 480, 470 + 98 = 568 and 668 + 100 =
    // 768. The take button is centred in it: on the tall phone 125 + 35 = 160 is half of 320, and
    // 14 + 35 = 49 is half of 98. On phones the album and mode buttons mirror each other, their
    // centres 62.5 and 257.5 both lying 97.5 from the middle.
    struct Case {
        const char* device;
        QRectF preview, bar, album, take;
        qreal barGrey;
        QRectF modeHome; // phones
    } cases[] = {
        {"phone", {0, 0, 320, 320}, {0, 410, 320, 70}, {40.5, 13, 44, 44}, {125, 0, 70, 70}, 0.96078,
         {237, 13, 41, 44}},
        {"phone-tall", {0, 0, 320, 320}, {0, 470, 320, 98}, {40.5, 27, 44, 44}, {125, 14, 70, 70}, 0.96078,
         {237, 27, 41, 44}},
        {"tablet", {0, 0, 668, 668}, {0, 668, 668, 100}, {123.5, 28, 44, 44}, {291, 7, 86, 86}, 0.792157, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        auto screen = makeScreen(QString::fromLatin1(c.device));
        ViewController& vc = *screen.controller;
        EXPECT_EQ(vc.view()->backgroundColor(), QColor(Qt::white));
        ASSERT_TRUE(vc.preview().captureView());
        EXPECT_EQ(vc.preview().captureView()->frame(), c.preview);
        EXPECT_EQ(vc.preview().captureView()->superview(), vc.view());
        ASSERT_TRUE(vc.captureBar());
        EXPECT_EQ(vc.captureBar()->frame(), c.bar);
        EXPECT_EQ(vc.captureBar()->backgroundColor(), opaqueGrey(c.barGrey));

        // Found by its tag within the bar, so the check also covers that the button sits in the
        // bar's own view tree.
        auto* album = qobject_cast<kit::Button*>(vc.captureBar()->viewWithTag(10));
        ASSERT_TRUE(album);
        EXPECT_EQ(album->frame(), c.album);
        ASSERT_TRUE(vc.capture().btnTake());
        EXPECT_EQ(vc.capture().btnTake()->superview(), vc.captureBar());
        EXPECT_EQ(vc.capture().btnTake()->frame(), c.take);
        EXPECT_FALSE(vc.capture().btnTake()->isSelected()); // capture mode
        EXPECT_FALSE(vc.isEditMode());
        // Exactly one target each: a second registration would run the action twice for one tap.
        EXPECT_EQ(album->targetCount(kit::TouchUpInside), 1);
        EXPECT_EQ(vc.capture().btnTake()->targetCount(kit::TouchUpInside), 1);

        // Only the light console is built at load; it is shown and its button selected.
        ASSERT_TRUE(vc.lightConsoles().lightConsoleView());
        // A console that is built is shown or hidden by its alpha and keeps its place, so alpha 1
        // is what "shown" means throughout these tests.
        EXPECT_EQ(vc.lightConsoles().lightConsoleView()->alpha(), 1.0);
        EXPECT_FALSE(vc.lightConsoles().filterConsoleView());
        EXPECT_FALSE(vc.textConsoleView());
        EXPECT_FALSE(vc.shareConsoleView());
        ASSERT_TRUE(vc.btnLight());
        EXPECT_TRUE(vc.btnLight()->isSelected());

        if (vc.uiType() == 2) {
            ASSERT_TRUE(vc.modeBar());
            // The bar closes the right-hand column: 668 + 356 = 1024 across and 718 + 50 = 768
            // down. Four tabs of 89 fill its width of 356 exactly.
            EXPECT_EQ(vc.modeBar()->frame(), QRectF(668, 718, 356, 50));
            EXPECT_EQ(vc.modeBar()->backgroundColor(), opaqueGrey(0.892157));
            ASSERT_TRUE(vc.activeBG());
            EXPECT_EQ(vc.activeBG()->frame(), QRectF(0, 0, 89, 50));
            EXPECT_EQ(vc.activeBG()->backgroundColor(), QColor::fromRgbF(0.16863f, 0.80784f, 0.937255f));
            // The highlight lies beneath the four tabs.
            const QList<kit::View*> order = vc.modeBar()->subviews();
            // Four tabs and the highlight. Subviews are listed from back to front, so the first
            // one is drawn beneath the others.
            ASSERT_EQ(order.size(), 5);
            EXPECT_EQ(order.first(), vc.activeBG());
            kit::Button* tabs[] = {vc.btnLight(), vc.btnFilter(), vc.btnText(), vc.btnShare()};
            for (int i = 0; i < 4; ++i) {
                ASSERT_TRUE(tabs[i]);
                EXPECT_EQ(tabs[i]->frame(), QRectF(89 * i, 0, 89, 50));
                EXPECT_EQ(tabs[i]->isSelected(), i == 0);
                EXPECT_EQ(tabs[i]->alpha(), 1.0);
            }
        } else {
            EXPECT_FALSE(vc.btnShare());
            EXPECT_FALSE(vc.modeBar());
            // On phones the three buttons share one frame while folded, and alpha alone decides
            // which of them is seen.
            for (kit::Button* b : {vc.btnLight(), vc.btnFilter(), vc.btnText()}) {
                ASSERT_TRUE(b);
                EXPECT_EQ(b->superview(), vc.captureBar());
                EXPECT_EQ(b->frame(), c.modeHome);
            }
            EXPECT_EQ(vc.btnLight()->alpha(), 1.0);
            EXPECT_EQ(vc.btnFilter()->alpha(), 0.0);
            EXPECT_EQ(vc.btnText()->alpha(), 0.0);
            EXPECT_FALSE(vc.btnFilter()->isSelected());
            EXPECT_FALSE(vc.btnText()->isSelected());
        }
    }
}

// --- Phone mode buttons ---------------------------------------------------------------------

class PhoneModeTest : public MainScreenTest, public ::testing::WithParamInterface<const char*> {};

// One handler does both jobs: tapped while folded it spreads the buttons, tapped while spread it
// folds them onto the button tapped. Light is tapped throughout, so no console changes.
TEST_P(PhoneModeTest, TappingTheVisibleButtonAlternatesExpandedAndFolded)
{
    auto screen = makeScreen(QString::fromLatin1(GetParam()));
    ViewController& vc = *screen.controller;
    const QRectF home = vc.btnLight()->frame();

    // The second round starts from what the first one left behind, so a frame or alpha that was
    // not fully restored shows up there.
    for (int round = 0; round < 2; ++round) {
        vc.btnLightClicked_Phone(); // expand
        EXPECT_EQ(vc.btnLight()->alpha(), 1.0);
        EXPECT_EQ(vc.btnFilter()->alpha(), 1.0);
        EXPECT_EQ(vc.btnText()->alpha(), 1.0);
        EXPECT_EQ(vc.btnLight()->frame(), home);
        // With the home position at x = 237, the side buttons go to 195.5 and 278.5. The left one
        // just clears the take button, which ends at 195, and the right one ends at 319.5, inside
        // the 320 points of the screen.
        EXPECT_EQ(vc.btnFilter()->frame(), home.translated(-41.5, 0));
        EXPECT_EQ(vc.btnText()->frame(), home.translated(41.5, 0));
        EXPECT_TRUE(vc.btnLight()->isSelected());
        EXPECT_FALSE(vc.btnFilter()->isSelected());
        EXPECT_EQ(vc.lightConsoles().lightConsoleView()->alpha(), 1.0); // expanding changes no console

        vc.btnLightClicked_Phone(); // fold back
        EXPECT_EQ(vc.btnLight()->alpha(), 1.0);
        EXPECT_EQ(vc.btnFilter()->alpha(), 0.0);
        EXPECT_EQ(vc.btnText()->alpha(), 0.0);
        for (kit::Button* b : {vc.btnLight(), vc.btnFilter(), vc.btnText()})
            EXPECT_EQ(b->frame(), home);
        EXPECT_EQ(vc.lightConsoles().lightConsoleView()->alpha(), 1.0);
        EXPECT_FALSE(vc.lightConsoles().filterConsoleView()); // never chosen, never built
    }
}

TEST_P(PhoneModeTest, FoldingOntoASideButtonBuildsAndShowsItsConsole)
{
    auto screen = makeScreen(QString::fromLatin1(GetParam()));
    ViewController& vc = *screen.controller;
    const QRectF home = vc.btnLight()->frame();

    vc.btnLightClicked_Phone();
    EXPECT_FALSE(vc.lightConsoles().filterConsoleView()); // not built by expanding
    // Tapping a side button while the three are spread chooses it: they fold onto that button, its
    // console is built on first use, and the light console is hidden but kept.
    vc.btnPhotoClicked_Phone();
    ASSERT_TRUE(vc.lightConsoles().filterConsoleView());
    EXPECT_EQ(vc.lightConsoles().filterConsoleView()->alpha(), 1.0);
    EXPECT_EQ(vc.lightConsoles().lightConsoleView()->alpha(), 0.0);
    EXPECT_TRUE(vc.btnFilter()->isSelected());
    EXPECT_FALSE(vc.btnLight()->isSelected());
    EXPECT_EQ(vc.btnFilter()->alpha(), 1.0);
    EXPECT_EQ(vc.btnLight()->alpha(), 0.0);
    EXPECT_EQ(vc.btnText()->alpha(), 0.0);
    EXPECT_EQ(vc.btnFilter()->frame(), home);

    // Expanding around the filter button: light left, text right.
    vc.btnPhotoClicked_Phone();
    // The active button keeps the middle and the other two keep the order light, filter, text
    // around it. That is why filter stands on the left beside light but on the right beside text.
    EXPECT_EQ(vc.btnLight()->frame(), home.translated(-41.5, 0));
    EXPECT_EQ(vc.btnFilter()->frame(), home);
    EXPECT_EQ(vc.btnText()->frame(), home.translated(41.5, 0));

    // Folding onto text builds the text console, hides the others and opens
    // the console on its colour tab.
    kit::View* filterConsole = vc.lightConsoles().filterConsoleView();
    vc.btnTextClicked_Phone();
    EXPECT_TRUE(vc.btnText()->isSelected());
    EXPECT_EQ(vc.lightConsoles().filterConsoleView()->alpha(), 0.0);
    EXPECT_EQ(vc.lightConsoles().lightConsoleView()->alpha(), 0.0);
    ASSERT_TRUE(vc.textConsoleView());
    EXPECT_EQ(vc.textConsoleView()->alpha(), 1.0);
    // The console fills the gap between preview and bar: 90 points high on the shorter phone (410
    // - 320) and 150 on the taller one (470 - 320).
    EXPECT_EQ(vc.textConsoleView()->frame(), QRectF(0, 320, 320, vc.captureBar()->frame().top() - 320));
    EXPECT_TRUE(vc.textConsole().tab(textconsole::tags::kColorTab)->isSelected());

    // Expanding around text: light left, filter right.
    vc.btnTextClicked_Phone();
    EXPECT_EQ(vc.btnLight()->frame(), home.translated(-41.5, 0));
    EXPECT_EQ(vc.btnText()->frame(), home);
    EXPECT_EQ(vc.btnFilter()->frame(), home.translated(41.5, 0));

    // Back to the filter: the console built before is reused, not rebuilt.
    vc.btnPhotoClicked_Phone();
    // Compares the pointer taken before text was chosen, so a console thrown away and built again
    // would be noticed.
    EXPECT_EQ(vc.lightConsoles().filterConsoleView(), filterConsole);
    EXPECT_EQ(vc.lightConsoles().filterConsoleView()->alpha(), 1.0);
    EXPECT_EQ(vc.lightConsoles().lightConsoleView()->alpha(), 0.0);
}

TEST_P(PhoneModeTest, FoldedButtonsTakeTouchesOnlyOnTheActiveOne)
{
    auto screen = makeScreen(QString::fromLatin1(GetParam()));
    ViewController& vc = *screen.controller;
    // Folded, this one point is the centre of all three buttons, so the hit test has to pick the
    // active one by more than position.
    const QPointF centre = vc.btnLight()->frame().center();
    // btnText lies on top, but at alpha 0 it lets the touch through.
    EXPECT_EQ(vc.captureBar()->hitTest(centre), vc.btnLight());
    vc.btnLightClicked_Phone();
    // Spread out, the filter button has alpha 1 and a place of its own, so it takes the touch
    // there.
    EXPECT_EQ(vc.captureBar()->hitTest(vc.btnFilter()->frame().center()), vc.btnFilter());
}

INSTANTIATE_TEST_SUITE_P(Phones, PhoneModeTest, ::testing::Values("phone", "phone-tall"));

TEST(PhoneModeAnimationTest, FoldAndExpandAnimateWithTheirNamesForAQuarterSecond)
{
    // The clock is in place before the screen is built, so the animations run on test time and
    // stop between the calls to advance().
    kit::TestClock clock;
    kit::Animation::setFinishImmediatelyForTests(false);
    auto screen = makeScreen(QStringLiteral("phone"));
    ViewController& vc = *screen.controller;
    const QRectF home = vc.btnLight()->frame();

    vc.btnLightClicked_Phone();
    EXPECT_EQ(kit::Animation::runningAnimations(), QStringList{QStringLiteral("ExpandButtons")});
    // frame() gives the final value as soon as the animation starts, while presentation() gives
    // what is drawn at the moment; the two agree again only at the end.
    EXPECT_EQ(vc.btnFilter()->frame(), home.translated(-41.5, 0)); // the model moves at once
    EXPECT_EQ(vc.btnFilter()->presentation().alpha, 0.0);          // the picture follows
    // Half of the quarter second. A linear fade would stand at 0.5 here, so a value between 0 and
    // 0.5 shows the slow start.
    clock.advance(0.125);
    // Ease-in: slower than linear in the first half.
    EXPECT_GT(vc.btnFilter()->presentation().alpha, 0.0);
    EXPECT_LT(vc.btnFilter()->presentation().alpha, 0.5);
    // Brings the total to 0.255 s, just past the end at 0.25 s.
    clock.advance(0.13);
    EXPECT_TRUE(kit::Animation::runningAnimations().isEmpty());
    EXPECT_EQ(vc.btnFilter()->presentation().alpha, 1.0);

    vc.btnLightClicked_Phone();
    EXPECT_EQ(kit::Animation::runningAnimations(), QStringList{QStringLiteral("FoldButtons")});
    clock.advance(0.26);
    EXPECT_TRUE(kit::Animation::runningAnimations().isEmpty());
    EXPECT_EQ(vc.btnFilter()->presentation().alpha, 0.0);
}

// --- Tablet tabs --------------------------------------------------------------------------------

TEST_F(MainScreenTest, TabletTabsShowTheirConsolesAndMoveTheHighlight)
{
    auto screen = makeScreen(QStringLiteral("tablet"));
    ViewController& vc = *screen.controller;

    vc.btnPhotoClicked();
    ASSERT_TRUE(vc.lightConsoles().filterConsoleView());
    kit::View* filterConsole = vc.lightConsoles().filterConsoleView();
    EXPECT_EQ(vc.lightConsoles().filterConsoleView()->alpha(), 1.0);
    EXPECT_EQ(vc.lightConsoles().lightConsoleView()->alpha(), 0.0);
    EXPECT_TRUE(vc.btnFilter()->isSelected());
    EXPECT_FALSE(vc.btnLight()->isSelected());
    // The highlight moves by whole tab widths: 89 for filter, 178 for text and 267 for share.
    EXPECT_EQ(vc.activeBG()->transform(), QTransform::fromTranslate(89, 0));

    // The selected tab again: nothing changes.
    vc.btnPhotoClicked();
    // The same pointer as before: a tap on the selected tab neither rebuilds its console nor hides
    // it.
    EXPECT_EQ(vc.lightConsoles().filterConsoleView(), filterConsole);
    EXPECT_EQ(vc.lightConsoles().filterConsoleView()->alpha(), 1.0);
    EXPECT_EQ(vc.lightConsoles().lightConsoleView()->alpha(), 0.0);
    EXPECT_TRUE(vc.btnFilter()->isSelected());
    EXPECT_EQ(vc.activeBG()->transform(), QTransform::fromTranslate(89, 0));

    vc.btnTextClicked();
    EXPECT_TRUE(vc.btnText()->isSelected());
    EXPECT_FALSE(vc.btnFilter()->isSelected());
    EXPECT_EQ(vc.activeBG()->transform(), QTransform::fromTranslate(178, 0));
    EXPECT_EQ(vc.lightConsoles().filterConsoleView()->alpha(), 0.0);
    EXPECT_EQ(vc.lightConsoles().lightConsoleView()->alpha(), 0.0);

    ASSERT_TRUE(vc.textConsoleView());
    EXPECT_EQ(vc.textConsoleView()->alpha(), 1.0);
    // The console takes the column to the right of the preview, 356 wide, and ends at 718 where
    // the mode bar begins.
    EXPECT_EQ(vc.textConsoleView()->frame(), QRectF(668, 0, 356, 718));
    EXPECT_TRUE(vc.textConsole().tab(textconsole::tags::kColorTab)->isSelected());

    vc.btnShareClicked();
    EXPECT_TRUE(vc.btnShare()->isSelected());
    EXPECT_EQ(vc.activeBG()->transform(), QTransform::fromTranslate(267, 0));
    ASSERT_TRUE(vc.shareConsoleView());
    EXPECT_EQ(vc.shareConsoleView()->alpha(), 1.0);
    EXPECT_EQ(vc.textConsoleView()->alpha(), 0.0);
    EXPECT_FALSE(consoleText(vc.shareConsoleView()).isEmpty());

    vc.btnLightClicked();
    EXPECT_TRUE(vc.btnLight()->isSelected());
    EXPECT_FALSE(vc.btnShare()->isSelected());
    // Light is the first tab, so its offset is zero and the transform is back to the identity.
    EXPECT_TRUE(vc.activeBG()->transform().isIdentity());
    EXPECT_EQ(vc.lightConsoles().lightConsoleView()->alpha(), 1.0);
    EXPECT_EQ(vc.lightConsoles().filterConsoleView()->alpha(), 0.0);
    // The highlight keeps its frame: only its transform moves it.
    EXPECT_EQ(vc.activeBG()->frame(), QRectF(0, 0, 89, 50));
}

// Consoles and tabs follow different rules: the console change can be seen in the presentation
// values before any time has passed, while the highlight is still drawn at its old tab until the
// clock runs past 0.25 s.
TEST(TabletTabAnimationTest, ConsolesSwitchAtOnceWhileTheTabsAnimate)
{
    kit::TestClock clock;
    kit::Animation::setFinishImmediatelyForTests(false);
    auto screen = makeScreen(QStringLiteral("tablet"));
    ViewController& vc = *screen.controller;
    vc.btnPhotoClicked();
    EXPECT_EQ(kit::Animation::runningAnimations(), QStringList{QStringLiteral("ShowBottomButton")});
    EXPECT_EQ(vc.lightConsoles().lightConsoleView()->presentation().alpha, 0.0);
    EXPECT_EQ(vc.lightConsoles().filterConsoleView()->presentation().alpha, 1.0);
    EXPECT_TRUE(vc.activeBG()->presentation().transform.isIdentity());
    clock.advance(0.26);
    EXPECT_EQ(vc.activeBG()->presentation().transform, QTransform::fromTranslate(89, 0));
    EXPECT_TRUE(kit::Animation::runningAnimations().isEmpty());
}

// --- Rotation ------------------------------------------------------------------------------

TEST_F(MainScreenTest, RotationIsLandscapeOnTabletsAndUprightOnPhones)
{
    using O = InterfaceOrientation;
    // Both screens live at once and the phone is made last, so the tablet has to answer by the
    // device class it took at creation and not by the device set now.
    auto tablet = makeScreen(QStringLiteral("tablet"));
    auto phone = makeScreen(QStringLiteral("phone"));
    const O all[] = {O::Portrait, O::PortraitUpsideDown, O::LandscapeRight, O::LandscapeLeft};
    for (O o : all) {
        SCOPED_TRACE(int(o));
        EXPECT_EQ(tablet->shouldAutorotateToInterfaceOrientation(o), o == O::LandscapeLeft || o == O::LandscapeRight);
        EXPECT_EQ(phone->shouldAutorotateToInterfaceOrientation(o), o == O::Portrait);
    }
    // Pins the numeric values of the two landscape cases, which are easy to swap and would break
    // code that passes them as plain numbers.
    EXPECT_EQ(int(O::LandscapeRight), 3);
    EXPECT_EQ(int(O::LandscapeLeft), 4);

    // The camera starts in the screen's orientation and follows a turn.
    EXPECT_EQ(tablet.camera->outputOrientation(), gpu::Orientation::LandscapeRight);
    EXPECT_EQ(phone.camera->outputOrientation(), gpu::Orientation::Portrait);
    // Called directly, as the window would on a turn; 0.4 is the duration handed over. Both the
    // camera and the recorded orientation have to follow.
    tablet->willAnimateRotationToInterfaceOrientation(O::LandscapeLeft, 0.4);
    EXPECT_EQ(tablet.camera->outputOrientation(), gpu::Orientation::LandscapeLeft);
    EXPECT_EQ(tablet->interfaceOrientation(), O::LandscapeLeft);
}

TEST_F(MainScreenTest, RotationWithoutACameraOnlyRecordsTheOrientation)
{
    // Without a camera there is nothing to turn, so the call has to pass over it and still record
    // the new orientation.
    auto screen = makeScreen(QStringLiteral("tablet"), 1.0, /*withCamera=*/false);
    EXPECT_FALSE(screen->preview().stillCamera());
    screen->willAnimateRotationToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.4);
    EXPECT_EQ(screen->interfaceOrientation(), InterfaceOrientation::LandscapeLeft);
}

// --- Finished shares --------------------------------------------------------------------------

TEST_F(MainScreenTest, FinishedShareAsksForTheInterstitialTwoSecondsLaterOnTheTablet)
{
    kit::TestClock clock;
    auto screen = makeScreen(QStringLiteral("tablet"));
    kit::NotificationCenter::defaultCenter().post(QString::fromLatin1(sharing::kSendFinishedNotification));
    // Stops just short of the 2 s delay; the 0.02 s that follow take the total to 2.01. Finishing
    // animations at once does not shorten this delay.
    clock.advance(1.99);
    EXPECT_EQ(screen->interstitialRequests(), 0);
    clock.advance(0.02);
    EXPECT_EQ(screen->interstitialRequests(), 1);
    // On the tablet the main screen itself is the host, unlike the phone case below, where it is
    // the screen on top of the stack.
    EXPECT_EQ(screen->lastInterstitialHost(), screen.controller.get());

    // From any sender.
    int sender = 0;
    // Only the address of the local serves as the sender. The second request comes 2 s after this
    // post, so the count goes from 1 to 2.
    kit::NotificationCenter::defaultCenter().post(QString::fromLatin1(sharing::kSendFinishedNotification), &sender);
    clock.advance(2.01);
    EXPECT_EQ(screen->interstitialRequests(), 2);
}

TEST_F(MainScreenTest, FinishedShareOnAPhoneIsHostedByTheTopScreen)
{
    kit::TestClock clock;
    auto screen = makeScreen(QStringLiteral("phone"));
    // The main screen becomes the root of a stack, which is what lets it find another screen above
    // itself when the share finishes.
    auto navigation = std::make_shared<kit::NavigationController>(screen.controller);
    navigation->setNavigationBarHidden(true);
    navigation->view();
    auto shareScreen = std::make_shared<kit::ScreenController>();
    // Pushed without animation, so the share screen is already on top when the notification is
    // posted.
    navigation->push(shareScreen, false);
    ASSERT_EQ(navigation->topController(), shareScreen.get());

    kit::NotificationCenter::defaultCenter().post(QString::fromLatin1(sharing::kSendFinishedNotification));
    clock.advance(2.01);
    EXPECT_EQ(screen->interstitialRequests(), 1);
    EXPECT_EQ(screen->lastInterstitialHost(), shareScreen.get());
}

// Counts observers around the controller's lifetime, then lets the time of its delayed call go by
// to show that nothing is left waiting.
TEST_F(MainScreenTest, ADestroyedScreenNoLongerObservesFinishedShares)
{
    kit::TestClock clock;
    auto& center = kit::NotificationCenter::defaultCenter();
    center.post(QStringLiteral("Unrelated")); // drops registrations of screens already gone
    // Taken after the post above, because registrations of vanished screens are dropped when
    // something is posted; an earlier count could include them.
    const int before = center.observerCount();
    {
        apptest::useDevice(QStringLiteral("tablet"));
        ViewController controller;
        // The view has not been asked for yet, so this shows that the constructor does the
        // registering.
        EXPECT_EQ(center.observerCount(), before + 1);
        // Starts the 2 s delay that the controller will not live to see end.
        center.post(QString::fromLatin1(sharing::kSendFinishedNotification));
        // Destroyed before the 2 s are up: the delayed call is dropped with it.
    }
    // Posts to an observer that is gone, which must call nothing and also drops its registration,
    // so the count is back where it began.
    center.post(QString::fromLatin1(sharing::kSendFinishedNotification));
    EXPECT_EQ(center.observerCount(), before);
    clock.advance(2.5); // nothing left to call
    // Counts what the clock still holds: zero shows that no call was left behind, not merely that
    // none has come due.
    EXPECT_EQ(clock.pendingCount(), 0);
}
