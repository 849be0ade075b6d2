#include "edit/ImageInfo.h"

#include "platform/image/ImageCodec.h"
#include "platform/storage/Directories.h"

#include <QDir>
#include <QFile>

QString ImageInfo::getTempDirectory()
{
    const QString base = storage::temporaryDirectory();
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(QStringLiteral("Temp"));
}

QString ImageInfo::cacheFilePath()
{
    const QString dir = getTempDirectory();
    if (dir.isEmpty())
        return {};
    return QDir(dir).filePath(QStringLiteral("Image_Cache_Original.pic"));
}

void ImageInfo::setImage(const QImage& photo)
{
    const QString dir = getTempDirectory();
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QString path = cacheFilePath();
    // The old photo goes first: should the write fail, the export finds no photo
    // rather than a stale one that no longer matches the preview.
    if (QFile::exists(path))
        QFile::remove(path);
    if (photo.isNull())
        return;
    imageio::saveJpeg(photo, path, 100);
}

QImage ImageInfo::image() const
{
    const QString path = cacheFilePath();
    if (path.isEmpty() || !QFile::exists(path))
        return {};
    imageio::DecodedImage decoded = imageio::decodeFile(path);
    if (!decoded)
        return {};
    decoded.image.setDevicePixelRatio(1.0);
    return std::move(decoded.image);
}
