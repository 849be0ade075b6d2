/*
 * Holds the one current device profile for the process and builds the three named ones. The static
 * queries read whatever setCurrent() stored last, or the tablet defaults before that.
 */
#include "platform/kit/Device.h"

namespace kit {

namespace {

DeviceProfile& currentProfile()
{
    // Created on first use, so callers running during static initialisation find it constructed.
    static DeviceProfile profile;
    return profile;
}

} // namespace

const DeviceProfile& Device::current()
{
    return currentProfile();
}

void Device::setCurrent(const DeviceProfile& profile)
{
    currentProfile() = profile;
}

std::optional<DeviceProfile> Device::named(const QString& name)
{
    DeviceProfile profile;
    profile.name = name;
    if (name == QLatin1String("phone")) {
        profile.idiom = Idiom::Phone;
        profile.screenSize = QSizeF(320, 480);
    } else if (name == QLatin1String("phone-tall")) {
        profile.idiom = Idiom::Phone;
        profile.screenSize = QSizeF(320, 568);
    } else if (name == QLatin1String("tablet")) {
        profile.idiom = Idiom::Tablet;
        profile.screenSize = QSizeF(1024, 768);
    } else {
        return std::nullopt;
    }
    return profile;
}

QStringList Device::names()
{
    return {QStringLiteral("phone"), QStringLiteral("phone-tall"), QStringLiteral("tablet")};
}

int Device::uiType()
{
    const DeviceProfile& profile = current();
    if (profile.idiom == Idiom::Tablet)
        return 2;
    // The longer side counts, so orientation does not matter: 320 × 480 gives 480 and type 0, 320
    // × 568 gives 568 and type 1.
    const qreal tall = std::max(profile.screenSize.width(), profile.screenSize.height());
    return tall <= 480 ? 0 : 1;
}

} // namespace kit
