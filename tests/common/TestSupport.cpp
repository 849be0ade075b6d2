/*
 * Gives tests scratch directories, a computed picture, encoded bytes and a measure of how far two
 * pictures differ.
 */
#include "tests/common/TestSupport.h"

#include <QBuffer>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace testsupport {

QTemporaryDir& scratch()
{
    static std::unique_ptr<QTemporaryDir> dir;
    // Every call replaces the directory and deletes the previous one with its files, so references
    // and paths from an earlier call end here.
    dir = std::make_unique<QTemporaryDir>();
    return *dir;
}

QImage gradientImage(int width, int height)
{
    QImage img(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        auto* row = img.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Runs from 0 in the first column to 255 in the last: at width 5, x = 1 gives 255 / 4
            // = 63. A width of 1 would divide by zero.
            row[4 * x + 0] = static_cast<uchar>(width > 1 ? x * 255 / (width - 1) : 0);
            row[4 * x + 1] = static_cast<uchar>(height > 1 ? y * 255 / (height - 1) : 0);
            // Wraps at 256: x = 20, y = 10 gives 270, stored as 14.
            row[4 * x + 2] = static_cast<uchar>((x * 7 + y * 13) & 0xff);
            row[4 * x + 3] = 255;
        }
    }
    return img;
}

QByteArray encoded(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

int maxChannelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage ca = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage cb = b.convertToFormat(QImage::Format_RGBA8888);
    int worst = 0;
    for (int y = 0; y < ca.height(); ++y) {
        const uchar* ra = ca.constScanLine(y);
        const uchar* rb = cb.constScanLine(y);
        // Four bytes a pixel, so alpha counts too.
        for (int i = 0; i < ca.width() * 4; ++i)
            worst = std::max(worst, std::abs(int(ra[i]) - int(rb[i])));
    }
    return worst;
}

QString dataPath(const QString& name)
{
    return QStringLiteral(SUNVALE_TEST_DATA_DIR "/") + name;
}

} // namespace testsupport
