#pragma once
// Starts the application: builds the window with the main screen, on phones
// inside a navigation stack whose bar is hidden (the share screen is pushed
// onto it later), on tablets as the window's root itself.
#include <memory>

namespace kit {
class NavigationController;
class Window;
} // namespace kit

class ViewController;

class AppDelegate
{
public:
    AppDelegate();
    ~AppDelegate();

    // Start-up configuration of the services around the editor.
    void initEnvironment();
    // Builds and shows the window; returns true.
    bool didFinishLaunching();

    kit::Window* window() const { return m_window; }
    const std::shared_ptr<ViewController>& viewController() const { return m_viewController; }
    // Phones only; null on tablets.
    const std::shared_ptr<kit::NavigationController>& navigation() const { return m_navigation; }

private:
    kit::Window* m_window = nullptr;
    std::shared_ptr<ViewController> m_viewController;
    std::shared_ptr<kit::NavigationController> m_navigation;
};
