// The main screen's text console as the screen wires it: built on the first
// switch to text mode and then only shown and hidden, following the caption
// the screen selects, and pushing the phones' font help onto the screen's own
// navigation stack.
#include "AppTestSupport.h"

#include "captions/CaptionManager.h"
#include "captions/CaptionView.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Slider.h"
#include "styling/FontBrowser.h"
#include "styling/FontHelpController.h"
#include "styling/FontTypeControl.h"
#include "styling/TextConsole.h"
#include "tests/styling/ScratchHome.h"

#include <gtest/gtest.h>

namespace tags = textconsole::tags;

TEST(TextConsoleWiring, BuiltOnceAndFollowingTheSelectedCaption)
{
    kit::Animation::setFinishImmediatelyForTests(true);
    auto screen = apptest::makeScreen(QStringLiteral("tablet"));
    ViewController& vc = *screen.controller;
    vc.btnTextClicked();
    kit::View* console = vc.textConsoleView();
    ASSERT_TRUE(console);
    EXPECT_EQ(console->superview(), vc.view());
    vc.btnLightClicked();
    EXPECT_EQ(console->alpha(), 0.0);
    vc.btnTextClicked();
    EXPECT_EQ(vc.textConsoleView(), console);
    EXPECT_EQ(console->alpha(), 1.0);

    vc.captions().addNewText(QStringLiteral("One"));
    CaptionView* one = vc.captions().activeItem();
    one->textView()->setAlpha(0.25);
    vc.captions().addNewText(QStringLiteral("Two"));
    vc.captions().setActiveItem(one);
    auto* slider = qobject_cast<kit::Slider*>(console->viewWithTag(tags::kOpacitySlider));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), 25.0f);
    kit::Animation::setFinishImmediatelyForTests(false);
}

TEST(TextConsoleWiring, ThePhonesFontHelpGoesOnTheScreensNavigationStack)
{
    kit::Animation::setFinishImmediatelyForTests(true);
    kit::TestClock clock;
    consoletest::ScratchHome home; // no user fonts
    apptest::useDevice(QStringLiteral("phone"));
    screenharness::MainScreen screen;
    screen.build(nullptr);
    ViewController& vc = *screen.controller;
    vc.btnTextClicked_Phone(); // expand the mode buttons
    vc.btnTextClicked_Phone(); // fold onto text
    ASSERT_TRUE(vc.textConsoleView());
    qobject_cast<kit::Button*>(vc.textConsoleView()->viewWithTag(43))->sendActions(kit::TouchUpInside);
    FontBrowser& browser = vc.textConsole().fontBrowser();
    browser.fontTypeControl()->selectedType3(); // My Fonts: none in the test's home
    ASSERT_TRUE(browser.fontHelpButton());
    browser.fontHelpButton()->sendActions(kit::TouchUpInside);
    clock.advance(1);
    EXPECT_TRUE(qobject_cast<FontHelpController*>(screen.navigation->topController()));
    screen.tearDown(3);
    kit::Animation::setFinishImmediatelyForTests(false);
}
