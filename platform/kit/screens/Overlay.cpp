/*
 * The first step that yields a window answers: near's host, the application object, then a scan of
 * Qt's top-level widgets, with near's own rootView() as the last resort.
 */
#include "platform/kit/screens/Overlay.h"

#include "platform/kit/Application.h"
#include "platform/kit/View.h"
#include "platform/kit/WindowHost.h"

#include <QApplication>

namespace kit {

View* overlayHost(View* near)
{
    if (near) {
        if (WindowHost* host = near->host())
            return host->rootView();
    }
    if (Application* app = Application::instance())
        return app->keyWindow()->rootView();
    // Without an application object (tests, tools): the newest window.
    WindowHost* found = nullptr;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets) {
        auto* host = qobject_cast<WindowHost*>(w);
        if (!host)
            continue;
        if (host->isActiveWindow())
            return host->rootView();
        // A later window replaces the candidate unless it is hidden and the candidate visible:
        // visible A then hidden B keeps A.
        if (!found || host->isVisible() || !found->isVisible())
            found = host;
    }
    if (found)
        return found->rootView();
    return near ? near->rootView() : nullptr;
}

} // namespace kit
