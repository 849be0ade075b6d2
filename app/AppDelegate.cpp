#include "app/AppDelegate.h"

#include "app/ViewController.h"
#include "platform/kit/Application.h"
#include "platform/kit/Device.h"
#include "platform/kit/screens/NavigationController.h"
#include "platform/kit/screens/ScreenController.h"

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

void AppDelegate::initEnvironment()
{
    // The sharing configuration, the launch count of the rating prompt, the
    // update check and the WeChat registration join here with the sharing code.
}

bool AppDelegate::didFinishLaunching()
{
    initEnvironment();
    kit::Application* application = kit::Application::instance();
    if (!application)
        return false;
    // The window has no status bar; it has the screen's bounds.
    m_window = application->window();
    m_viewController = std::make_shared<ViewController>();
    if (kit::Device::isTablet()) {
        kit::showAsRoot(m_window, m_viewController);
    } else {
        m_navigation = std::make_shared<kit::NavigationController>(m_viewController);
        m_navigation->setNavigationBarHidden(true);
        kit::showAsRoot(m_window, m_navigation);
    }
    application->show();
    return true;
}
