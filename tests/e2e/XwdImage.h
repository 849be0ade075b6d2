/*
 * Turns the bytes of an X window dump into a 32-bit QImage without any image plugin. readXwd
 * decodes the header, refuses what it does not handle, finds where the pixel data starts, then
 * rebuilds each pixel as an integer and splits it with the colour masks taken from the header. The
 * two mask helpers supply a channel's position and width for that split. Nothing is kept between
 * calls, and a refusal shows only as a null image.
 */
#pragma once
// Reads the window dumps that xwd writes (ZPixmap, true colour, 24 or 32 bits
// per pixel), so screenshots need nothing beyond the X utilities.
#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <bit>
#include <cstdint>

namespace e2e {

// Position of the mask's lowest set bit: 0x00ff00 gives 8.
inline int maskShift(std::uint32_t mask)
{
    return mask ? std::countr_zero(mask) : 0;
}

inline int maskBits(std::uint32_t mask)
{
    return std::popcount(mask);
}

// A null image when the dump is not of that kind.
inline QImage readXwd(const QByteArray& data)
{
    constexpr int kHeaderWords = 25;
    if (data.size() < kHeaderWords * 4)
        return {};
    // Header words are read as big-endian whatever byteOrder says; that field governs the pixel
    // data alone.
    auto word = [&data](int i) { return qFromBigEndian<std::uint32_t>(data.constData() + 4 * i); };
    const std::uint32_t headerSize = word(0), version = word(1), format = word(2);
    const int width = int(word(4)), height = int(word(5));
    const std::uint32_t byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12);
    const std::uint32_t redMask = word(14), greenMask = word(15), blueMask = word(16);
    const std::uint32_t colours = word(19);
    constexpr int kZPixmap = 2;
    if (version != 7 || format != kZPixmap || (bitsPerPixel != 32 && bitsPerPixel != 24) || width <= 0
        || height <= 0)
        return {};
    // Pixel data follows the header and a table of 12-byte colour entries: a 160-byte header with
    // 256 entries puts it at 160 + 3072 = 3232. The sum is 64-bit because both fields come from
    // the file and could overflow 32 bits.
    const qint64 offset = qint64(headerSize) + qint64(colours) * 12;
    if (offset + qint64(bytesPerLine) * height > data.size())
        return {};

    QImage image(width, height, QImage::Format_RGB32);
    const int bytes = int(bitsPerPixel / 8);
    auto channel = [](std::uint32_t pixel, std::uint32_t mask) {
        const int bits = maskBits(mask);
        const std::uint32_t v = (pixel & mask) >> maskShift(mask);
        // Wide channels lose their low bits and narrow ones are stretched to 0..255: 10-bit 1023
        // >> 2 is 255, and 5-bit 16 becomes 16 * 255 / 31 = 131.
        return bits >= 8 ? int(v >> (bits - 8)) : int(v * 255 / ((1u << bits) - 1));
    };
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by bytesPerLine, not width * bytes, since a row may end in padding.
        const auto* row = reinterpret_cast<const uchar*>(data.constData() + offset + qint64(y) * bytesPerLine);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uchar* p = row + x * bytes;
            std::uint32_t pixel = 0;
            for (int b = 0; b < bytes; ++b) {
                const int shift = byteOrder == 0 ? 8 * b : 8 * (bytes - 1 - b); // 0: least significant first
                pixel |= std::uint32_t(p[b]) << shift;
            }
            out[x] = qRgb(channel(pixel, redMask), channel(pixel, greenMask), channel(pixel, blueMask));
        }
    }
    return image;
}

} // namespace e2e
