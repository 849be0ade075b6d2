#pragma once
// Starts the application: installs the sharing configuration, counts the
// launch for the rating prompt, starts the update check, registers with
// WeChat, and builds the window with the main screen, on phones inside a
// navigation stack whose bar is hidden (the share screen is pushed onto it
// later), on tablets as the window's root itself.
//
// Later it routes the URLs on which Facebook and WeChat return, forwards
// activation and termination to the Facebook session, turns WeChat's answer to
// a share into a result text (and a success into the send-finished
// notification), and opens what a later start of the app hands over.
#include "platform/links/AppLinks.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace kit {
class NavigationController;
class Window;
} // namespace kit

class ViewController;

class AppDelegate : public QObject, public links::ChatResponseDelegate
{
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    // Start-up configuration of the services around the editor.
    void initEnvironment();
    // Builds and shows the window; returns true (false without an application).
    bool didFinishLaunching();

    // Routes a URL: "fb<Facebook app id>…" schemes to the Facebook session,
    // "<WeChat app id>…" schemes to the WeChat SDK, their answers returned;
    // any other URL is left alone and answered true.
    bool handleOpenURL(const QUrl& url);
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    // WeChat's answer: a send-message response shows its result text
    // kResultDelay later; anything else is ignored.
    void onChatResponse(const links::ChatResponse& response) override;
    // "Shared!" for 0, "Canceled!" for -2, "Failed!" for any other code.
    static QString shareResultText(int errorCode);
    // Shows the localised text as a short message; "Shared!" also posts the
    // send-finished notification, as after any other successful share.
    void showShareResult(const QString& text);

    // What a command-line argument asks to open, as an item for open(): the
    // absolute path of a file, or a URL (an argument that is not an existing
    // file and begins with a scheme; "file:" URLs give their path).
    static QString launchItem(const QString& argument);
    // Absolute paths open as photos or recipes, anything else routes as a URL.
    void open(const QStringList& items);
    // What a later start handed over: opened, and the window comes to the front.
    void openHandedOver(const QStringList& items);

    kit::Window* window() const { return m_window; }
    const std::shared_ptr<ViewController>& viewController() const { return m_viewController; }
    // Phones only; null on tablets.
    const std::shared_ptr<kit::NavigationController>& navigation() const { return m_navigation; }

    static constexpr double kResultDelay = 0.8;

private:
    kit::Window* m_window = nullptr;
    std::shared_ptr<ViewController> m_viewController;
    std::shared_ptr<kit::NavigationController> m_navigation;
};
