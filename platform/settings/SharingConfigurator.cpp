/*
 * Keeps one configurator for the process behind a mutex and answers its values by key. setShared()
 * swaps the object, and configurationValue() asks the current one through its virtual getters, so
 * an installed subclass decides the answers.
 */
#include "platform/settings/SharingConfigurator.h"

#include <QMutex>
#include <QMutexLocker>

namespace services {

namespace {

QMutex& sharedMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<SharingConfigurator>& sharedConfigurator()
{
    static std::shared_ptr<SharingConfigurator> configurator = std::make_shared<SharingConfigurator>();
    return configurator;
}

} // namespace

SharingConfigurator::~SharingConfigurator() = default;

const SharingConfigurator& SharingConfigurator::shared()
{
    QMutexLocker lock(&sharedMutex());
    return *sharedConfigurator();
}

void SharingConfigurator::setShared(std::shared_ptr<SharingConfigurator> configurator)
{
    QMutexLocker lock(&sharedMutex());
    // A null pointer brings back a plain default object, so shared() has something to dereference.
    sharedConfigurator() = configurator ? std::move(configurator) : std::make_shared<SharingConfigurator>();
}

QVariant SharingConfigurator::configurationValue(const QString& key)
{
    // The lock is released again before a getter runs, so an override may itself call shared().
    const SharingConfigurator& c = shared();
    if (key == QLatin1String("appName"))
        return c.appName();
    if (key == QLatin1String("appURL"))
        return c.appUrl();
    if (key == QLatin1String("facebookAppID"))
        return c.facebookAppId();
    if (key == QLatin1String("facebookLocalAppID"))
        return c.facebookLocalAppId();
    if (key == QLatin1String("forceLegacyFacebookPosting"))
        return c.forceLegacyFacebookPosting();
    if (key == QLatin1String("shortenerLogin"))
        return c.shortenerLogin();
    if (key == QLatin1String("shortenerKey"))
        return c.shortenerKey();
    return {};
}

} // namespace services
