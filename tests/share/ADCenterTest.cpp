// The advertising centre: one request per run, the banner's states and its
// notification, and when the interstitial may cover the screen.
#include "platform/ads/HouseAds.h"
#include "platform/kit/NotificationCenter.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/screens/ScreenController.h"
#include "platform/kit/controls/Button.h"
#include "platform/sharing/Notifications.h"
#include "share/ADCenter.h"
#include "share/RateManager.h"
#include "tests/share/ShareTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class ADCenterTest : public ::testing::Test
{
protected:
    void start(const QString& device, const services::ServiceSettings& settings = sharetest::configuredServices())
    {
        env = std::make_unique<sharetest::Environment>(device, settings);
        host = std::make_shared<kit::ScreenController>();
        kit::showAsRoot(env->window(), host);
        center = std::make_unique<ADCenter>([this] { return promptShown; });
        kit::NotificationCenter::defaultCenter().addObserver(
            this, QString::fromLatin1(kADReceivedNotification), nullptr,
            [this](const kit::Notification&) { ++received; });
    }

    void TearDown() override
    {
        kit::NotificationCenter::defaultCenter().removeObserver(this);
        center.reset();
        host.reset();
    }

    // Whether host now shows the interstitial.
    bool covered() const { return host->presentedController() != nullptr; }

    void closePresented()
    {
        ASSERT_NE(host->presentedController(), nullptr);
        host->presentedController()->dismiss(false);
        clock.advance(1.0);
        QCoreApplication::processEvents();
    }

    kit::TestClock clock;
    std::unique_ptr<sharetest::Environment> env;
    std::shared_ptr<kit::ScreenController> host;
    std::unique_ptr<ADCenter> center;
    bool promptShown = false;
    int received = 0;
};

TEST_F(ADCenterTest, PhoneBannerIsRequestedOnceAndAnnouncedOncePerArrival)
{
    start(QStringLiteral("phone"));
    EXPECT_EQ(center->status(), ADCenter::NothingRequested);
    center->fetchAD(host.get());
    EXPECT_EQ(center->status(), ADCenter::Requested);
    ads::BannerView* banner = center->bannerView();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->frame(), QRectF(0, 0, 320, 50));
    EXPECT_EQ(banner->adUnitId(), sharetest::configuredServices().adBannerUnit);
    EXPECT_EQ(banner->rootViewController(), host.get());
    EXPECT_EQ(center->adView(), nullptr) << "no banner before its ad has arrived";
    ads::Interstitial* interstitial = center->interstitial();

    clock.advance(ads::kLoadDelay + 0.01);
    EXPECT_EQ(center->status(), ADCenter::Received);
    EXPECT_EQ(center->adView(), banner);
    EXPECT_EQ(received, 1);

    // Refreshes post nothing; entering edit mode again requests nothing.
    clock.advance(3 * ads::kRefreshInterval);
    EXPECT_EQ(received, 1);
    center->fetchAD(host.get());
    EXPECT_EQ(center->bannerView(), banner);
    EXPECT_EQ(center->interstitial(), interstitial);

    // A failure hides the banner until the next ad, which is announced again.
    center->didFailToReceiveAd(banner, QStringLiteral("no fill"));
    EXPECT_EQ(center->status(), ADCenter::Failed);
    EXPECT_EQ(center->adView(), nullptr);
    clock.advance(ads::kRefreshInterval);
    EXPECT_EQ(center->status(), ADCenter::Received);
    EXPECT_EQ(center->adView(), banner);
    EXPECT_EQ(received, 2);
}

TEST_F(ADCenterTest, TabletGetsNoBannerButItsInterstitial)
{
    start(QStringLiteral("tablet"));
    center->fetchAD(host.get());
    clock.advance(ads::kRefreshInterval * 2);
    EXPECT_EQ(center->bannerView(), nullptr);
    EXPECT_EQ(center->adView(), nullptr);
    EXPECT_EQ(center->status(), ADCenter::Requested);
    EXPECT_EQ(received, 0);
    center->splash(host.get());
    EXPECT_TRUE(covered());
}

