// The application delegate: URL routing by scheme prefix, WeChat registration
// and results, a WeChat success counting like any other share, and a start-up
// that keeps the service identifiers out of the log.
#include "app/AppDelegate.h"
#include "app/ViewController.h"
#include "edit/ImageInfo.h"
#include "edit/capture/CaptureFlow.h"
#include "edit/PreviewChain.h"
#include "platform/kit/Application.h"
#include "platform/kit/Device.h"
#include "platform/kit/NotificationCenter.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/UserDefaults.h"
#include "platform/kit/screens/ActivityIndicator.h"
#include "platform/links/AppLinks.h"
#include "platform/settings/ServiceSettings.h"
#include "platform/settings/SharingConfigurator.h"
#include "platform/sharing/Notifications.h"
#include "share/OrvelleConfigurator.h"
#include "share/RateManager.h"
#include "share/UpdateManager.h"
#include "tests/app/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// The settings SetUp installs for every test. The Facebook and WeChat ids here are the ones
// spelled out in the tests' URLs, the Facebook one after "fb", so changing either means changing
// those URLs too. Each value is distinct, which lets the log test tell by a plain text search
// which one was printed.
services::ServiceSettings identifiers()
{
    services::ServiceSettings s;
    s.storeId = QStringLiteral("918273645");
    s.storeHost = QStringLiteral("store.example");
    s.facebookAppId = QStringLiteral("556677889900112");
    s.weChatAppId = QStringLiteral("wxf1e2d3c4b5a69788");
    s.shortenerLogin = QStringLiteral("shortenerlogin7731");
    s.shortenerKey = QStringLiteral("R_feedfacecafebeef0123456789abcdef");
    s.adBannerUnit = QStringLiteral("unit-banner-5544332211/9988776655");
    s.adInterstitialUnit = QStringLiteral("unit-splash-5544332211/1122334455");
    return s;
}

// Stands in for the Facebook session: it records what reaches it and replies with `answer`, which
// a test can flip to see whether the reply travels back through the delegate.
struct FakeFacebook : links::FacebookSession
{
    bool handleOpenUrl(const QUrl& url) override
    {
        urls << url;
        return answer;
    }
    void handleDidBecomeActive() override { ++activations; }
    void handleWillTerminate() override { ++terminations; }
    QList<QUrl> urls;
    bool answer = true;
    int activations = 0;
    int terminations = 0;
};

// Records registrations and URLs like the Facebook fake, and also the response delegate passed
// along, so a test can check that the application delegate names itself as the receiver of
// results.
struct FakeChat : links::ChatService
{
    bool registerApp(const QString& appId) override
    {
        registered << appId;
        return true;
    }
    bool handleOpenUrl(const QUrl& url, links::ChatResponseDelegate* delegate) override
    {
        urls << url;
        lastDelegate = delegate;
        return answer;
    }
    QStringList registered;
    QList<QUrl> urls;
    links::ChatResponseDelegate* lastDelegate = nullptr;
    bool answer = true;
};

class AppDelegateTest : public ::testing::Test
{
protected:
    // Everything set here is process-wide state. Preferences go to a file in the scratch
    // directory, and the two services are raw pointers to this fixture's members, so TearDown has
    // to take them out again.
    void SetUp() override
    {
        kit::UserDefaults::setStandardFile(m_dir.filePath(QStringLiteral("defaults.conf")));
        services::ServiceSettings::setCurrent(identifiers());
        services::SharingConfigurator::setShared(std::make_shared<OrvelleConfigurator>());
        links::setFacebookSession(&facebook);
        links::setChatService(&chat);
    }
    // Runs before the fixture's members are destroyed, so no global pointer is left to a fake that
    // is gone when the next test builds its own fixture.
    void TearDown() override
    {
        CaptureFlow::setFetchAdHook({}); // set by the start-up
        links::setFacebookSession(nullptr);
        links::setChatService(nullptr);
        services::SharingConfigurator::setShared(nullptr);
        services::ServiceSettings::setCurrent(services::ServiceSettings());
        kit::UserDefaults::setStandardFile(QString());
    }

