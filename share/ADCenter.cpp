/*
 * Requests the ads once and tracks the banner through a single status. fetchAD starts the loads,
 * and the banner then reports back through the delegate methods, which move the status and so
 * decide whether adView returns anything. The interstitial does not touch that status: splash asks
 * the interstitial itself whether it can be shown.
 */
#include "share/ADCenter.h"

#include "platform/kit/Device.h"
#include "platform/kit/NotificationCenter.h"
#include "platform/settings/ServiceSettings.h"
#include "share/RateManager.h"

ADCenter& ADCenter::defaultCenter()
{
    static ADCenter* instance = new ADCenter; // made once, lives for the process
    return *instance;
}

ADCenter::ADCenter(PromptShown promptShown) : m_promptShown(std::move(promptShown))
{
    if (!m_promptShown)
        m_promptShown = [] { return RateManager::defaultManager().alerted(); };
}

ADCenter::~ADCenter()
{
    // The banner belongs to the screen showing it; one shown nowhere is ours.
    if (m_bannerView) {
        // A banner still on a screen outlives this object, so it must stop pointing here before
        // its next callback.
        m_bannerView->setDelegate(nullptr);
        if (!m_bannerView->superview())
            delete m_bannerView.data();
    }
}

void ADCenter::fetchAD(kit::ScreenController* host)
{
    // The status never returns to NothingRequested, so a failed load is not requested again by a
    // later call.
    if (m_status != NothingRequested)
        return;
    // Set before loading starts, so an answer delivered during loadRequest is not overwritten.
    m_status = Requested;
    const services::ServiceSettings& settings = services::ServiceSettings::current();
    if (kit::Device::isPhone() && !settings.adBannerUnit.isEmpty()) {
        auto* banner = new ads::BannerView(QRectF(0, 0, ads::kBannerWidth, ads::kBannerHeight));
        banner->setAdUnitId(settings.adBannerUnit);
        banner->setDelegate(this);
        banner->setRootViewController(host);
        // Centred horizontally, pinned to its top edge.
        banner->setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleRightMargin | kit::FlexibleBottomMargin);
        m_bannerView = banner;
        banner->loadRequest(ads::Request{});
    }
    if (!settings.adInterstitialUnit.isEmpty()) {
        m_splash = std::make_unique<ads::Interstitial>(settings.adInterstitialUnit);
        m_splash->loadRequest(ads::Request{});
    }
}

kit::View* ADCenter::adView() const
{
    return m_status == Received ? m_bannerView.data() : nullptr;
}

void ADCenter::splash(kit::ScreenController* host)
{
    if (!host || !m_splash || !m_splash->isReady() || m_splash->hasBeenUsed())
        return;
    if (m_promptShown())
        return;
    m_splash->presentFromRootViewController(host);
}

void ADCenter::adViewDidReceiveAd(ads::BannerView*)
{
    // A further ad in the same banner posts no second notification, but one that arrives after a
    // failure does post.
    if (m_status == Received)
        return;
    m_status = Received;
    kit::NotificationCenter::defaultCenter().post(QString::fromLatin1(kADReceivedNotification));
}

void ADCenter::didFailToReceiveAd(ads::BannerView*, const QString&)
{
    // This also applies after an ad was received: adView then returns null again.
    m_status = Failed;
}