TEST_F(ADCenterTest, InterstitialShowsOnceLoadedOnceAndNotOverTheRatingPrompt)
{
    start(QStringLiteral("phone"));
    center->fetchAD(host.get());
    // A share before the ad has loaded shows nothing.
    center->splash(host.get());
    EXPECT_FALSE(covered());
    clock.advance(ads::kLoadDelay + 0.01);
    // The rating prompt has just appeared: no ad over it.
    promptShown = true;
    center->splash(host.get());
    EXPECT_FALSE(covered());
    // Nor over another screen the host presents; the ad is kept for later.
    promptShown = false;
    host->present(std::make_shared<kit::ScreenController>(), false);
    ASSERT_NE(host->presentedController(), nullptr);
    kit::ScreenController* other = host->presentedController();
    center->splash(host.get());
    EXPECT_EQ(host->presentedController(), other);
    EXPECT_FALSE(center->interstitial()->hasBeenUsed());
    closePresented();
    // The next share, without a prompt, shows it.
    center->splash(host.get());
    EXPECT_TRUE(covered());
    EXPECT_TRUE(center->interstitial()->hasBeenUsed());
    closePresented();
    EXPECT_FALSE(covered());
    // Once per run.
    center->splash(host.get());
    EXPECT_FALSE(covered());
}

TEST_F(ADCenterTest, AnEmptyAdUnitHidesItsAd)
{
    services::ServiceSettings settings = sharetest::configuredServices();
    settings.adBannerUnit.clear();
    settings.adInterstitialUnit.clear();
    start(QStringLiteral("phone"), settings);
    center->fetchAD(host.get());
    clock.advance(ads::kRefreshInterval);
    EXPECT_EQ(center->bannerView(), nullptr);
    EXPECT_EQ(center->interstitial(), nullptr);
    EXPECT_EQ(received, 0);
    center->splash(host.get());
    EXPECT_FALSE(covered());
}

TEST_F(ADCenterTest, AShareThatBringsTheRatingPromptBringsNoInterstitial)
{
    start(QStringLiteral("phone"));
    RateManager rating;
    rating.launchAdd();
    rating.launchAdd(); // a second launch: the first share brings the prompt
    center = std::make_unique<ADCenter>([&rating] { return rating.alerted(); });
    center->fetchAD(host.get());
    clock.advance(ads::kLoadDelay + 0.01);

    // The main screen asks for the interstitial 2.0 s after each share, after
    // the rating check at 1.5 s.
    const auto shareAndAsk = [&] {
        kit::NotificationCenter::defaultCenter().post(QString::fromLatin1(sharing::kSendFinishedNotification));
        clock.advance(2.0);
        center->splash(host.get());
    };
    shareAndAsk();
    ASSERT_NE(rating.currentAlert(), nullptr);
    EXPECT_FALSE(covered());
    rating.currentAlert()->buttonAtIndex(0)->sendActions(kit::TouchUpInside);
    clock.advance(1.0);
    shareAndAsk(); // no prompt this time
    EXPECT_EQ(rating.currentAlert(), nullptr);
    EXPECT_TRUE(covered());
}

TEST(HouseAdsTest, BannerCreativeIsDrawnAtTheScreenScale)
{
    const QImage creative = ads::drawCreative(ads::houseAds().front(), QSizeF(320, 50), 2.0);
    EXPECT_EQ(creative.size(), QSize(640, 100));
    EXPECT_EQ(creative.devicePixelRatio(), 2.0);
    // The gradient runs top to bottom and the mark is drawn over it.
    EXPECT_NE(creative.pixel(600, 2), creative.pixel(600, 97));
    EXPECT_EQ(ads::houseAds().size(), 4);
}

} // namespace
