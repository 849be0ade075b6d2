/*
 * Lets share tests run without real accounts, other apps or waiting. SetUp() puts recording fakes
 * into process-wide hooks and builds a window, and TearDown() clears those hooks again. A test
 * sets the switches on the fakes, triggers a share, calls finishShare() to move the test clock and
 * drain the thread pool, and then reads what the fakes recorded. Several hooks capture the fixture
 * itself, so they must not stay installed after it is gone.
 */
#pragma once
// Fakes for the share hub's surroundings: social accounts, sharers that record
// what they get, a picture delegate, the WeChat handler and the promoted apps'
// presence; a window for alerts and the indicator, and the test clock.
#include "platform/kit/Animation.h"
#include "platform/kit/Application.h"
#include "platform/kit/Device.h"
#include "platform/kit/NotificationCenter.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"
#include "platform/kit/screens/ActivityIndicator.h"
#include "platform/kit/screens/AlertView.h"
#include "platform/kit/screens/ScreenController.h"
#include "platform/sharing/Notifications.h"
#include "platform/sharing/Sharers.h"
#include "platform/social/SocialAccounts.h"
#include "platform/wechat/WXApi.h"
#include "share/Promotion.h"
#include "share/ShareCore.h"
#include "share/ShareDelegate.h"
#include "share/ShareViewController.h"
#include "tests/common/MainScreenHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace sharetest {

class FakeAccounts : public social::Accounts
{
public:
    bool isAvailable(social::Service s) const override
    {
        // Counts the questions, so a test can prove that accounts were not consulted at all. The
        // method is const, hence the mutable counter.
        ++asked;
        return available.contains(int(s));
    }
    bool post(social::Service s, const QImage& image, const QString& text) override
    {
        // Recorded before the answer is worked out, so an attempt on an unavailable service shows
        // up too. Only the size of the picture is kept.
        posts.append({s, text, image.size()});
        return available.contains(int(s));
    }
    QSet<int> available;
    mutable int asked = 0;
    struct Post {
        social::Service service;
        QString text;
        QSize size;
    };
    QList<Post> posts;
};

class RecordingSharers : public sharing::Sharers
{
public:
    bool canShare(sharing::SharerKind kind) const override
    {
        // Instagram is the one target with a switch; the others report that they can share.
        return kind != sharing::SharerKind::Instagram || instagram;
    }
    void share(sharing::SharerKind kind, const sharing::ShareItem& item) override { shares.append({kind, item}); }
    bool instagram = false;
    struct Share {
        sharing::SharerKind kind;
        sharing::ShareItem item;
    };
    QList<Share> shares;
};

// Hands out a fixed picture, composed on the pool when `async`.
class FakeDelegate : public ShareDelegate
{
public:
    ShareImageResult getShareImage() const override
    {
        // Both ways of getting the picture raise this counter, so it gives the number of
        // compositions whichever way was taken.
        ++composed;
        return result();
    }
    std::function<ShareImageResult()> prepareShareImage() const override
    {
        // An empty function means there is no work for the pool, and the picture has to come from
        // getShareImage() instead.
        if (!async)
            return {};
        ++composed;
        // The result is captured by value, so the job running on the pool does not touch this
        // object, even if a test changes the picture meanwhile.
        return [r = result()] { return r; };
    }
    bool writeRecipe(const QString& path, QString*) const override
    {
        // Only the path is noted; no file is written.
        recipes.append(path);
        return true;
    }
    QByteArray shareExif() const override { return QByteArrayLiteral("exif"); }

    ShareImageResult result() const
    {
        ShareImageResult r;
        r.image = picture;
        r.error = error;
        return r;
    }
    QImage picture;
    QString error;
    bool async = true;
    mutable int composed = 0;
    mutable QStringList recipes;
};

class ShareFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit::Animation::setFinishImmediatelyForTests(true);
        // Saved before useDevice() replaces it, so that TearDown() can restore it.
        savedDevice = kit::Device::current();
        screenharness::useDevice(QStringLiteral("phone"));
        accounts = std::make_shared<FakeAccounts>();
        social::Accounts::setCurrent(accounts);
        sharers = std::make_shared<RecordingSharers>();
        sharing::Sharers::setShared(sharers);
        wechat::WXApi::registerApp(QStringLiteral("wx0123456789abcdef"));
        // The lambdas read the flag at each call, so a test may still change weChatInstalled after
        // SetUp().
        wechat::WXApi::setUrlHandling([this](const QUrl&) { return weChatInstalled; },
                                      [this](const QUrl& url) {
                                          weChatOpened.append(url);
                                          return true;
                                      });
        setPromotionInstalledCheck([this](const QUrl& url) { return installed.contains(url.scheme()); });
        kit::NotificationCenter::defaultCenter().addObserver(
            this, QString::fromLatin1(sharing::kSendFinishedNotification), nullptr,
            [this](const kit::Notification&) { ++sendFinished; });
        // The picture is deliberately not square: scaled to fit 90 pixels it would be 90 x 60,
        // which shows up a thumbnail that is not brought to a square.
        delegate.picture = QImage(300, 200, QImage::Format_RGB32);
        delegate.picture.fill(QColor(40, 120, 200));
        makeWindow();
    }

    void TearDown() override
    {
        // Alerts are closed while their window still exists. Jobs on the pool are then finished
        // and their queued answers delivered before the hooks and the window those answers may use
        // are removed.
        closeAlerts();
        kit::ActivityIndicator::shared()->hide();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        kit::NotificationCenter::defaultCenter().removeObserver(this);
        setPromotionInstalledCheck({});
        wechat::WXApi::setUrlHandling({}, {});
        sharing::Sharers::setShared(nullptr);
        social::Accounts::setCurrent(nullptr);
        ShareViewController::setBannerSource({});
        window.reset();
        host.reset();
        // Restored after the window is gone, since the window was built for the test's device.
        kit::Device::setCurrent(savedDevice);
        kit::Animation::setFinishImmediatelyForTests(false);
    }

    // A window of the current device with a plain screen as its root.
    void makeWindow()
    {
        // The old window goes first, so two windows never exist side by side when a test calls
        // this again after changing the device.
        window.reset();
        window = std::make_unique<kit::Window>(kit::Device::current());
        host = std::make_shared<kit::ScreenController>();
        kit::showAsRoot(window.get(), host);
    }

    // Runs the delayed fetch and waits for the pool's answers.
    void finishShare()
    {
        // Just past the delay before the picture is fetched; at 0.005 nothing has been composed
        // yet.
        clock.advance(0.011);
        // A share may take more than one trip to the pool.
        for (int i = 0; i < 4; ++i) {
            // The order matters: the job has to end before its answer is in the event queue, and
            // handling that answer may start the next job, which the following round picks up.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    QList<kit::AlertView*> alerts() const { return screenharness::visibleAlerts(window->rootView()); }
    void closeAlerts()
    {
        if (window)
            screenharness::closeAlerts(window->rootView());
    }

    kit::TestClock clock;
    kit::DeviceProfile savedDevice;
    std::shared_ptr<FakeAccounts> accounts;
    std::shared_ptr<RecordingSharers> sharers;
    FakeDelegate delegate;
    bool weChatInstalled = false;
    QList<QUrl> weChatOpened;
    QSet<QString> installed; // URL schemes of promoted apps that count as installed
    int sendFinished = 0;
    std::unique_ptr<kit::Window> window;
    std::shared_ptr<kit::ScreenController> host;
};

} // namespace sharetest
