#pragma once
// What the engagement suites share: configured services, a scratch user
// defaults file, a window for alerts, and a catcher for the URLs the app opens.
#include "platform/kit/Device.h"
#include "platform/kit/UserDefaults.h"
#include "platform/kit/screens/AlertView.h"
#include "platform/kit/Application.h"
#include "platform/settings/ServiceSettings.h"

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace sharetest {

// Receives the https URLs kit::openUrl hands to the desktop while it exists.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

inline services::ServiceSettings configuredServices()
{
    services::ServiceSettings s;
    s.storeId = QStringLiteral("123456789");
    s.storeHost = QStringLiteral("store.example");
    s.lookupHost = QStringLiteral("lookup.example");
    s.facebookAppId = QStringLiteral("112233445566778");
    s.weChatAppId = QStringLiteral("wxd0e1f2a3b4c5d6e7");
    s.shortenerLogin = QStringLiteral("shortlogin42");
    s.shortenerKey = QStringLiteral("R_0123456789abcdef0123456789abcdef");
    s.adBannerUnit = QStringLiteral("unit-banner-0001/1111111111");
    s.adInterstitialUnit = QStringLiteral("unit-splash-0001/2222222222");
    return s;
}

// The user defaults in a scratch file, the given services and device, and a
// window for alerts, for one test.
class Environment
{
public:
    explicit Environment(const QString& device = QStringLiteral("phone"),
                         const services::ServiceSettings& settings = configuredServices())
    {
        kit::UserDefaults::setStandardFile(m_dir.filePath(QStringLiteral("defaults.conf")));
        services::ServiceSettings::setCurrent(settings);
        kit::Device::setCurrent(*kit::Device::named(device));
        m_window = std::make_unique<kit::Window>(kit::Device::current());
    }
    ~Environment()
    {
        kit::UserDefaults::setStandardFile(QString());
        services::ServiceSettings::setCurrent(services::ServiceSettings());
    }
    kit::Window* window() const { return m_window.get(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<kit::Window> m_window;
};

} // namespace sharetest
