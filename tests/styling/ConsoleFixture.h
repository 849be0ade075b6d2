#pragma once
// A text console on an emulated device, on a screen of its own: a window whose
// root holds the screen's view with a 320- or 668-point preview for the
// captions, the caption manager and the console, not yet built. Animations end
// at once and delayed calls run on a test clock.
#include "captions/CaptionManager.h"
#include "captions/CaptionView.h"
#include "captions/FxLable.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Application.h"
#include "platform/kit/Device.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/screens/NavigationController.h"
#include "styling/FontBrowser.h"
#include "styling/TextConsole.h"
#include "tests/styling/ScratchHome.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>

namespace consoletest {

namespace tags = textconsole::tags;

inline void useDevice(const QString& name, double systemVersion = 7.0)
{
    kit::DeviceProfile profile = *kit::Device::named(name);
    profile.scale = 1.0;
    profile.systemVersion = systemVersion;
    kit::Device::setCurrent(profile);
}

struct Screen {
    explicit Screen(const QString& device, double systemVersion = 7.0)
    {
        documents = home.documents();
        useDevice(device, systemVersion);
        kit::Animation::setFinishImmediatelyForTests(true);
        window = std::make_unique<kit::Window>(kit::Device::current());
        const QSizeF size = kit::Device::screenSize();
        // Tablets run in landscape.
        const QSizeF screen = kit::Device::isTablet() ? QSizeF(size.height(), size.width()) : size;
        root = std::make_shared<kit::ScreenController>();
        navigation = std::make_shared<kit::NavigationController>(root);
        navigation->setNavigationBarHidden(true);
        window->setRootController(navigation.get(), navigation->view());
        host = root->view();
        host->setFrame(QRectF(QPointF(0, 0), screen));
        const qreal side = kit::Device::isTablet() ? 668 : 320;
        preview = new kit::View(QRectF(0, 0, side, side));
        host->addSubview(preview);
        captions = std::make_unique<CaptionManager>();
        captions->setViews(host, preview);
        console = std::make_unique<TextConsole>(*captions, kit::Device::uiType(), systemVersion >= 7.0,
                                                [this] { return navigation.get(); });
        console->setMainView(host);
    }
    ~Screen()
    {
        console.reset();
        captions.reset();
        kit::Animation::setFinishImmediatelyForTests(false);
    }

    TextConsole& operator*() const { return *console; }
    TextConsole* operator->() const { return console.get(); }
    FontBrowser& browser() const { return console->fontBrowser(); }

    kit::View* view(int tag) const { return console->viewWithTag(tag); }
    kit::Button* button(int tag) const { return qobject_cast<kit::Button*>(view(tag)); }
    // Taps the console's control with `tag` (its touch-up-inside actions).
    void tap(int tag) const
    {
        kit::Button* b = button(tag);
        ASSERT_TRUE(b) << "no button " << tag;
        b->sendActions(kit::TouchUpInside);
    }

    // A new caption of `text`, selected, as the text panel makes it.
    CaptionView* addCaption(const QString& text = QStringLiteral("Hello")) const
    {
        captions->addNewText(text);
        return captions->getCurrentCaptionView();
    }

    ScratchHome home;
    QString documents; // where user fonts go
    kit::TestClock clock; // before the views, so that it outlives their delayed calls
    std::unique_ptr<kit::Window> window;
    std::shared_ptr<kit::ScreenController> root;
    std::shared_ptr<kit::NavigationController> navigation;
    kit::View* host = nullptr;
    kit::View* preview = nullptr;
    std::unique_ptr<CaptionManager> captions;
    std::unique_ptr<TextConsole> console;
};

} // namespace consoletest
