// The service settings (build values under the settings file), the store's
// addresses and version order, and the sharing configuration's answers.
#include "platform/settings/ServiceSettings.h"
#include "platform/settings/SharingConfigurator.h"
#include "platform/store/StorePages.h"
#include "share/OrvelleConfigurator.h"
#include "tests/share/ShareTestSupport.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using services::ServiceSettings;

// Writes a settings file, loads it, and compares the outcome with builtIn() instead of fixed text,
// so the test holds whatever values the build carries.
TEST(ServiceSettingsTest, SettingsFileOverridesEachKeyItNamesEvenWithAnEmptyValue)
{
    QTemporaryDir dir;
    // The inner block ends the life of the QSettings object, whose destructor writes pending
    // values out, so load() finds a finished file.
    const QString ini = dir.filePath(QStringLiteral("sunvale.ini"));
    {
        QSettings file(ini, QSettings::IniFormat);
        file.setValue(QStringLiteral("services/storeId"), QStringLiteral("987654321"));
        file.setValue(QStringLiteral("services/lookupHost"), QStringLiteral("127.0.0.1:8443"));
        // An empty value still names the key, so it has to replace the build's banner unit with
        // nothing instead of falling back to it.
        file.setValue(QStringLiteral("services/adBannerUnit"), QString());
        // The key has a known name but sits in another group, so a loader that matched on the name
        // alone would pick it up.
        file.setValue(QStringLiteral("other/storeHost"), QStringLiteral("elsewhere.example"));
    }
    const ServiceSettings built = ServiceSettings::builtIn();
    const ServiceSettings loaded = ServiceSettings::load(ini);
    EXPECT_EQ(loaded.storeId, QStringLiteral("987654321"));
    EXPECT_EQ(loaded.lookupHost, QStringLiteral("127.0.0.1:8443"));
    EXPECT_TRUE(loaded.adBannerUnit.isEmpty());
    // A key outside [services] or not in the file keeps the build's value.
    ServiceSettings expectedHost = built;
    // The loaded values are expected in sanitized form. A build value of the wrong form would be
    // emptied by this call, and comparing with the raw one would then fail.
    expectedHost.sanitize();
    EXPECT_EQ(loaded.storeHost, expectedHost.storeHost);
    EXPECT_EQ(loaded.weChatAppId, expectedHost.weChatAppId);
}

