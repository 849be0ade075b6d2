#include "platform/image/ImageCodec.h"
#include "platform/image/LargeImage.h"

#include "platform/image/ColourSpace.h"
#include "platform/image/ExifOrientation.h"
#include "platform/image/JpegBands.h"
#include "platform/image/JpegEncoder.h"
#include "platform/image/JpegHeader.h"
#include "platform/image/Orientation.h"
#include "platform/image/PngDecoder.h"
#include "platform/kit/Localization.h"
#include "platform/storage/Directories.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <new>
#include <stdexcept>

namespace imageio {
namespace {

std::atomic<qint64> gPixelLimit{100'000'000};

// How much of a file is read to find a JPEG's frame size before the rest:
// enough for the usual APP segments, so an oversized picture is refused
// without reading it all.
constexpr qint64 kHeaderProbe = 256 * 1024;
// Where peekSize gives up looking for the frame header.
constexpr qint64 kHeaderSearchLimit = 16 * 1024 * 1024;

// What fileSizeLimit allows per pixel of the pixel limit, and on top of it.
// The fattest encodings of a picture that any of our readers takes are
// uncompressed ones: a 16-bit RGBA TIFF holds 8 bytes a pixel, a PNG of the
// same in stored (uncompressed) deflate blocks 8 bytes a pixel plus a filter
// byte a row and 5 bytes of framing every 64 KiB, and a 32-bit float RGBA TIFF
// 16 bytes a pixel. A JPEG takes a few bytes a pixel at most, even at quality
// 100 with a second full-size picture in a multi-picture file. Around the
// pixels come metadata that does not grow with them, or not much: EXIF with
// its thumbnail, ICC profiles, XMP, Photoshop resources, a camera's preview.
// 16 bytes a pixel plus 256 MiB holds each of these with room to spare, twice
// over for the uncompressed 16-bit files, while a file of many gigabytes with a
// small picture's header in front (which would otherwise be read whole into
// memory) is refused from its size alone.
constexpr qint64 kFileBytesPerPixel = 16;
constexpr qint64 kFileHeadroom = qint64(256) << 20;

DecodedImage failure(ImageError error, QString message = {})
{
    DecodedImage d;
    d.error = error;
    d.message = message.isEmpty() ? errorMessage(error) : std::move(message);
    return d;
}

// What every entry point gives for an exception from below: running out of
// memory is the one to expect (a QByteArray or std::vector that cannot grow),
// and for the user it means the file is too large to open here.
DecodedImage failureFromException(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e))
        return failure(ImageError::FileTooLarge);
    return failure(ImageError::Corrupt);
}

// The dimension checks every decoder makes before it decodes a pixel.
std::optional<DecodedImage> checkDimensions(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0)
        return failure(ImageError::Corrupt);
    if (width > kMaxSide || height > kMaxSide) {
        return failure(ImageError::TooLarge, QStringLiteral("The picture is too large: %1 × %2 pixels, "
                                                            "the longest side allowed is %3.")
                                                 .arg(width)
                                                 .arg(height)
                                                 .arg(kMaxSide));
    }
    const qint64 limit = pixelLimit();
    const qint64 pixels = width * height;
    if (pixels > limit) {
        DecodedImage refused
            = failure(ImageError::TooLarge, QStringLiteral("The picture is too large: %1 megapixels, the limit is %2.")
                                                .arg(megapixelText(pixels), megapixelText(limit)));
        refused.pixels = pixels;
        refused.limit = limit;
        return refused;
    }
    return std::nullopt;
}

// Workers for a JPEG with restart markers; small pictures are not worth a thread.
int decodeThreads(qint64 pixels)
{
    if (pixels < 1'000'000)
        return 1;
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

struct TjHandle {
    tjhandle handle;
    explicit TjHandle(tjhandle h) : handle(h) {}
    ~TjHandle()
    {
        if (handle)
            tjDestroy(handle);
    }
    TjHandle(const TjHandle&) = delete;
    TjHandle& operator=(const TjHandle&) = delete;
};

// Adobe-style CMYK JPEGs store inverted ink values, so the product of a channel
// with K is already the RGB value.
void cmykToRgbx(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            const int k = p[3];
            p[0] = uchar((p[0] * k + 127) / 255);
            p[1] = uchar((p[1] * k + 127) / 255);
            p[2] = uchar((p[2] * k + 127) / 255);
            p[3] = 255;
        }
    }
}

