#pragma once
// Pictures and byte-level surgery for the codec tests.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace codecfixtures {

// Smooth and asymmetric: red grows to the right, green downwards, and the
// top-left quarter is brighter blue, so any turn or mirror shows. Smooth
// content keeps JPEG's error small and even.
inline QImage uprightPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBX8888);
    for (int y = 0; y < height; ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = uchar(20 + x * 200 / std::max(1, width - 1));
            p[1] = uchar(20 + y * 200 / std::max(1, height - 1));
            p[2] = uchar(x < width / 2 && y < height / 2 ? 200 : 60);
            p[3] = 255;
        }
    }
    return image;
}

// A TIFF structure with one IFD0 entry, as carried in an EXIF segment.
inline QByteArray tiffWithEntry(bool bigEndian, quint16 tag, quint16 type, quint32 count, quint16 value)
{
    QByteArray t;
    auto u16 = [&](quint16 v) {
        if (bigEndian) {
            t.append(char(v >> 8));
            t.append(char(v & 0xFF));
        } else {
            t.append(char(v & 0xFF));
            t.append(char(v >> 8));
        }
    };
    auto u32 = [&](quint32 v) {
        if (bigEndian) {
            u16(quint16(v >> 16));
            u16(quint16(v));
        } else {
            u16(quint16(v));
            u16(quint16(v >> 16));
        }
    };
    t.append(bigEndian ? "MM" : "II");
    u16(42);
    u32(8);      // IFD0 right after the header
    u16(1);      // one entry
    u16(tag);
    u16(type);
    u32(count);
    u16(value);  // a SHORT sits in the first two bytes of the value field
    u16(0);
    u32(0);      // no next IFD
    return t;
}

inline QByteArray orientationTiff(int orientation, bool bigEndian = false)
{
    return tiffWithEntry(bigEndian, 0x0112, 3, 1, quint16(orientation));
}

// Inserts an APP1 "Exif" segment right after SOI. `declaredLength`, when not
// zero, replaces the segment's true length field.
inline QByteArray withExif(const QByteArray& jpeg, const QByteArray& tiff, int declaredLength = 0)
{
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = declaredLength ? declaredLength : int(payload.size()) + 2;
    QByteArray segment;
    segment.append(char(0xFF));
    segment.append(char(0xE1));
    segment.append(char((length >> 8) & 0xFF));
    segment.append(char(length & 0xFF));
    segment.append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Offset of the first byte after the SOS segment (the compressed data).
inline qsizetype scanDataOffset(const QByteArray& jpeg)
{
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size()) {
        const auto marker = uchar(jpeg[pos + 1]);
        const qsizetype length = (uchar(jpeg[pos + 2]) << 8) | uchar(jpeg[pos + 3]);
        if (marker == 0xDA)
            return pos + 2 + length;
        pos += 2 + length;
    }
    return -1;
}

// Rewrites the frame size of the first SOF0 marker.
inline QByteArray withFrameSize(QByteArray jpeg, int width, int height)
{
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return {};
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

inline quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Rewrites a PNG's IHDR size and fixes its checksum.
inline QByteArray pngWithSize(QByteArray png, quint32 width, quint32 height)
{
    // Signature (8), length (4), "IHDR" (4), then width and height.
    auto put32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, width);
    put32(20, height);
    put32(29, crc32(png.mid(12, 17)));
    return png;
}

// A PNG chunk: length, type, data and checksum.
inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray chunk;
    auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            chunk.append(char((v >> (24 - 8 * i)) & 0xFF));
    };
    put32(quint32(data.size()));
    chunk.append(type);
    chunk.append(data);
    put32(crc32(type + data));
    return chunk;
}

// The PNG with an iCCP chunk holding `profile` right after its IHDR (which
// ends at byte 33).
inline QByteArray withIccProfile(const QByteArray& png, const QByteArray& profile)
{
    // Name, its terminator, compression method 0, then the bare zlib stream
    // (qCompress puts a four-byte length in front of it).
    const QByteArray body = QByteArray("Profile\0\0", 9) + qCompress(profile).mid(4);
    return png.left(33) + pngChunk("iCCP", body) + png.mid(33);
}

// An ICC profile whose header names an illuminant other than D50, which
// libpng warns about and Qt's profile parser refuses with a message.
inline QByteArray profileWithWrongIlluminant(QByteArray profile)
{
    // The illuminant is three s15Fixed16 numbers at byte 68; make it (1, 1, 1).
    for (int i = 0; i < 3; ++i)
        profile.replace(68 + 4 * i, 4, QByteArray("\x00\x01\x00\x00", 4));
    return profile;
}

} // namespace codecfixtures
