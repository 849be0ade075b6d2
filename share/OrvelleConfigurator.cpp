/*
 * Answers the sharing layer from the current service settings, which are looked up on every call,
 * so no copy kept here can go stale.
 */
#include "share/OrvelleConfigurator.h"

#include "platform/settings/ServiceSettings.h"
#include "platform/store/StorePages.h"

namespace {

const services::ServiceSettings& settings()
{
    return services::ServiceSettings::current();
}

} // namespace

QString OrvelleConfigurator::appName() const
{
    return QStringLiteral("Sunvale");
}

QString OrvelleConfigurator::appUrl() const
{
    // An empty host or identifier yields an invalid page, which becomes an empty string here.
    const QUrl page = store::appPageUrl(settings().storeHost, settings().storeId);
    return page.isValid() ? page.toString(QUrl::FullyEncoded) : QString();
}

QString OrvelleConfigurator::facebookAppId() const
{
    return settings().facebookAppId;
}

QString OrvelleConfigurator::shortenerLogin() const
{
    return settings().shortenerLogin;
}

QString OrvelleConfigurator::shortenerKey() const
{
    return settings().shortenerKey;
}

std::optional<QColor> OrvelleConfigurator::barTintForSharer(services::SharerKind kind) const
{
    switch (kind) {
    case services::SharerKind::Facebook:
        // The components are fractions of 255: this is 59, 89, 152, and the Twitter tint below is
        // 0, 151, 222.
        return QColor::fromRgbF(0.23137255f, 0.34901962f, 0.59607846f);
    case services::SharerKind::Twitter:
        return QColor::fromRgbF(0.0f, 0.5921569f, 0.87058824f);
    default:
        // No value means that this class sets no tint for the sharer.
        return std::nullopt;
    }
}
