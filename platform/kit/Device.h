#pragma once
// The emulated device: idiom, screen size in points, scale and system version.
// Chosen once at start-up (--device, --scale, --system-version) and read by
// every screen for its layout tables.
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace kit {

enum class Idiom { Phone, Tablet };

struct DeviceProfile
{
    QString name = QStringLiteral("tablet"); // "phone", "phone-tall" or "tablet"
    Idiom idiom = Idiom::Tablet;
    QSizeF screenSize{1024, 768};            // points, in the interface orientation
    qreal scale = 1.0;                       // pixels per point
    double systemVersion = 7.0;
};

class Device
{
public:
    static const DeviceProfile& current();
    static void setCurrent(const DeviceProfile& profile);

    // The device for a name: "phone" 320 × 480, "phone-tall" 320 × 568, both
    // portrait; "tablet" 1024 × 768, landscape. Scale 1 and version 7.0.
    static std::optional<DeviceProfile> named(const QString& name);
    static QStringList names();

    static Idiom idiom() { return current().idiom; }
    static bool isPhone() { return current().idiom == Idiom::Phone; }
    static bool isTablet() { return current().idiom == Idiom::Tablet; }
    static QSizeF screenSize() { return current().screenSize; }
    static qreal scale() { return current().scale; }
    static double systemVersion() { return current().systemVersion; }
    // 0: a phone whose screen is at most 480 points tall; 1: a taller phone;
    // 2: a tablet.
    static int uiType();
    // System version 7 or later.
    static bool isIOS7() { return current().systemVersion >= 7.0; }
};

} // namespace kit