// Sets one key at a time, runs sanitize(), and looks only at whether the value survived. A value
// of the wrong form ends up empty, the same state as one that was never set.
TEST(ServiceSettingsTest, ValuesOfTheWrongFormCountAsNotConfigured)
{
    struct Case {
        const char* key;
        const char* value;
        bool kept;
    };
    // Store and Facebook ids are digits only, so one letter or a minus sign drops them. A host is
    // a bare name with an optional port: 443 is kept, while 0 and 70000 fall outside 1 to 65535,
    // and a scheme, path or user name is refused. The WeChat id may not start with a digit or
    // contain a hyphen.
    const Case cases[] = {
        {"storeId", "123456789", true},
        {"storeId", "12345678a", false},
        {"storeId", "-1", false},
        {"facebookAppId", "112233445566778", true},
        {"facebookAppId", "fb112233", false},
        {"storeHost", "store.example", true},
        {"storeHost", "store.example:443", true},
        {"storeHost", "https://store.example", false},
        {"storeHost", "store.example/app", false},
        {"storeHost", "user@store.example", false},
        {"storeHost", "store.example:0", false},
        {"storeHost", "store.example:70000", false},
        {"lookupHost", "-bad.example", false},
        {"weChatAppId", "wxd0e1f2a3b4c5d6e7", true},
        {"weChatAppId", "1wx", false},
        {"weChatAppId", "wx-1", false},
        {"shortenerKey", "R_0123456789abcdef", true},
        {"shortenerKey", "has space", false},
        {"adBannerUnit", "unit-1/2", true},
    };
    for (const Case& c : cases) {
        // A new object for each case starts with every key empty, so a value left by an earlier
        // case cannot hide a failure.
        ServiceSettings s;
        s.setValue(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        s.sanitize();
        EXPECT_EQ(s.value(QString::fromLatin1(c.key)).isEmpty(), !c.kept) << c.key << "=" << c.value;
    }
}

// The description has to be usable in a log: it tells which services are set up without giving
// away their ids or keys.
TEST(ServiceSettingsTest, DescribeNamesTheConfiguredKeysButNoValue)
{
    const ServiceSettings s = sharetest::configuredServices();
    const QString text = s.describe();
    for (const QString& key : ServiceSettings::keys()) {
        EXPECT_TRUE(text.contains(key)) << key.toStdString();
        // This works only while configuredServices() fills every key, because any text contains
        // the empty string and an unset key would fail here.
        EXPECT_FALSE(text.contains(s.value(key))) << key.toStdString();
    }
    EXPECT_EQ(ServiceSettings().describe(), QStringLiteral("no service configured"));
}

TEST(StorePagesTest, AddressesAreHttpsOnTheConfiguredHostAndEmptyWhenUnconfigured)
{
    EXPECT_EQ(store::appPageUrl(QStringLiteral("store.example"), QStringLiteral("123456789")).toString(),
              QStringLiteral("https://store.example/app/id123456789?mt=8"));
    // The last argument picks the form of the address: 7.0 gives the plain app page, the same as
    // appPageUrl(), and 5.1 gives the separate user reviews address.
    EXPECT_EQ(store::reviewPageUrl(QStringLiteral("store.example"), QStringLiteral("123456789"), 7.0).toString(),
              QStringLiteral("https://store.example/app/id123456789?mt=8"));
    // Compared fully encoded, so the plus sign in the type parameter is checked in the form that
    // is sent.
    EXPECT_EQ(store::reviewPageUrl(QStringLiteral("store.example"), QStringLiteral("123456789"), 5.1)
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("https://store.example/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
                             "?id=123456789&type=Purple+Software&mt=8"));
    // The configured host may carry a port, which has to come through as the port of the URL.
    EXPECT_EQ(store::lookupUrl(QStringLiteral("127.0.0.1:8443"), QStringLiteral("123456789")).toString(),
              QStringLiteral("https://127.0.0.1:8443/lookup?id=123456789"));
    // A missing host or a missing id gives an invalid URL, which callers can test for, instead of
    // a half-built address.
    EXPECT_FALSE(store::appPageUrl(QString(), QStringLiteral("123456789")).isValid());
    EXPECT_FALSE(store::appPageUrl(QStringLiteral("store.example"), QString()).isValid());
    EXPECT_FALSE(store::lookupUrl(QString(), QStringLiteral("1")).isValid());
}

TEST(StorePagesTest, VersionsCompareByTheirNumbersNotAsText)
{
    struct Case {
        const char* candidate;
        const char* installed;
        bool newer;
    };
    const Case cases[] = {
        {"1.0.2", "1.0.1", true},   {"1.0.1", "1.0.1", false}, {"1.0.0", "1.0.1", false},
        {"2.10.1", "2.9", true},    {"2.9", "2.10.1", false},  {"10.0", "9.9.9", true},
        {"1.0", "1.0.0", false},    {"1.0.0.1", "1.0", true},  {"0.1", "0.1", false},
        {"", "1.0", false},         {"1..2", "1.0", false},    {"1.2a", "1.0", false},
        {"v2.0", "1.0", false},     {" 2.0", "1.0", false},    {"99999999999.0", "1.0", false},
        {"2.0", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store::isNewerVersion(QString::fromLatin1(c.candidate), QString::fromLatin1(c.installed)), c.newer)
            << c.candidate << " vs " << c.installed;
    }
}

TEST(OrvelleConfiguratorTest, AnswersFromTheSettingsAndTheLookupAgrees)
{
    sharetest::Environment env;
    // The static lookup below answers through whichever configurator is shared, so it has to be
    // installed before the first question.
    services::SharingConfigurator::setShared(std::make_shared<OrvelleConfigurator>());
    const services::ServiceSettings s = sharetest::configuredServices();
    using services::SharingConfigurator;
    EXPECT_EQ(SharingConfigurator::configurationValue(QStringLiteral("appName")).toString(), QStringLiteral("Sunvale"));
    EXPECT_EQ(SharingConfigurator::configurationValue(QStringLiteral("appURL")).toString(),
              QStringLiteral("https://store.example/app/id123456789?mt=8"));
    EXPECT_EQ(SharingConfigurator::configurationValue(QStringLiteral("facebookAppID")).toString(), s.facebookAppId);
    EXPECT_EQ(SharingConfigurator::configurationValue(QStringLiteral("facebookLocalAppID")).toString(), QString());
    // The type is checked as well as the value, because an invalid QVariant also converts to false
    // and a missing answer would otherwise pass.
    const QVariant legacy = SharingConfigurator::configurationValue(QStringLiteral("forceLegacyFacebookPosting"));
    EXPECT_EQ(legacy.typeId(), QMetaType::Bool);
    EXPECT_FALSE(legacy.toBool());
    EXPECT_EQ(SharingConfigurator::configurationValue(QStringLiteral("shortenerLogin")).toString(), s.shortenerLogin);
    EXPECT_EQ(SharingConfigurator::configurationValue(QStringLiteral("shortenerKey")).toString(), s.shortenerKey);

    // Unconfigured, the store link is empty rather than a link to nowhere.
    services::ServiceSettings::setCurrent(services::ServiceSettings());
    // The same configurator now answers differently, so it has to read the current settings at
    // each question and not keep a copy from its construction.
    EXPECT_EQ(SharingConfigurator::configurationValue(QStringLiteral("appURL")).toString(), QString());
    EXPECT_EQ(SharingConfigurator::configurationValue(QStringLiteral("facebookAppID")).toString(), QString());
    // The shared configurator outlives the test unless it is taken out here.
    SharingConfigurator::setShared(nullptr);
}

TEST(OrvelleConfiguratorTest, OnlyFacebookAndTwitterFormsAreTinted)
{
    const OrvelleConfigurator configurator;
    using services::SharerKind;
    const auto facebook = configurator.barTintForSharer(SharerKind::Facebook);
    // The result is dereferenced next, so the test has to stop here if no tint came back.
    ASSERT_TRUE(facebook);
    EXPECT_EQ(facebook->rgb(), qRgb(59, 89, 152));
    const auto twitter = configurator.barTintForSharer(SharerKind::Twitter);
    ASSERT_TRUE(twitter);
    EXPECT_EQ(twitter->rgb(), qRgb(0, 151, 222));
    for (SharerKind other : {SharerKind::Mail, SharerKind::PhotoAlbum, SharerKind::Pasteboard, SharerKind::Print,
                             SharerKind::Instagram, SharerKind::WeChat, SharerKind::OpenIn})
        EXPECT_FALSE(configurator.barTintForSharer(other)) << int(other);
}

} // namespace
