#pragma once
// The rating prompt: at most three times in the app's life, shortly after a
// successful share, the user is asked to rate the app on its store page. The
// launches, the successful shares, the prompts shown and whether the user
// chose to rate are kept in the user defaults:
//   "Rate_Launch_Count", "Rate_Share_Count", "Rate_Rate_Count", "Rate_Rated".
// Once the user chose "Rate/Review" no prompt comes again. Without a store
// identifier and store host there is no page to rate on, and no prompt.
//
// Main thread only.
#include "platform/kit/RunLoop.h"
#include "platform/kit/screens/AlertView.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class RateManager : public QObject, public kit::AlertViewDelegate
{
    Q_OBJECT
public:
    // The process's instance, made on first use.
    static RateManager& defaultManager();

    // Reads the stored counters from the standard user defaults and observes
    // the send-finished notification until destroyed.
    RateManager();
    ~RateManager() override;

    void launchAdd();
    void shareAdd();
    // A share went through: counts it, then checks kCheckDelay later.
    void sendDidFinish();
    // Decides whether the prompt is due now and queues it when it is.
    void check();
    // Shows the prompt.
    void alert();
    void clickedButtonAtIndex(kit::AlertView* alert, int index) override;

    // Whether the latest check showed a prompt.
    bool alerted() const { return m_alerted; }

    int launchCount() const { return m_launchCount; }
    int shareCount() const { return m_shareCount; }
    int rateCount() const { return m_rateCount; }
    bool rated() const { return m_rated; }
    // The prompt on screen, if any.
    kit::AlertView* currentAlert() const { return m_alert && m_alert->isVisible() ? m_alert.data() : nullptr; }
    // The review page the "Rate/Review" button opens (empty when unconfigured).
    static QUrl reviewPageUrl();

    static constexpr double kCheckDelay = 1.5;

private:
    int m_launchCount = 0;
    int m_shareCount = 0;
    int m_rateCount = 0;
    bool m_rated = false;
    bool m_alerted = false;
    QPointer<kit::AlertView> m_alert;
};
