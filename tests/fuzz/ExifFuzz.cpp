// The EXIF orientation reader on raw TIFF structures, and the same bytes
// wrapped the two ways files carry them (a PNG eXIf chunk, a JPEG APP1
// segment): the answer is always 1..8 and the same all three ways.
#include "tests/fuzz/FuzzSupport.h"

#include "platform/image/ExifOrientation.h"
#include "platform/image/JpegHeader.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>

namespace {

void appendBig32(QByteArray& out, quint32 v)
{
    uchar b[4];
    qToBigEndian(v, b);
    out.append(reinterpret_cast<const char*>(b), 4);
}

QByteArray inPng(const uchar* tiff, qsizetype size)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendBig32(png, quint32(size));
    png.append("eXIf");
    png.append(reinterpret_cast<const char*>(tiff), size);
    appendBig32(png, 0); // the CRC, which the orientation reader does not check
    png.append("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return png;
}

QByteArray inJpeg(const uchar* tiff, qsizetype size)
{
    QByteArray jpeg("\xff\xd8\xff\xe1", 4);
    const qsizetype length = 2 + 6 + size;
    jpeg.append(char(length >> 8));
    jpeg.append(char(length & 0xFF));
    jpeg.append("Exif\0\0", 6);
    jpeg.append(reinterpret_cast<const char*>(tiff), size);
    jpeg.append("\xff\xd9", 2);
    return jpeg;
}

const uchar* u(const QByteArray& b) { return reinterpret_cast<const uchar*>(b.constData()); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    const qsizetype n = qsizetype(size);

    const int tiff = imageio::exifOrientation(bytes, n);
    fuzz::check(tiff >= 1 && tiff <= 8, "exifOrientation out of 1..8");

    // The input may itself be a PNG.
    const int png = imageio::pngExifOrientation(bytes, n);
    fuzz::check(png >= 1 && png <= 8, "pngExifOrientation out of 1..8");

    const QByteArray wrappedPng = inPng(bytes, n);
    fuzz::check(imageio::pngExifOrientation(u(wrappedPng), wrappedPng.size()) == tiff,
                "the eXIf chunk reads differently from its TIFF structure");
    if (n <= 0xFFFF - 8) {
        const QByteArray wrappedJpeg = inJpeg(bytes, n);
        fuzz::check(imageio::scanJpegHeader(u(wrappedJpeg), wrappedJpeg.size()).orientation == tiff,
                    "the APP1 segment reads differently from its TIFF structure");
    }
    return 0;
}
