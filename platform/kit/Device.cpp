#include "platform/kit/Device.h"

namespace kit {

namespace {

DeviceSpec& currentSpec()
{
    static DeviceSpec spec;
    return spec;
}

} // namespace

const DeviceSpec& Device::current()
{
    return currentSpec();
}

void Device::setCurrent(const DeviceSpec& spec)
{
    currentSpec() = spec;
}

std::optional<DeviceSpec> Device::named(const QString& name)
{
    DeviceSpec spec;
    spec.name = name;
    if (name == QLatin1String("phone")) {
        spec.idiom = Idiom::Phone;
        spec.screenSize = QSizeF(320, 480);
    } else if (name == QLatin1String("phone-tall")) {
        spec.idiom = Idiom::Phone;
        spec.screenSize = QSizeF(320, 568);
    } else if (name == QLatin1String("tablet")) {
        spec.idiom = Idiom::Tablet;
        spec.screenSize = QSizeF(1024, 768);
    } else {
        return std::nullopt;
    }
    return spec;
}

QStringList Device::names()
{
    return {QStringLiteral("phone"), QStringLiteral("phone-tall"), QStringLiteral("tablet")};
}

int Device::uiType()
{
    const DeviceSpec& spec = current();
    if (spec.idiom == Idiom::Tablet)
        return 2;
    const qreal tall = std::max(spec.screenSize.width(), spec.screenSize.height());
    return tall <= 480 ? 0 : 1;
}

} // namespace kit
