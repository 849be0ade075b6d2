// The rating prompt across launches: the stored counters, the thresholds by
// the number of prompts already shown, and "Rate/Review" ending it all.
#include "platform/kit/NotificationCenter.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Button.h"
#include "platform/sharing/Notifications.h"
#include "share/RateManager.h"
#include "tests/share/ShareTestSupport.h"

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace {

class RateManagerTest : public ::testing::Test
{
protected:
    // A new start of the app: a fresh manager reading the stored counters.
    RateManager& launch()
    {
        m_manager.reset();
        m_manager = std::make_unique<RateManager>();
        m_manager->launchAdd();
        return *m_manager;
    }

    // A successful share, as the sharing layer announces it; true when the
    // prompt appeared.
    bool share()
    {
        kit::NotificationCenter::defaultCenter().post(QString::fromLatin1(sharing::kSendFinishedNotification));
        clock.advance(RateManager::kCheckDelay - 0.01);
        EXPECT_EQ(m_manager->currentAlert(), nullptr) << "checked before its delay";
        clock.advance(0.02);
        kit::AlertView* alert = m_manager->currentAlert();
        EXPECT_EQ(alert != nullptr, m_manager->alerted());
        if (alert)
            close(0);
        return alert != nullptr;
    }

    void close(int button)
    {
        kit::AlertView* alert = m_manager->currentAlert();
        ASSERT_NE(alert, nullptr);
        alert->buttonAtIndex(button)->sendActions(kit::TouchUpInside);
        clock.advance(1.0);
        QCoreApplication::processEvents();
    }

    // The counters as stored on disk.
    int stored(const char* key)
    {
        return QSettings(env.path(QStringLiteral("defaults.conf")), QSettings::IniFormat)
            .value(QString::fromLatin1(key))
            .toInt();
    }

    sharetest::Environment env;
    kit::TestClock clock;
    std::unique_ptr<RateManager> m_manager;
};

TEST_F(RateManagerTest, ThresholdsAcrossLaunchesAllowAtMostThreePrompts)
{
    // Each launch lists whether each of its shares brings the prompt.
    const std::vector<std::vector<bool>> life = {
        {false, true},  // launch 1: one launch and one share are not enough; two shares are
        {false},        // launch 2: after one prompt, 3 launches and 4 shares are needed
        {true},         // launch 3, share 4
        {false},        // launch 4, share 5: after two prompts, 5 of each
        {true},         // launch 5, share 6
        {false, false}, // three prompts: never again
        {false},
    };
    int launches = 0;
    int shares = 0;
    int prompts = 0;
    for (const std::vector<bool>& shareResults : life) {
        launch();
        ++launches;
        for (bool expected : shareResults) {
            ++shares;
            const bool prompted = share();
            EXPECT_EQ(prompted, expected) << "launch " << launches << ", share " << shares;
            prompts += prompted;
        }
        EXPECT_EQ(stored("Rate_Launch_Count"), launches);
        EXPECT_EQ(stored("Rate_Share_Count"), shares);
        EXPECT_EQ(stored("Rate_Rate_Count"), prompts);
    }
    EXPECT_EQ(prompts, 3);
}

TEST_F(RateManagerTest, SecondLaunchPromptsAtTheFirstShareAndTheNextCheckClearsAlerted)
{
    launch();
    launch();
    EXPECT_TRUE(share());
    EXPECT_TRUE(m_manager->alerted());
    EXPECT_FALSE(share());
    EXPECT_FALSE(m_manager->alerted());
}

TEST_F(RateManagerTest, RateReviewOpensTheReviewPageAndEndsThePrompts)
{
    sharetest::UrlCatcher urls;
    launch();
    launch();
    kit::NotificationCenter::defaultCenter().post(QString::fromLatin1(sharing::kSendFinishedNotification));
    clock.advance(RateManager::kCheckDelay + 0.01);
    kit::AlertView* alert = m_manager->currentAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("Rate/review in App Store"));
    EXPECT_EQ(alert->buttonTitleAtIndex(1), QStringLiteral("Rate/Review"));
    close(1);
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.front().toString(), QStringLiteral("https://store.example/app/id123456789?mt=8"));
    EXPECT_EQ(stored("Rate_Rated"), 1);

    // Far past every threshold, on later launches too: no prompt.
    for (int i = 0; i < 6; ++i) {
        launch();
        EXPECT_FALSE(share()) << "launch " << i;
    }
    EXPECT_TRUE(m_manager->rated());
}

TEST_F(RateManagerTest, CancelKeepsLaterPromptsComing)
{
    sharetest::UrlCatcher urls;
    launch();
    launch();
    EXPECT_TRUE(share()); // closed with Cancel
    EXPECT_TRUE(urls.opened.isEmpty());
    EXPECT_FALSE(m_manager->rated());
    launch();
    share();
    share();
    EXPECT_TRUE(share()); // 3 launches, 4 shares
}

TEST_F(RateManagerTest, WithoutAStorePageThereIsNoPromptAndNoPromptIsCounted)
{
    services::ServiceSettings settings = sharetest::configuredServices();
    settings.storeHost.clear();
    services::ServiceSettings::setCurrent(settings);
    launch();
    launch();
    EXPECT_FALSE(share());
    EXPECT_FALSE(share());
    EXPECT_EQ(stored("Rate_Rate_Count"), 0);
    EXPECT_EQ(stored("Rate_Share_Count"), 2);
}

} // namespace
