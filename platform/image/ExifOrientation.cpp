/*
 * Finds an EXIF orientation by walking raw bytes in place, without copying them. A PNG is followed
 * chunk by chunk to its eXIf body, which then goes through the same TIFF parse that callers can
 * run directly on a bare TIFF block. The walking functions make the range checks before they read,
 * and a failed check ends in orientation 1 or false.
 */
#include "platform/image/ExifOrientation.h"

#include <QtEndian>

#include <cstring>

namespace imageio {
namespace {

// The reads make no range check, so callers must first prove that at + 2 or at + 4 lies within the
// block.
struct TiffReader {
    const uchar* data;
    qsizetype size;
    bool little;

    quint16 u16(qsizetype at) const
    {
        const uchar* p = data + at;
        return little ? quint16(p[0] | p[1] << 8) : quint16(p[0] << 8 | p[1]);
    }
    quint32 u32(qsizetype at) const
    {
        const uchar* p = data + at;
        // Each byte is widened before its shift, since 0x80 or more shifted by 24 would overflow a
        // signed int.
        return little ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
                      : quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    }
};

constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kTypeShort = 3;
constexpr qsizetype kEntrySize = 12;

} // namespace

int exifOrientation(const uchar* tiff, qsizetype size)
{
    if (!tiff || size < 8)
        return 1;
    TiffReader r{tiff, size, false};
    if (tiff[0] == 'I' && tiff[1] == 'I')
        r.little = true;
    else if (!(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    if (r.u16(2) != 42)
        return 1;
    // 64-bit arithmetic throughout: offsets and counts come from the file.
    const qint64 ifd = r.u32(4);
    if (ifd < 8 || ifd + 2 > size)
        return 1;
    const qint64 count = r.u16(ifd);
    const qint64 entries = ifd + 2;
    if (entries + count * kEntrySize > size)
        return 1; // truncated IFD: trust nothing in it
    for (qint64 i = 0; i < count; ++i) {
        const qint64 e = entries + i * kEntrySize;
        if (r.u16(e) != kOrientationTag)
            continue;
        if (r.u16(e + 2) != kTypeShort || r.u32(e + 4) != 1)
            return 1;
        // A SHORT fills the first two bytes of the four-byte value field in both byte orders, so a
        // 32-bit read would misread big-endian files.
        const int value = r.u16(e + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

bool findPngExif(const uchar* data, qsizetype size, qsizetype* offset, qsizetype* length)
{
    static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!data || size < 8 || std::memcmp(data, signature, 8) != 0)
        return false;
    qint64 pos = 8;
    while (pos + 8 <= size) {
        const qint64 chunkLength = qFromBigEndian<quint32>(data + pos);
        const uchar* type = data + pos + 4;
        if (pos + 12 + chunkLength > size)
            return false; // chunk runs past what we have
        if (std::memcmp(type, "eXIf", 4) == 0) {
            *offset = qsizetype(pos + 8);
            *length = qsizetype(chunkLength);
            return true;
        }
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            return false;
        // Length, type and CRC add 12 bytes to the body: a 13-byte IHDR at 8 puts the next chunk
        // at 33.
        pos += 12 + chunkLength;
    }
    return false;
}

int pngExifOrientation(const uchar* data, qsizetype size)
{
    qsizetype offset = 0, length = 0;
    if (!findPngExif(data, size, &offset, &length))
        return 1;
    return exifOrientation(data + offset, length);
}

} // namespace imageio
