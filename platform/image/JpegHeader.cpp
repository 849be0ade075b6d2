/*
 * Steps through the segments of a JPEG held in memory by their length fields, noting sizes and
 * offsets without copying any payload. The signature is tested first, then one loop goes from
 * marker to marker and picks out the EXIF, ICC and frame segments. Wherever the walk stops, at the
 * scan data or at damage, what was gathered so far is returned.
 */
#include "platform/image/JpegHeader.h"

#include <QtEndian>

#include <cstring>

namespace imageio {
namespace {

bool isFrameMarker(uchar m)
{
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

} // namespace

bool hasJpegSignature(const uchar* data, qsizetype size)
{
    return size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

JpegHeader scanJpegHeader(const uchar* data, qsizetype size)
{
    JpegHeader header;
    if (!hasJpegSignature(data, size))
        return header;
    bool sawExif = false;
    qsizetype pos = 2;
    while (pos < size) {
        if (data[pos] != 0xFF)
            break; // not at a marker: the header is damaged
        while (pos < size && data[pos] == 0xFF)
            ++pos; // fill bytes
        if (pos >= size)
            break;
        const uchar marker = data[pos++];
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // stand-alone markers
        if (marker == 0xD9 || marker == 0xDA)
            break; // end of image, or the compressed data begins
        if (pos + 2 > size)
            break;
        // The length counts its own two bytes: 17 means 15 bytes of payload, and less than 2 is
        // impossible.
        const qsizetype length = qFromBigEndian<quint16>(data + pos);
        if (length < 2 || pos + length > size)
            break;
        const uchar* payload = data + pos + 2;
        const qsizetype payloadSize = length - 2;
        if (marker == 0xE1 && !sawExif && payloadSize >= 6 && std::memcmp(payload, "Exif\0\0", 6) == 0) {
            sawExif = true; // only the first EXIF segment counts
            header.orientation = exifOrientation(payload + 6, payloadSize - 6);
            header.exifOffset = payload - data;
            header.exifSize = payloadSize;
        } else if (marker == 0xE2 && payloadSize > 14 && std::memcmp(payload, "ICC_PROFILE\0", 12) == 0) {
            // Bytes 12 and 13 hold the piece's number and the total, stored as read.
            header.iccChunks.push_back({payload[12], payload[13], payload + 14 - data, payloadSize - 14});
        } else if (isFrameMarker(marker) && !header.hasFrame && payloadSize >= 5) {
            // Byte 0 is the sample precision, and height comes before width.
            header.height = qFromBigEndian<quint16>(payload + 1);
            header.width = qFromBigEndian<quint16>(payload + 3);
            header.hasFrame = true;
        }
        // pos still stands on the length field, so this lands just past the segment.
        pos += length;
    }
    return header;
}

} // namespace imageio
