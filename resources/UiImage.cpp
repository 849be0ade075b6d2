#include "resources/UiImage.h"

#include "resources/Resources.h"

#include <QCache>
#include <QFile>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

// The text under which every image carries the name it was asked for by.
constexpr char kNameKey[] = "sunvale-ui-image";

// Decoded images by pixel ratio and resource name. Consoles ask for the same few images again and
// again ("Line.png", the slider parts); QImage shares its pixels, so a hit costs no
// copy. Bounded in kilobytes so that asking for big pictures cannot grow it.
QMutex cacheMutex;
QCache<QString, QImage> cache(8 * 1024);

// The image stored under name, at the given pixel ratio. The cached copy already
// carries the ratio, so no caller has to change it (which would copy the pixels).
QImage decode(const QString& name, qreal devicePixelRatio, const QString& baseName)
{
    const QString key = QString::number(devicePixelRatio) + QLatin1Char(':') + name;
    {
        QMutexLocker lock(&cacheMutex);
        if (const QImage* hit = cache.object(key))
            return *hit;
    }
    const QString path = resourcePath(name);
    if (!QFile::exists(path))
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The formats the painter draws fastest; palette PNGs would be converted on
    // every draw otherwise.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    // Tagged before it is shared: setting text on a shared image copies it.
    image.setText(QString::fromLatin1(kNameKey), baseName);
    QMutexLocker lock(&cacheMutex);
    const int cost = int(std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    cache.insert(key, new QImage(image), cost);
    return image;
}

} // namespace

QString doubleScaleName(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash + 1)
        return name + QStringLiteral("@2x");
    return name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

QImage uiImage(const QString& name, qreal scale)
{
    if (name.isEmpty())
        return {};
    if (scale >= 1.5) {
        const QImage image = decode(doubleScaleName(name), 2.0, name);
        if (!image.isNull())
            return image;
    }
    return decode(name, 1.0, name);
}

QString uiImageName(const QImage& image)
{
    return image.text(QString::fromLatin1(kNameKey));
}
