#include "platform/image/ColourSpace.h"

#include <QColorTransform>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace imageio {
namespace {

// Below this many pixels a second thread costs more than it saves.
constexpr qint64 kParallelThreshold = 1'000'000;
constexpr int kMaxThreads = 8;

// The formats Qt's colour transform works on directly; the frame formats go
// through them.
bool isTransformFormat(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
}

bool isBandFormat(QImage::Format format)
{
    return isTransformFormat(format) || format == QImage::Format_RGBX8888 || format == QImage::Format_RGBA8888;
}

// `height` rows from `rows` on, converted in place.
void convertRows(uchar* rows, int width, int height, qsizetype stride, QImage::Format format,
                 const QColorTransform& transform)
{
    if (isTransformFormat(format)) {
        // An image over our own rows: the transform works on them where they are.
        QImage band(rows, width, height, stride, format);
        band.applyColorTransform(transform);
        return;
    }
    const QImage band(static_cast<const uchar*>(rows), width, height, stride, format);
    QImage work = band.convertToFormat(format == QImage::Format_RGBA8888 ? QImage::Format_ARGB32
                                                                          : QImage::Format_RGB32);
    work.applyColorTransform(transform);
    work.convertTo(format);
    const qsizetype rowBytes = std::min(stride, work.bytesPerLine());
    for (int y = 0; y < height; ++y)
        std::memcpy(rows + y * stride, work.constScanLine(y), size_t(rowBytes));
}

} // namespace

QByteArray jpegIccProfile(const uchar* data, const JpegHeader& header)
{
    const auto& chunks = header.iccChunks;
    if (chunks.empty())
        return {};
    const int count = chunks.front().count;
    if (count < 1 || qsizetype(chunks.size()) != count)
        return {};
    std::vector<const JpegHeader::IccChunk*> ordered(size_t(count), nullptr);
    for (const JpegHeader::IccChunk& chunk : chunks) {
        if (chunk.count != count || chunk.sequence < 1 || chunk.sequence > count || ordered[size_t(chunk.sequence - 1)])
            return {};
        ordered[size_t(chunk.sequence - 1)] = &chunk;
    }
    QByteArray profile;
    for (const JpegHeader::IccChunk* chunk : ordered)
        profile.append(reinterpret_cast<const char*>(data + chunk->offset), chunk->size);
    return profile;
}

QColorSpace rgbColourSpaceFromIcc(const QByteArray& profile)
{
    // The header's data colour space, at byte 16, must be RGB: the pixels are.
    if (profile.size() < 128 || std::memcmp(profile.constData() + 16, "RGB ", 4) != 0)
        return {};
    return QColorSpace::fromIccProfile(profile);
}

bool isSRgbInEffect(const QColorSpace& space)
{
    if (!space.isValid())
        return false;
    if (space == QColorSpace(QColorSpace::SRgb))
        return true;
    const QColorTransform transform = space.transformationToColorSpace(QColorSpace::SRgb);
    if (transform.isIdentity())
        return true;
    auto moves = [&](int r, int g, int b) {
        const QRgb mapped = transform.map(qRgb(r, g, b));
        return std::abs(qRed(mapped) - r) > 1 || std::abs(qGreen(mapped) - g) > 1 || std::abs(qBlue(mapped) - b) > 1;
    };
    // Every grey, where curves differ, and a lattice of colours, where primaries do.
    for (int v = 0; v < 256; ++v) {
        if (moves(v, v, v))
            return false;
    }
    static constexpr int kLevels[] = {0, 8, 32, 64, 128, 192, 255};
    for (int r : kLevels) {
        for (int g : kLevels) {
            for (int b : kLevels) {
                if (moves(r, g, b))
                    return false;
            }
        }
    }
    return true;
}

bool convertToSRgb(QImage& image, const QColorSpace& space)
{
    if (image.isNull() || !space.isValid())
        return false;
    if (isSRgbInEffect(space)) {
        image.setColorSpace(QColorSpace::SRgb);
        return false;
    }
    const QColorTransform transform = space.transformationToColorSpace(QColorSpace::SRgb);
    const qint64 pixels = qint64(image.width()) * image.height();
    const int threads = pixels < kParallelThreshold ? 1 : std::clamp(QThread::idealThreadCount(), 1, kMaxThreads);
    if (!isBandFormat(image.format())) {
        // Other formats (16-bit and float ones among them) at their own precision.
        image.applyColorTransform(transform);
    } else {
        // The rows are taken once, here: scanLine() on the workers would each
        // touch the image's shared bookkeeping.
        uchar* const bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        const int bands = std::min(threads, image.height());
        auto rowOf = [&](int band) { return int(qint64(image.height()) * band / bands); };
        auto convertBand = [&](int band) {
            convertRows(bits + rowOf(band) * stride, image.width(), rowOf(band + 1) - rowOf(band), stride,
                        image.format(), transform);
        };
        std::vector<std::jthread> workers;
        for (int band = 1; band < bands; ++band)
            workers.emplace_back(convertBand, band);
        convertBand(0);
    }
    image.setColorSpace(QColorSpace::SRgb);
    return true;
}

} // namespace imageio