    // The URL handler query answers from scratch XDG directories; with
    // `weChat` they name a handler for WeChat's scheme.
    void desktopWithWeChat(bool weChat)
    {
        const QString config = m_dir.filePath(QStringLiteral("xdg-config"));
        const QString data = m_dir.filePath(QStringLiteral("xdg-data"));
        QDir().mkpath(config);
        QDir().mkpath(data + QStringLiteral("/applications"));
        // Opening for writing truncates, so a second call starts afresh, and without WeChat the
        // list stays empty. The files are flushed when their QFile objects go out of scope, before
        // the caller makes its query.
        QFile list(config + QStringLiteral("/mimeapps.list"));
        // A failed assertion returns from this helper only, here before the environment has been
        // changed, so restoreEnv then finds nothing to undo.
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        if (weChat) {
            list.write("[Default Applications]\nx-scheme-handler/weixin=weixin-test.desktop\n");
            QFile entry(data + QStringLiteral("/applications/weixin-test.desktop"));
            ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
            entry.write("[Desktop Entry]\nType=Application\nName=W\nExec=true %u\nMimeType=x-scheme-handler/weixin;\n");
        }
        // All four variables are saved and then pointed at the scratch directories. Overriding
        // only the per-user pair would let a handler installed system-wide on the test machine
        // answer the query.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
            m_savedEnv.emplace_back(name, qgetenv(name));
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_CONFIG_DIRS", config.toUtf8());
        qputenv("XDG_DATA_HOME", data.toUtf8());
        qputenv("XDG_DATA_DIRS", data.toUtf8());
    }
    // Has to run between two calls of desktopWithWeChat. Otherwise the second call would save the
    // scratch paths as if they were the original values, and those later entries would win here.
    void restoreEnv()
    {
        for (const auto& [name, value] : m_savedEnv) {
            // qgetenv gives a null array for a variable that did not exist, as opposed to one that
            // was set but empty, so the former is unset again instead of being left behind as an
            // empty value.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        m_savedEnv.clear();
    }

    QTemporaryDir m_dir;
    FakeFacebook facebook;
    FakeChat chat;
    std::vector<std::pair<const char*, QByteArray>> m_savedEnv;
};

TEST_F(AppDelegateTest, UrlsRouteByTheirSchemesPrefix)
{
    AppDelegate delegate;
    struct Case {
        const char* url;
        int facebookCalls;
        int chatCalls;
    };
    // Each row expects one service to be called once, or neither. "fb12345" has the right letters
    // but another id, and "weixin" is WeChat's own scheme, not this app's return scheme, so both
    // go nowhere.
    const Case cases[] = {
        {"fb556677889900112://authorize#access_token=t", 1, 0},
        {"fb556677889900112suffix://authorize", 1, 0}, // a prefix test
        {"wxf1e2d3c4b5a69788://platformId=wechat", 0, 1},
        {"WXF1E2D3C4B5A69788://oauth", 0, 1},          // schemes ignore case
        {"fb12345://authorize", 0, 0},
        {"https://example.org/", 0, 0},
        {"weixin://app", 0, 0},
    };
    for (const Case& c : cases) {
        // Cleared per row so the sizes below count the calls for this URL alone.
        facebook.urls.clear();
        chat.urls.clear();
        // True for the unclaimed URLs as well: a URL that matches no service still counts as
        // handled. Only a service's own refusal, tested below, makes the answer false.
        EXPECT_TRUE(delegate.handleOpenURL(QUrl(QString::fromLatin1(c.url)))) << c.url;
        EXPECT_EQ(facebook.urls.size(), c.facebookCalls) << c.url;
        EXPECT_EQ(chat.urls.size(), c.chatCalls) << c.url;
    }
    EXPECT_EQ(chat.lastDelegate, &delegate);

    // The handlers' answers come back.
    facebook.answer = false;
    chat.answer = false;
    EXPECT_FALSE(delegate.handleOpenURL(QUrl(QStringLiteral("fb556677889900112://x"))));
    EXPECT_FALSE(delegate.handleOpenURL(QUrl(QStringLiteral("wxf1e2d3c4b5a69788://x"))));
}

TEST_F(AppDelegateTest, UnconfiguredIdentifiersRouteNothing)
{
    services::ServiceSettings::setCurrent(services::ServiceSettings());
    AppDelegate delegate;
    for (const char* url : {"fb://authorize", "fb556677889900112://authorize", "wx://x", "anything://x"}) {
        EXPECT_TRUE(delegate.handleOpenURL(QUrl(QString::fromLatin1(url)))) << url;
    }
    EXPECT_TRUE(facebook.urls.isEmpty());
    EXPECT_TRUE(chat.urls.isEmpty());
}

TEST_F(AppDelegateTest, RegistersWithWeChatOnlyWhenItIsInstalled)
{
    AppDelegate delegate;
    desktopWithWeChat(false);
    delegate.initEnvironment();
    EXPECT_TRUE(chat.registered.isEmpty());
    // Its return URLs are still handed to the SDK.
    delegate.handleOpenURL(QUrl(QStringLiteral("wxf1e2d3c4b5a69788://x")));
    EXPECT_EQ(chat.urls.size(), 1);
    // Puts the real environment back before the next call saves it again.
    restoreEnv();

    desktopWithWeChat(true);
    // The same delegate is asked a second time, so this passes only if the installed check is made
    // afresh on each call and not remembered from the first.
    delegate.initEnvironment();
    restoreEnv();
    // Comparing the whole list also shows that exactly one registration was made across both
    // calls.
    EXPECT_EQ(chat.registered, QStringList{identifiers().weChatAppId});
}

TEST_F(AppDelegateTest, ActivationAndTerminationReachTheFacebookSession)
{
    AppDelegate delegate;
    delegate.applicationDidBecomeActive();
    delegate.applicationWillTerminate();
    EXPECT_EQ(facebook.activations, 1);
    EXPECT_EQ(facebook.terminations, 1);
}

TEST_F(AppDelegateTest, WeChatResultsShowTheirTextAndOnlySuccessCountsAsAShare)
{
    apptest::useDevice(QStringLiteral("phone"));
    kit::Window window(kit::Device::current());
    kit::TestClock clock;
    AppDelegate delegate;
    int finished = 0;
    // The address of `finished` serves as the observer's identity. The callback captures that
    // local by reference, so the observer is removed by the same address before the test returns.
    kit::NotificationCenter::defaultCenter().addObserver(
        &finished, QString::fromLatin1(sharing::kSendFinishedNotification), nullptr,
        [&finished](const kit::Notification& n) {
            EXPECT_EQ(n.sender, nullptr);
            ++finished;
        });
    struct Case {
        links::ChatResponse::Kind kind;
        int code;
        const char* text; // nullptr: nothing shown
        int posts;
    };
    using Kind = links::ChatResponse::Kind;
    // Code 0 is success, -2 is a cancel and the other negative codes shown count as failures. The
    // last row has code 0 but another kind of response, so the kind must be checked before the
    // code.
    const Case cases[] = {
        {Kind::SendMessage, 0, "Shared!", 1},   {Kind::SendMessage, -2, "Canceled!", 0},
        {Kind::SendMessage, -1, "Failed!", 0},  {Kind::SendMessage, -4, "Failed!", 0},
        {Kind::Other, 0, nullptr, 0},
    };
    kit::ActivityIndicator* indicator = kit::ActivityIndicator::shared();
    for (const Case& c : cases) {
        finished = 0;
        indicator->hide();
        delegate.onChatResponse({c.kind, c.code});
        // Stops 0.01 short of the delay, where nothing may show yet; the next step of 0.02 lands
        // 0.01 past it.
        clock.advance(AppDelegate::kResultDelay - 0.01);
        EXPECT_FALSE(indicator->isShowing()) << c.code;
        clock.advance(0.02);
        if (c.text) {
            EXPECT_TRUE(indicator->isShowing()) << c.text;
            EXPECT_EQ(indicator->text(), QString::fromLatin1(c.text));
        } else {
            EXPECT_FALSE(indicator->isShowing());
        }
        EXPECT_EQ(finished, c.posts) << c.code;
        // Moves the clock well on so that work still delayed from this row does not run during the
        // next one.
        clock.advance(5.0);
    }
    kit::NotificationCenter::defaultCenter().removeObserver(&finished);
}

TEST_F(AppDelegateTest, AWeChatSuccessCountsForRatingAndAsksForTheInterstitial)
{
    kit::TestClock clock;
    auto screen = apptest::makeScreen(QStringLiteral("tablet"));
    kit::Window window(kit::Device::current());
    AppDelegate delegate;
    RateManager& rating = RateManager::defaultManager();
    // The rating manager is shared by the whole process, so the test compares with the count it
    // finds instead of expecting zero.
    const int shares = rating.shareCount();
    delegate.onChatResponse({links::ChatResponse::Kind::SendMessage, 0});
    clock.advance(AppDelegate::kResultDelay + 0.01);
    EXPECT_EQ(rating.shareCount(), shares + 1);
    // The clock stood 0.01 past the result, so this makes 1.99, with no request yet. The 0.02
    // below brings it to 2.01, which pins the interstitial request to about two seconds after the
    // result.
    clock.advance(1.98);
    EXPECT_EQ(screen->interstitialRequests(), 0);
    clock.advance(0.02);
    EXPECT_EQ(screen->interstitialRequests(), 1);
    // A cancelled share counts for neither.
    delegate.onChatResponse({links::ChatResponse::Kind::SendMessage, -2});
    clock.advance(5.0);
    EXPECT_EQ(rating.shareCount(), shares + 1);
    EXPECT_EQ(screen->interstitialRequests(), 1);
}

TEST_F(AppDelegateTest, WhatALaterStartHandsOverOpensInTheRunningApp)
{
    // A factory that yields no camera lets the app start on a machine without one.
    PreviewChain::setCameraFactory([] { return std::shared_ptr<gpu::CameraSource>(); });
    const QString photo = m_dir.filePath(QStringLiteral("handed.png"));
    ASSERT_TRUE(apptest::solid(100, 100, Qt::darkCyan).save(photo));
    {
        AppDelegate delegate;
        kit::Application application({QStringLiteral("sunvale"), QStringLiteral("--device"), QStringLiteral("tablet")});
        ASSERT_TRUE(delegate.didFinishLaunching());
        apptest::settle();
        // Makes sure the start itself did not enter edit mode, so the change below can only come
        // from the handed-over photo.
        ASSERT_FALSE(delegate.viewController()->isEditMode());
        // One list mixes a file and a URL: the photo is to open in the editor while the URL goes
        // through the same routing as handleOpenURL.
        delegate.openHandedOver({photo, QStringLiteral("fb556677889900112://authorize")});
        // Polls for at least two seconds in total (200 rounds of 10 ms) and stops as soon as the
        // photo is open.
        for (int i = 0; i < 200 && !delegate.viewController()->isEditMode(); ++i) {
            QThread::msleep(10); // the import starts on the run loop's real clock
            apptest::settle();
        }
        EXPECT_TRUE(delegate.viewController()->isEditMode()) << "the handed-over photo was not opened";
        EXPECT_EQ(facebook.urls.size(), 1);
        EXPECT_EQ(delegate.navigation(), nullptr); // tablets have no navigation stack
    }
    PreviewChain::setCameraFactory({});
    QFile::remove(ImageInfo::cacheFilePath());
}

TEST_F(AppDelegateTest, LaunchArgumentsBecomeAbsolutePathsOrUrls)
{
    const QString existing = m_dir.filePath(QStringLiteral("fb1:odd name.jpg"));
    QFile(existing).open(QIODevice::WriteOnly);
    const QString here = QDir::currentPath();
    struct Case {
        QString argument;
        QString item;
    };
    // Relative paths are joined to the current directory and cleaned, so from /a/b the argument
    // ../x/recipe.json becomes /a/x/recipe.json. A file URL turns into a decoded local path, while
    // the app's own schemes pass through unchanged, query and fragment included.
    const Case cases[] = {
        {QStringLiteral("beach.jpg"), here + QStringLiteral("/beach.jpg")},
        {QStringLiteral("../x/recipe.json"), QDir::cleanPath(here + QStringLiteral("/../x/recipe.json"))},
        {QStringLiteral("/photos/a.png"), QStringLiteral("/photos/a.png")},
        {QStringLiteral("file:///photos/b%20c.jpg"), QStringLiteral("/photos/b c.jpg")},
        {QStringLiteral("fb556677889900112://authorize#t=1"), QStringLiteral("fb556677889900112://authorize#t=1")},
        {QStringLiteral("wxf1e2d3c4b5a69788://pay/?ret=0"), QStringLiteral("wxf1e2d3c4b5a69788://pay/?ret=0")},
        {existing, existing}, // a file whose name looks like a URL
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppDelegate::launchItem(c.argument), c.item) << c.argument.toStdString();
}

// Everything written to the log or to stderr while the app starts.
class StartupOutput
{
public:
    StartupOutput()
    {
        // The message list is static because Qt's handler is a plain function with no object
        // attached. Only one capture can therefore run at a time, and each begins by emptying the
        // list.
        s_messages.clear();
        m_previous = qInstallMessageHandler(&StartupOutput::handler);
        // Flushed first so that text buffered before the capture goes to the real stderr and not
        // into the file.
        std::fflush(stderr);
        m_savedStderr = ::dup(STDERR_FILENO);
        // Redirecting the descriptor, not just the stream, also catches libraries that write to
        // stderr directly. The temporary file disappears when it is closed.
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    // Restores stderr and the message handler even when a failed assertion leaves the test early.
    ~StartupOutput() { stop(); }
    // Ends the capture and returns the text. The first call does the work and clears m_file; later
    // calls, including the destructor's, just return the stored text.
    QString stop()
    {
        if (m_file) {
            // Pushes buffered text into the file while the descriptor still points there; after
            // the next step it would go to the real stderr and be missed.
            std::fflush(stderr);
            ::dup2(m_savedStderr, STDERR_FILENO);
            ::close(m_savedStderr);
            // The redirected descriptor shares its file position with m_file, so after the writes
            // it stands at the end and reading would find nothing.
            std::rewind(m_file);
            QByteArray err;
            char chunk[4096];
            for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, m_file)) > 0;)
                err.append(chunk, qsizetype(n));
            std::fclose(m_file);
            m_file = nullptr;
            qInstallMessageHandler(m_previous);
            m_text = s_messages.join(QLatin1Char('\n')) + QLatin1Char('\n') + QString::fromUtf8(err);
        }
        return m_text;
    }

