/*
 * Counts launches and successful shares, and turns those counts into a rating prompt. A finished
 * send, reported by notification, raises the share count and queues a check; the check weighs the
 * counters against thresholds that rise with each earlier prompt, then queues the alert. The
 * alert's answer comes back through the delegate call, which can end the prompting for good. Each
 * counter is written to the user defaults as it changes, so the decision spans runs of the app.
 */
#include "share/RateManager.h"

#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/NotificationCenter.h"
#include "platform/kit/Url.h"
#include "platform/kit/UserDefaults.h"
#include "platform/settings/ServiceSettings.h"
#include "platform/sharing/Notifications.h"
#include "platform/store/StorePages.h"

namespace {

const QString kLaunchCountKey = QStringLiteral("Rate_Launch_Count");
const QString kShareCountKey = QStringLiteral("Rate_Share_Count");
const QString kRateCountKey = QStringLiteral("Rate_Rate_Count");
const QString kRatedKey = QStringLiteral("Rate_Rated");

void storeCount(int value, const QString& key)
{
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setInteger(value, key);
    defaults.synchronize();
}

// Whether the prompt is due after `prompts` earlier ones.
bool isDue(int prompts, int launches, int shares)
{
    // Two launches or two shares bring the first prompt; the second needs 3 launches and 4 shares,
    // the third 5 of both. With 3 launches and 3 shares after one prompt the answer is still no.
    // From three prompts on it stays no.
    switch (prompts) {
    case 0:
        return launches >= 2 || shares >= 2;
    case 1:
        return launches >= 3 && shares >= 4;
    case 2:
        return launches >= 5 && shares >= 5;
    default:
        return false;
    }
}

} // namespace

RateManager& RateManager::defaultManager()
{
    static RateManager* instance = new RateManager; // lives for the process
    return *instance;
}

RateManager::RateManager()
{
    const kit::UserDefaults& defaults = kit::UserDefaults::standard();
    m_launchCount = defaults.integerForKey(kLaunchCountKey);
    m_shareCount = defaults.integerForKey(kShareCountKey);
    m_rateCount = defaults.integerForKey(kRateCountKey);
    m_rated = defaults.boolForKey(kRatedKey);
    kit::NotificationCenter::defaultCenter().addObserver(
        static_cast<QObject*>(this), QString::fromLatin1(sharing::kSendFinishedNotification), nullptr,
        [this](const kit::Notification&) { sendDidFinish(); });
}

RateManager::~RateManager()
{
    kit::NotificationCenter::defaultCenter().removeObserver(static_cast<QObject*>(this));
    // The alert holds this object as its delegate, so one that outlives the manager must let go of
    // it.
    if (m_alert)
        m_alert->setDelegate(nullptr);
}

void RateManager::launchAdd()
{
    storeCount(++m_launchCount, kLaunchCountKey);
}

void RateManager::shareAdd()
{
    storeCount(++m_shareCount, kShareCountKey);
}

void RateManager::sendDidFinish()
{
    shareAdd();
    kit::RunLoop::after(kCheckDelay, [this] { check(); }, this);
}

void RateManager::check()
{
    m_alerted = false;
    if (m_rated || !reviewPageUrl().isValid())
        return;
    if (!isDue(m_rateCount, m_launchCount, m_shareCount))
        return;
    m_alerted = true;
    // Counted before the alert is shown, so a cancelled prompt uses up one of the three as well.
    storeCount(++m_rateCount, kRateCountKey);
    kit::RunLoop::after(0.0, [this] { alert(); }, this);
}

void RateManager::alert()
{
    auto* view = new kit::AlertView(
        kit::localized("Rate/review in App Store"),
        kit::localized("We really appreciate you taking the time to rate or write a review for Sunvale. Thank you!"),
        this, kit::localized("Cancel"), {kit::localized("Rate/Review")});
    m_alert = view;
    view->show();
}

void RateManager::clickedButtonAtIndex(kit::AlertView*, int index)
{
    // Index 0 is Cancel; 1 is "Rate/Review", the first of the other buttons.
    if (index != 1)
        return;
    m_rated = true;
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setBool(true, kRatedKey);
    defaults.synchronize();
    const QUrl page = reviewPageUrl();
    if (page.isValid())
        kit::openUrl(page);
}

QUrl RateManager::reviewPageUrl()
{
    const services::ServiceSettings& settings = services::ServiceSettings::current();
    return store::reviewPageUrl(settings.storeHost, settings.storeId, kit::Device::systemVersion());
}
