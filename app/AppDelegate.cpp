/*
 * Connects application events to the main screen and the sharing services. didFinishLaunching
 * configures the services first and only then builds the main screen, to which open later hands
 * files. Items made by launchItem reach open from the command line or from a later start; absolute
 * paths go to the main screen, and the rest pass through handleOpenURL to Facebook or WeChat. A
 * WeChat reply arrives in onChatResponse, which turns its code into a text and shows it after a
 * delay.
 */
#include "app/AppDelegate.h"

#include "app/ViewController.h"
#include "edit/Helper.h"
#include "edit/capture/CaptureFlow.h"
#include "platform/kit/Application.h"
#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/NotificationCenter.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/screens/ActivityIndicator.h"
#include "platform/kit/screens/NavigationController.h"
#include "platform/kit/screens/ScreenController.h"
#include "platform/settings/ServiceSettings.h"
#include "share/ShareCore.h"
#include "share/ShareViewController.h"
#include "platform/settings/SharingConfigurator.h"
#include "platform/sharing/Notifications.h"
#include "share/ADCenter.h"
#include "share/OrvelleConfigurator.h"
#include "share/RateManager.h"
#include "share/UpdateManager.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

namespace {

// shareResultText returns this text and showShareResult compares against it to recognise a
// success, so both must use the same untranslated string.
const char kShared[] = SUNVALE_TEXT("Shared!");

} // namespace

AppDelegate::AppDelegate()
{
    // With no application object, or one that is not a QGuiApplication, the cast gives null and
    // neither signal is connected.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationDidBecomeActive();
        });
        connect(app, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
    }
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::initEnvironment()
{
    services::SharingConfigurator::setShared(std::make_shared<OrvelleConfigurator>());
    RateManager::defaultManager().launchAdd();
    UpdateManager::defaultManager().fresh();
    // The sharers' store links and the share screen's banner come from the
    // same settings and the same ad centre as everything else.
    const services::ServiceSettings& settings = services::ServiceSettings::current();
    // The current defaults are copied, two fields replaced and the whole set again, so the other
    // share settings keep their values.
    ShareSettings share = ShareCore::defaultSettings();
    share.storeHost = settings.storeHost;
    share.appStoreId = settings.storeId;
    ShareCore::setDefaultSettings(share);
    ShareViewController::setBannerSource([] { return ADCenter::defaultCenter().adView(); });
    const QString weChatAppId = settings.weChatAppId;
    if (links::ChatService* chat = links::chatService(); chat && !weChatAppId.isEmpty()) {
        if (Helper::isWXAppInstalled())
            chat->registerApp(weChatAppId);
    }
    // The ads are asked for each time a photo enters edit mode; the centre
    // requests them only the first time.
    CaptureFlow::setFetchAdHook([](kit::ScreenController* host) { ADCenter::defaultCenter().fetchAD(host); });
}

bool AppDelegate::didFinishLaunching()
{
    // Runs before the application check, so the services are configured even when this returns
    // false.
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

bool AppDelegate::handleOpenURL(const QUrl& url)
{
    const QString scheme = url.scheme();
    // An empty identifier is an unconfigured service: its prefix would match
    // every scheme, so it routes nothing.
    const QString facebookAppId =
        services::SharingConfigurator::configurationValue(QStringLiteral("facebookAppID")).toString();
    // For an identifier of 123, the scheme fb123 matches, and so do longer ones such as fb123abc.
    // Without a session the answer is false.
    if (!facebookAppId.isEmpty() &&
        scheme.startsWith(QStringLiteral("fb") + facebookAppId, Qt::CaseInsensitive)) {
        links::FacebookSession* session = links::facebookSession();
        return session && session->handleOpenUrl(url);
    }
    const QString weChatAppId = services::ServiceSettings::current().weChatAppId;
    // QUrl gives the scheme in lower case, so an identifier with capitals matches only because
    // case is ignored here.
    if (!weChatAppId.isEmpty() && scheme.startsWith(weChatAppId, Qt::CaseInsensitive)) {
        links::ChatService* chat = links::chatService();
        return chat && chat->handleOpenUrl(url, this);
    }
    return true;
}

void AppDelegate::applicationDidBecomeActive()
{
    if (links::FacebookSession* session = links::facebookSession())
        session->handleDidBecomeActive();
}

void AppDelegate::applicationWillTerminate()
{
    if (links::FacebookSession* session = links::facebookSession())
        session->handleWillTerminate();
}

void AppDelegate::onChatResponse(const links::ChatResponse& response)
{
    if (response.kind != links::ChatResponse::Kind::SendMessage)
        return;
    // The text is worked out now and captured by value, so the delayed call does not depend on the
    // response still existing.
    const QString text = shareResultText(response.errorCode);
    kit::RunLoop::after(kResultDelay, [this, text] { showShareResult(text); }, this);
}

QString AppDelegate::shareResultText(int errorCode)
{
    switch (errorCode) {
    case 0:
        return QString::fromLatin1(kShared);
    case -2:
        return QStringLiteral(SUNVALE_TEXT("Canceled!"));
    default:
        return QStringLiteral(SUNVALE_TEXT("Failed!"));
    }
}

void AppDelegate::showShareResult(const QString& text)
{
    // Compared before translation: callers must pass the raw text from shareResultText, because a
    // translated one could miss the match and post no notification.
    const bool shared = text == QLatin1String(kShared);
    kit::ActivityIndicator* indicator = kit::ActivityIndicator::shared();
    if (shared)
        indicator->showSuccess(kit::localized(text));
    else
        indicator->showMessage(kit::localized(text));
    if (shared)
        kit::NotificationCenter::defaultCenter().post(QString::fromLatin1(sharing::kSendFinishedNotification));
}

QString AppDelegate::launchItem(const QString& argument)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (!QFileInfo::exists(argument) && scheme.match(argument).hasMatch()) {
        const QUrl url(argument);
        if (url.isLocalFile())
            return QFileInfo(url.toLocalFile()).absoluteFilePath();
        if (url.isValid())
            return url.toString(QUrl::FullyEncoded);
    }
    // Relative paths are resolved here, in the process that was started, because a running
    // instance may have another working directory. The leading slash is also what open tests for.
    return QFileInfo(argument).absoluteFilePath();
}

void AppDelegate::open(const QStringList& items)
{
    for (const QString& item : items) {
        if (item.startsWith(QLatin1Char('/'))) {
            if (m_viewController)
                m_viewController->openFile(item);
        } else {
            handleOpenURL(QUrl(item));
        }
    }
}

void AppDelegate::openHandedOver(const QStringList& items)
{
    open(items);
    // An empty list opens nothing but still brings the window forward.
    if (m_window) {
        m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
    }
}