private:
    // Collects the message without passing it on, so Qt's messages reach the result through this
    // list and not through the stderr file.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) { s_messages << message; }
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
    int m_savedStderr = -1;
    FILE* m_file = nullptr;
    QString m_text;
};

TEST_F(AppDelegateTest, StartUpKeepsEveryIdentifierOutOfTheLog)
{
    // The lookup goes to a port nobody listens on, so the check fails (and
    // could be tempted to say so, with its address).
    services::ServiceSettings settings = identifiers();
    {
        // Port 0 asks the system for a free port. The number is read while the probe is still
        // listening, and leaving the block closes it again.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        settings.lookupHost = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    }
    services::ServiceSettings::setCurrent(settings);
    // WeChat must appear installed, or the registration would be skipped and its logging never
    // exercised.
    desktopWithWeChat(true);
    PreviewChain::setCameraFactory([] { return std::shared_ptr<gpu::CameraSource>(); });

    QString output;
    {
        // Declared outside the application's block so that what is logged while the delegate and
        // the application are torn down is captured too.
        StartupOutput capture;
        qWarning("start-up log capture is on"); // shows the capture works
        {
            AppDelegate delegate;
            kit::Application application(
                {QStringLiteral("sunvale"), QStringLiteral("--device"), QStringLiteral("phone")});
            ASSERT_TRUE(application.isValid());
            ASSERT_TRUE(delegate.didFinishLaunching());
            EXPECT_NE(delegate.navigation(), nullptr);
            apptest::settle();
            // The check has to finish inside the capture; otherwise a message about its failure
            // could come too late to be seen.
            EXPECT_TRUE(UpdateManager::defaultManager().waitForCheck(8000));
            // These URLs carry the ids in their schemes, so the routing gets its chance to log
            // them as well.
            delegate.handleOpenURL(QUrl(QStringLiteral("fb556677889900112://authorize")));
            delegate.handleOpenURL(QUrl(QStringLiteral("wxf1e2d3c4b5a69788://x")));
            apptest::settle();
        }
        output = capture.stop();
    }
    restoreEnv();
    PreviewChain::setCameraFactory({});
    EXPECT_EQ(chat.registered.size(), 1) << "the registration is part of this start-up";
    EXPECT_TRUE(output.contains(QStringLiteral("start-up log capture is on")));
    // Going through the settings' own list of keys takes in identifiers added later. Each needs a
    // value in this test, because every text contains the empty string and an unset key would be
    // reported as leaked.
    for (const QString& key : services::ServiceSettings::keys()) {
        const QString value = settings.value(key);
        if (key.endsWith(QLatin1String("Host")))
            continue; // host names are not secrets
        EXPECT_FALSE(output.contains(value)) << key.toStdString() << " reached the log";
    }
}

} // namespace
