#pragma once
// The advertising centre: one banner (phones) and one interstitial per run,
// requested the first time a photo enters edit mode. The banner's state lets
// screens place it once it has an ad ("ADReceivedNotification"); the
// interstitial is shown after a share, unless the rating prompt has just
// appeared. An empty ad unit identifier hides its ad: nothing is requested.
//
// Main thread only (the single instance is made thread-safely).
#include "platform/ads/AdViews.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace kit {
class ScreenController;
class View;
} // namespace kit

inline constexpr char kADReceivedNotification[] = "ADReceivedNotification";

class ADCenter : public QObject, public ads::BannerViewDelegate
{
    Q_OBJECT
public:
    // Banner states.
    enum Status { NothingRequested = 0, Requested = 1, Received = 2, Failed = 3 };

    static ADCenter& defaultCenter();

    // promptShown tells whether the rating prompt has just been shown; by
    // default the rating prompt's own flag.
    using PromptShown = std::function<bool()>;
    explicit ADCenter(PromptShown promptShown = {});
    ~ADCenter() override;

    // Requests the ads on the first call of the run; later calls do nothing.
    void fetchAD(kit::ScreenController* host);
    // The banner while it has an ad, otherwise nothing.
    kit::View* adView() const;
    // Shows the interstitial from host when it has loaded, has not been shown,
    // and no rating prompt has just appeared.
    void splash(kit::ScreenController* host);

    void adViewDidReceiveAd(ads::BannerView* banner) override;
    void didFailToReceiveAd(ads::BannerView* banner, const QString& error) override;

    int status() const { return m_status; }
    ads::BannerView* bannerView() const { return m_bannerView; }
    ads::Interstitial* interstitial() const { return m_splash.get(); }

private:
    PromptShown m_promptShown;
    int m_status = NothingRequested;
    QPointer<ads::BannerView> m_bannerView;
    std::unique_ptr<ads::Interstitial> m_splash;
};
