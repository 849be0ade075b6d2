/*
 * Serves house ads on run-loop timers, as a banner that keeps refreshing itself and as a
 * full-screen interstitial. A load waits kLoadDelay, then takes the next index from a counter both
 * kinds share. The banner paints its creative as it serves; the interstitial just keeps the index,
 * and the creative is painted when its screen builds its view.
 */
#include "platform/ads/AdViews.h"

#include "platform/ads/HouseAds.h"
#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/ImageView.h"

namespace ads {

namespace {

// Which house ad comes next: the ads take turns across banners and
// interstitials of the process.
int nextAdIndex()
{
    static int counter = 0;
    return counter++ % int(houseAds().size());
}

// The full-screen ad: the creative over the whole screen and a close button.
class InterstitialScreen : public kit::ScreenController
{
public:
    explicit InterstitialScreen(int adIndex) : m_adIndex(adIndex) {}

    void loadView() override
    {
        const QSizeF size = kit::Device::screenSize();
        auto* root = new kit::View(QRectF(QPointF(0, 0), size));
        root->setBackgroundColor(Qt::black);
        auto* image = new kit::ImageView(QRectF(QPointF(0, 0), size));
        image->setImage(drawCreative(houseAds().at(m_adIndex), size, kit::Device::scale()));
        root->addSubview(image);
        auto* close = new kit::Button(QRectF(size.width() - 84, 24, 72, 32));
        close->setTitle(kit::localized("Close"));
        close->setTitleColor(Qt::white);
        close->setBackgroundColor(QColor(0, 0, 0, 140));
        close->setCornerRadius(6);
        close->addTarget(kit::TouchUpInside, [this](kit::Control*) { dismiss(true); });
        root->addSubview(close);
        setView(root);
    }

private:
    int m_adIndex;
};

} // namespace

BannerView::BannerView(const QRectF& frame) : kit::View(frame)
{
    m_image = new kit::ImageView(QRectF(QPointF(0, 0), frame.size()));
    m_image->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    addSubview(m_image);
    setClipsToBounds(true);
}

BannerView::~BannerView()
{
    m_next.cancel();
}

void BannerView::loadRequest(const Request&)
{
    // Cancelling first leaves one timer at a time, so a second request replaces the pending load
    // or refresh and does not start a second refresh cycle.
    m_next.cancel();
    m_next = kit::RunLoop::after(kLoadDelay, [this] { serve(); }, this);
}

void BannerView::serve()
{
    // Without a unit no new timer is set, so refreshing stops until loadRequest is called again.
    if (m_unit.isEmpty()) {
        if (m_delegate)
            m_delegate->didFailToReceiveAd(this, QStringLiteral("no ad unit"));
        return;
    }
    m_adIndex = nextAdIndex();
    m_image->setImage(drawCreative(houseAds().at(m_adIndex), bounds().size(), kit::Device::scale()));
    // Armed before the delegate is told, so that a loadRequest made from the callback cancels this
    // refresh and sets its own.
    m_next = kit::RunLoop::after(kRefreshInterval, [this] { serve(); }, this);
    if (m_delegate)
        m_delegate->adViewDidReceiveAd(this);
}

Interstitial::Interstitial(const QString& adUnitId) : m_unit(adUnitId) {}

Interstitial::~Interstitial()
{
    m_load.cancel();
}

void Interstitial::loadRequest(const Request&)
{
    if (m_loading || m_unit.isEmpty())
        return;
    // Never cleared, so it also marks the load as done and keeps later requests out.
    m_loading = true;
    m_load = kit::RunLoop::after(
        kLoadDelay,
        [this] {
            m_adIndex = nextAdIndex();
            m_ready = true;
        },
        this);
}

void Interstitial::presentFromRootViewController(kit::ScreenController* host)
{
    // A host already covered by another screen keeps the ad for a later turn.
    if (!host || !m_ready || m_used || host->presentedController())
        return;
    m_used = true;
    auto screen = std::make_shared<InterstitialScreen>(m_adIndex);
    // Held weakly, so presentedScreen() turns null once the last owner lets go of the screen.
    m_screen = screen;
    host->present(screen, true);
}

} // namespace ads
