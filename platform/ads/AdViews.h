#pragma once
// The advertising stand-in's banner and interstitial. Both serve house ads:
// a load completes on the run loop after kLoadDelay (as a network load would
// finish later), and fails when the ad unit is empty. A banner refreshes
// itself every kRefreshInterval with the next house ad, telling its delegate
// each time. An interstitial loads once and is shown at most once.
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"
#include "platform/kit/screens/ScreenController.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace kit {
class ImageView;
}

namespace ads {

// An ad request; the stand-in asks nothing of it.
struct Request
{
};

class BannerView;

// Both calls are optional. They come on the main thread.
class BannerViewDelegate
{
public:
    virtual ~BannerViewDelegate() = default;
    virtual void adViewDidReceiveAd(BannerView*) {}
    virtual void didFailToReceiveAd(BannerView*, const QString& error) { Q_UNUSED(error); }
};

inline constexpr double kLoadDelay = 0.5;
inline constexpr double kRefreshInterval = 60.0;
// The standard banner, in points.
inline constexpr qreal kBannerWidth = 320.0;
inline constexpr qreal kBannerHeight = 50.0;

class BannerView : public kit::View
{
    Q_OBJECT
public:
    explicit BannerView(const QRectF& frame);
    ~BannerView() override;

    void setAdUnitId(const QString& unit) { m_unit = unit; }
    QString adUnitId() const { return m_unit; }
    void setDelegate(BannerViewDelegate* delegate) { m_delegate = delegate; }
    void setRootViewController(kit::ScreenController* root) { m_root = root; }
    kit::ScreenController* rootViewController() const { return m_root; }

    void loadRequest(const Request& request);
    // The house ad shown, -1 before the first.
    int adIndex() const { return m_adIndex; }

private:
    void serve();

    QString m_unit;
    BannerViewDelegate* m_delegate = nullptr;
    QPointer<kit::ScreenController> m_root;
    kit::ImageView* m_image = nullptr;
    int m_adIndex = -1;
    kit::DelayedCall m_next;
};

class Interstitial : public QObject
{
    Q_OBJECT
public:
    explicit Interstitial(const QString& adUnitId);
    ~Interstitial() override;

    QString adUnitId() const { return m_unit; }
    // Starts the one load; later calls do nothing.
    void loadRequest(const Request& request);
    bool isReady() const { return m_ready; }
    bool hasBeenUsed() const { return m_used; }
    // Covers the host's screen with the ad until its "Close" button is
    // pressed. Only when ready, not used, and the host presents no other
    // screen; the interstitial is used from then.
    void presentFromRootViewController(kit::ScreenController* host);
    // The screen showing the ad while it is up.
    kit::ScreenController* presentedScreen() const { return m_screen.lock().get(); }
    int adIndex() const { return m_adIndex; }

private:
    QString m_unit;
    bool m_loading = false;
    bool m_ready = false;
    bool m_used = false;
    int m_adIndex = -1;
    std::weak_ptr<kit::ScreenController> m_screen;
    kit::DelayedCall m_load;
};

} // namespace ads