DecodedImage decodeJpeg(const uchar* data, qsizetype size)
{
    const JpegHeader header = scanJpegHeader(data, size);
    TjHandle tj(tjInitDecompress());
    if (!tj.handle)
        return failure(ImageError::Corrupt);
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.handle, data, static_cast<unsigned long>(size), &width, &height, &subsampling,
                            &colorspace) != 0) {
        return failure(ImageError::Corrupt);
    }
    if (auto refused = checkDimensions(width, height))
        return *refused;

    QImage image = allocateLargeImage(QSize(width, height), QImage::Format_RGBX8888);
    if (image.isNull())
        return failure(ImageError::FileTooLarge);
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    // A warning (for instance a premature end of data, which libjpeg would paper
    // over with grey) stops the decode and counts as damage. The scan limit
    // bounds the work a hostile progressive file can ask for.
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    const int pixelFormat = cmyk ? TJPF_CMYK : TJPF_RGBX;
    const bool decoded = decodeInBands(data, size, image, pixelFormat, flags, decodeThreads(qint64(width) * height))
        || tjDecompress2(tj.handle, data, static_cast<unsigned long>(size), image.bits(), width,
                         static_cast<int>(image.bytesPerLine()), height, pixelFormat, flags)
            == 0;
    if (!decoded)
        return failure(ImageError::Corrupt);
    if (cmyk)
        cmykToRgbx(image);
    else
        convertToSRgb(image, rgbColourSpaceFromIcc(jpegIccProfile(data, header)));

    DecodedImage result;
    result.image = applyOrientation(std::move(image), header.orientation);
    if (result.image.isNull())
        return failure(ImageError::FileTooLarge);
    if (header.exifSize > 0)
        result.exif = QByteArray(reinterpret_cast<const char*>(data + header.exifOffset), header.exifSize);
    return result;
}

// Opaque pictures as RGBX8888, others as straight RGBA8888.
QImage toFrameFormat(QImage image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGBX8888);
    image.convertTo(QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* p = image.constScanLine(y) + 3;
        for (int x = 0; x < image.width(); ++x, p += 4) {
            if (*p != 255)
                return image;
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGBX8888);
    return image;
}

// What every decoder but the JPEG one ends with: sRGB colours (from the
// profile Qt's reader found, converted at the precision it read), the
// orientation (of a PNG eXIf chunk, which Qt's PNG reader does not look at),
// the frame format and a device pixel ratio of 1.
DecodedImage finishDecoded(QImage image, int orientation)
{
    convertToSRgb(image, image.colorSpace());
    image = applyOrientation(std::move(image), orientation);
    DecodedImage result;
    result.image = toFrameFormat(std::move(image));
    if (result.image.isNull())
        return failure(ImageError::FileTooLarge);
    result.image.setDevicePixelRatio(1.0);
    return result;
}

void prepareReader(QImageReader& reader)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // Our own pixel limit governs; Qt's allocation limit must not refuse what it
    // allows (up to 8 bytes a pixel for 16-bit formats).
    const qint64 megabytes = pixelLimit() * 8 / (1024 * 1024) + 1;
    reader.setAllocationLimit(int(std::min<qint64>(megabytes, INT_MAX)));
}

// Qt applies the orientations it knows of itself; `pngOrientation` is the one
// of a PNG eXIf chunk, which Qt's PNG reader does not look at.
DecodedImage decodeWithReader(QIODevice* device, int pngOrientation)
{
    QImageReader reader(device);
    prepareReader(reader);
    if (!reader.canRead())
        return failure(ImageError::NotAnImage);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        if (auto refused = checkDimensions(stored.width(), stored.height()))
            return *refused;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return failure(reader.error() == QImageReader::UnsupportedFormatError ? ImageError::NotAnImage
                                                                              : ImageError::Corrupt);
    }
    if (auto refused = checkDimensions(image.width(), image.height()))
        return *refused;
    const bool turned = reader.transformation() != QImageIOHandler::TransformationNone;
    return finishDecoded(std::move(image), turned ? 1 : pngOrientation);
}

// The plain 8-bit RGB and RGBA PNGs (the lookup tables among them) through our
// own decoder, with the same orientation and frame format as through Qt's
// reader; nothing when it declines the file, which then goes to Qt's reader.
std::optional<DecodedImage> decodeWithPngDecoder(const QByteArray& bytes, int pngOrientation)
{
    std::optional<QImage> image
        = decodePlainPng(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), pixelLimit());
    if (!image)
        return std::nullopt;
    return finishDecoded(std::move(*image), pngOrientation);
}

