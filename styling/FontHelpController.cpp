/*
 * Builds the screen in code when its view loads: viewDidLoad sets the background, then setHelpView
 * stacks a fixed-width bar above the help view, and a tap on the bar's button ends in
 * btnBackClicked.
 */
#include "styling/FontHelpController.h"

#include "edit/Helper.h"
#include "edit/ScreenStyle.h"
#include "platform/kit/Localization.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/screens/NavigationController.h"

FontHelpController::FontHelpController() = default;

FontHelpController::~FontHelpController() = default;

void FontHelpController::viewDidLoad()
{
    kit::ScreenController::viewDidLoad();
    view()->setBackgroundColor(Qt::white);
    setHelpView();
}

// Adds new subviews on each call and removes none, so it should run once per loaded view.
void FontHelpController::setHelpView()
{
    kit::View* root = view();
    // The comparison is strict: a root 480 high gets the 40 bar, one 568 high the 50 bar.
    const bool tall = root->bounds().height() > 480;
    const qreal barHeight = tall ? 50 : 40;
    auto* bar = new kit::View(QRectF(0, 0, 320, barHeight));
    bar->setBackgroundColor(ui::grey(220 / 255.0));
    root->addSubview(bar);

    auto* title = new kit::Label(QRectF(60, 0, 200, barHeight));
    title->setText(kit::localized("Your Fonts"));
    QFont bold = ui::helvetica(18);
    bold.setBold(true);
    title->setFont(bold);
    title->setTextColor(ui::grey(93 / 255.0));
    title->setBackgroundColor(Qt::transparent);
    title->setTextAlignment(kit::TextAlignment::Center);
    bar->addSubview(title);

    // Square, as wide as the bar is high: at 50 it ends at x = 58, just short of the title at 60.
    auto* back = new kit::Button(QRectF(8, 0, barHeight, barHeight));
    back->setImage(ui::image("Back.png"), kit::StateNormal);
    back->setShowsTouchWhenHighlighted(true);
    // The handler captures this, so it must not fire after the controller is gone.
    back->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnBackClicked(); });
    bar->addSubview(back);

    // The help gets the height left under the bar: 568 - 50 = 518.
    const QRectF below(0, barHeight, bar->bounds().width(), root->bounds().height() - barHeight);
    kit::View* help = Helper::getCustomFontHelpView(below);
    help->setAutoresizingMask(kit::FlexibleHeight);
    root->addSubview(help);
}

void FontHelpController::btnBackClicked()
{
    // Without a navigation controller the tap does nothing.
    if (kit::NavigationController* navigation = navigationController())
        navigation->pop(true);
}
