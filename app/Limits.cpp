/*
 * Reads the limits and the location choice from the user's sunvale INI file, and passes the limits
 * on to the image codec and the GPU pipeline.
 */
#include "app/Limits.h"

#include "platform/gpu/Pipeline.h"
#include "platform/image/ImageCodec.h"

#include <QSettings>

void applyConfiguredLimits(qint64 maxImagePixels, int maxTextureSide)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("sunvale"), QStringLiteral("sunvale"));
    // With nothing stored, the limit in force is the fallback and so stays as it is. A stored
    // zero, negative or non-numeric value fails the later check and changes nothing.
    if (maxImagePixels <= 0)
        maxImagePixels = settings.value(QStringLiteral("limits/maxImagePixels"), imageio::pixelLimit()).toLongLong();
    if (maxTextureSide <= 0)
        maxTextureSide = settings.value(QStringLiteral("limits/maxTextureSide"), gpu::Pipeline::shared().maxTextureSide()).toInt();
    if (maxImagePixels > 0)
        imageio::setPixelLimit(maxImagePixels);
    if (maxTextureSide > 0)
        gpu::Pipeline::shared().setMaxTextureSide(maxTextureSide);
}

bool configuredKeepLocation()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("sunvale"), QStringLiteral("sunvale"));
    return settings.value(QStringLiteral("privacy/keepLocation"), false).toBool();
}