std::optional<QSize> peekWithReader(QIODevice* device, int pngOrientation)
{
    QImageReader reader(device);
    prepareReader(reader);
    if (!reader.canRead())
        return std::nullopt;
    const QSize stored = reader.size();
    if (!stored.isValid())
        return std::nullopt;
    if (reader.transformation() == QImageIOHandler::TransformationNone)
        return orientedSize(stored, pngOrientation);
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

int pngOrientationOf(const QByteArray& bytes)
{
    return pngExifOrientation(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

bool isJpeg(const QByteArray& bytes)
{
    return hasJpegSignature(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

// The rest of a file after the `bytes` already read from it, appended straight
// into place without a second buffer; false when reading fails.
bool readRest(QFile& file, QByteArray& bytes)
{
    const qsizetype have = bytes.size();
    const qint64 total = file.size();
    if (total > have) {
        bytes.resize(qsizetype(total));
        const qint64 got = file.read(bytes.data() + have, total - have);
        if (got < 0)
            return false;
        bytes.truncate(have + qsizetype(got));
    }
    return true;
}

} // namespace

QString errorMessage(ImageError error)
{
    switch (error) {
    case ImageError::None:
        return {};
    case ImageError::Missing:
        return QStringLiteral(SUNVALE_TEXT("The file does not exist."));
    case ImageError::Unreadable:
        return QStringLiteral(SUNVALE_TEXT("The file cannot be read."));
    case ImageError::Empty:
        return QStringLiteral(SUNVALE_TEXT("The file is empty."));
    case ImageError::NotAnImage:
        return QStringLiteral(SUNVALE_TEXT("The file is not a picture."));
    case ImageError::Corrupt:
        return QStringLiteral(SUNVALE_TEXT("The picture is damaged or incomplete."));
    case ImageError::TooLarge:
        return QStringLiteral(SUNVALE_TEXT("The picture is too large."));
    case ImageError::WriteFailed:
        return QStringLiteral(SUNVALE_TEXT("The picture could not be saved."));
    case ImageError::FileTooLarge:
        return QStringLiteral(SUNVALE_TEXT("The file is too large."));
    }
    return {};
}

QString megapixelText(qint64 pixels)
{
    if (pixels <= 0)
        return QStringLiteral("0");
    // The unit to round up to, in pixels: a tenth of a megapixel from 1
    // megapixel, else the second significant digit.
    qint64 unit = 100'000;
    if (pixels < 1'000'000) {
        unit = 1;
        while (pixels >= unit * 100)
            unit *= 10;
    }
    const qint64 rounded = (pixels / unit + (pixels % unit != 0)) * unit;
    QString text = QString::number(rounded / 1'000'000);
    const qint64 fraction = rounded % 1'000'000;
    if (fraction != 0) {
        QString digits = QString::number(fraction).rightJustified(6, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text;
}

qint64 fileSizeLimit()
{
    // kMaxSide squared bounds the pixels whatever the limit, so this cannot overflow.
    const qint64 pixels = std::min(pixelLimit(), qint64(kMaxSide) * kMaxSide);
    return pixels * kFileBytesPerPixel + kFileHeadroom;
}

void setPixelLimit(qint64 pixels)
{
    gPixelLimit.store(std::max<qint64>(pixels, 1));
}

qint64 pixelLimit()
{
    return gPixelLimit.load();
}

namespace {

// A PNG's eXIf chunk as the EXIF block a JPEG would carry.
QByteArray pngExifBlock(const QByteArray& bytes)
{
    qsizetype offset = 0, length = 0;
    constexpr qsizetype kLargestSegmentTiff = 65533 - 6;
    if (!findPngExif(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), &offset, &length)
        || length > kLargestSegmentTiff || length < 8)
        return {};
    return QByteArray("Exif\0\0", 6) + bytes.mid(offset, length);
}

DecodedImage withPngExif(DecodedImage decoded, const QByteArray& bytes)
{
    if (decoded)
        decoded.exif = pngExifBlock(bytes);
    return decoded;
}

// A file other than a JPEG, read whole: a plain PNG through our own decoder, a
// damaged PNG refused, anything else through Qt's reader.
DecodedImage decodeWhole(const QByteArray& bytes)
{
    const int pngOrientation = pngOrientationOf(bytes);
    if (auto png = decodeWithPngDecoder(bytes, pngOrientation))
        return withPngExif(std::move(*png), bytes);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (hasPngSignature(data, bytes.size()) && !pngStructureIsSound(data, bytes.size()))
        return failure(ImageError::Corrupt);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return withPngExif(decodeWithReader(&buffer, pngOrientation), bytes);
}

DecodedImage decodeBytesUnguarded(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return failure(ImageError::Empty);
    if (bytes.size() > fileSizeLimit())
        return failure(ImageError::FileTooLarge);
    if (isJpeg(bytes))
        return decodeJpeg(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    return decodeWhole(bytes);
}

DecodedImage decodeFileUnguarded(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) // a dangling link counts as missing
        return failure(ImageError::Missing);
    if (info.isDir())
        return failure(ImageError::Unreadable);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(ImageError::Unreadable);
    // Before a byte is read: below, JPEGs and plain PNGs are read whole.
    if (file.size() > fileSizeLimit())
        return failure(ImageError::FileTooLarge);

    QByteArray bytes = file.read(kHeaderProbe);
    if (bytes.isEmpty())
        return failure(file.error() == QFileDevice::NoError ? ImageError::Empty : ImageError::Unreadable);
    if (hasPngSignature(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size())) {
        // PNGs are read whole: their chunks are checked before any reader sees them.
        if (!readRest(file, bytes))
            return failure(ImageError::Unreadable);
        return decodeWhole(bytes);
    }
    if (!isJpeg(bytes)) {
        // As ever, the orientation is looked for in the first bytes only.
        const int pngOrientation = pngOrientationOf(bytes);
        if (looksLikePlainPng(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), pixelLimit())
            && readRest(file, bytes)) {
            if (auto png = decodeWithPngDecoder(bytes, pngOrientation))
                return std::move(*png);
        }
        // Anything else, and a plain PNG the decoder declines, from the start
        // through Qt's reader.
        if (!file.seek(0))
            return failure(ImageError::Unreadable);
        return decodeWithReader(&file, pngOrientation);
    }
    // Refuse an oversized JPEG from its header before reading the rest.
    const JpegHeader header = scanJpegHeader(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    if (header.hasFrame) {
        if (auto refused = checkDimensions(header.width, header.height))
            return *refused;
    }
    if (!readRest(file, bytes))
        return failure(ImageError::Unreadable);
    return decodeJpeg(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

std::optional<QSize> peekSizeUnguarded(const QString& path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(kHeaderProbe);
    if (!isJpeg(bytes)) {
        if (bytes.isEmpty() || !file.seek(0))
            return std::nullopt;
        return peekWithReader(&file, pngOrientationOf(bytes));
    }
    JpegHeader header = scanJpegHeader(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    while (!header.hasFrame && !file.atEnd() && bytes.size() < kHeaderSearchLimit) {
        // Unusually long APP segments: read on until the frame header shows up.
        const QByteArray more = file.read(4 * kHeaderProbe);
        if (more.isEmpty())
            break;
        bytes.append(more);
        header = scanJpegHeader(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    }
    if (!header.hasFrame || header.width <= 0 || header.height <= 0)
        return std::nullopt;
    return orientedSize(QSize(header.width, header.height), header.orientation);
}

} // namespace

// The entry points promise that nothing throws: an exception from below (in
// practice std::bad_alloc) becomes an error value here.
DecodedImage decodeBytes(const QByteArray& bytes)
{
    try {
        return decodeBytesUnguarded(bytes);
    } catch (const std::exception& e) {
        return failureFromException(e);
    }
}

DecodedImage decodeFile(const QString& path)
{
    try {
        return decodeFileUnguarded(path);
    } catch (const std::exception& e) {
        return failureFromException(e);
    }
}

std::optional<QSize> peekSize(const QString& path)
{
    try {
        return peekSizeUnguarded(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QByteArray encodeJpeg(const QImage& image, int quality)
{
    return JpegEncoder::encode(image, quality);
}

ImageError saveJpeg(const QImage& image, const QString& path, int quality)
{
    if (image.isNull())
        return ImageError::Empty;
    const QByteArray bytes = encodeJpeg(image, quality);
    if (bytes.isEmpty())
        return ImageError::WriteFailed;
    return storage::writeFileAtomically(path, bytes) ? ImageError::None : ImageError::WriteFailed;
}

} // namespace imageio
