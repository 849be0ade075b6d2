#include "platform/image/ImageCodec.h"
#include "platform/image/JpegHeader.h"
#include "platform/image/Orientation.h"
#include "tests/common/TestSupport.h"
#include "tests/image/CodecFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>

using namespace codecfixtures;

namespace {

// JPEG at quality 100 with 4:4:4 keeps smooth pictures within a few levels.
constexpr int kJpegTolerance = 4;

// How a camera would have stored `upright` for it to need this orientation,
// built with Qt's own transforms rather than ours.
QImage storedFor(const QImage& upright, int orientation)
{
    const QTransform cw = QTransform().rotate(90);
    const QTransform ccw = QTransform().rotate(270);
    switch (orientation) {
    case 2: return upright.mirrored(true, false);
    case 3: return upright.transformed(QTransform().rotate(180));
    case 4: return upright.mirrored(false, true);
    case 5: return upright.transformed(cw).mirrored(true, false);  // transpose is its own inverse
    case 6: return upright.transformed(ccw);                       // shown after a clockwise turn
    case 7: return upright.transformed(ccw).mirrored(true, false); // transverse is its own inverse
    case 8: return upright.transformed(cw);
    default: return upright;
    }
}

QByteArray jpegWithOrientation(const QImage& upright, int orientation, bool bigEndian)
{
    return withExif(imageio::encodeJpeg(storedFor(upright, orientation).convertToFormat(QImage::Format_RGBX8888), 100),
                    orientationTiff(orientation, bigEndian));
}

TEST(Orientation, EveryExifOrientationDecodesUpright)
{
    const QImage upright = uprightPicture(40, 24);
    const QString path = testsupport::scratch().filePath("oriented.jpg");
    for (bool bigEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << (bigEndian ? " MM" : " II"));
            const QByteArray bytes = jpegWithOrientation(upright, orientation, bigEndian);

            const imageio::DecodedImage decoded = imageio::decodeBytes(bytes);
            ASSERT_TRUE(decoded) << decoded.message.toStdString();
            EXPECT_EQ(decoded.image.format(), QImage::Format_RGBX8888);
            EXPECT_EQ(decoded.image.size(), upright.size());
            EXPECT_LE(testsupport::maxChannelDifference(decoded.image, upright), kJpegTolerance);

            // Qt's reader, told to honour the tag, must agree with us.
            QBuffer buffer;
            buffer.setData(bytes);
            QImageReader reader(&buffer);
            reader.setAutoTransform(true);
            EXPECT_LE(testsupport::maxChannelDifference(decoded.image, reader.read()), 1);

            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            EXPECT_EQ(imageio::peekSize(path), std::optional<QSize>(upright.size()));
        }
    }
}

TEST(Orientation, PngExifChunkIsApplied)
{
    // A PNG carries its orientation in an eXIf chunk, which Qt's reader ignores.
    const QImage upright = uprightPicture(30, 20);
    const QImage stored = storedFor(upright, 6);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(stored.save(&out, "PNG"));
    // eXIf chunk before IDAT: length, type, data, CRC.
    const QByteArray tiff = orientationTiff(6, true);
    QByteArray chunk;
    for (int i = 3; i >= 0; --i)
        chunk.append(char((tiff.size() >> (8 * i)) & 0xFF));
    const QByteArray body = QByteArray("eXIf") + tiff;
    chunk.append(body);
    const quint32 crc = crc32(body);
    for (int i = 3; i >= 0; --i)
        chunk.append(char((crc >> (8 * i)) & 0xFF));
    const qsizetype idat = png.indexOf("IDAT") - 4;
    ASSERT_GT(idat, 0);
    png.insert(idat, chunk);

    const imageio::DecodedImage decoded = imageio::decodeBytes(png);
    ASSERT_TRUE(decoded) << decoded.message.toStdString();
    EXPECT_EQ(decoded.image, upright.convertToFormat(decoded.image.format()));

    const QString path = testsupport::scratch().filePath("oriented.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();
    EXPECT_EQ(imageio::decodeFile(path).image, decoded.image);
    EXPECT_EQ(imageio::peekSize(path), std::optional<QSize>(upright.size()));
}

TEST(Orientation, MalformedExifIsIgnored)
{
    const QImage upright = uprightPicture(40, 24);
    const QByteArray plain = imageio::encodeJpeg(upright, 100);
    const QByteArray good = orientationTiff(6);

    struct Case {
        const char* what;
        QByteArray tiff;
    };
    QByteArray truncatedIfd = good.left(14);     // count says one entry, only 4 of its 12 bytes are there
    QByteArray ifdPastEnd = good;
    ifdPastEnd[4] = char(0xF0);                  // IFD0 offset 240 in a 26-byte structure
    QByteArray ifdWraps = good;
    ifdWraps[4] = ifdWraps[5] = ifdWraps[6] = ifdWraps[7] = char(0xFF); // 0xFFFFFFFF: overflows 32-bit sums
    QByteArray hugeCount = good;
    hugeCount[8] = hugeCount[9] = char(0xFF);    // 65535 entries
    QByteArray badOrder = good;
    badOrder[0] = 'X';
    QByteArray badMagic = good;
    badMagic[2] = 43;
    QByteArray ifdInHeader = good;
    ifdInHeader[4] = 2;                          // IFD0 overlapping the TIFF header
    const Case cases[] = {
        {"truncated IFD", truncatedIfd},
        {"IFD offset past the end", ifdPastEnd},
        {"IFD offset wrapping around", ifdWraps},
        {"huge entry count", hugeCount},
        {"bad byte order mark", badOrder},
        {"bad magic number", badMagic},
        {"IFD inside the header", ifdInHeader},
        {"value 0", orientationTiff(0)},
        {"value 9", orientationTiff(9)},
        {"value 0xFFFF", orientationTiff(0xFFFF)},
        {"type LONG", tiffWithEntry(false, 0x0112, 4, 1, 6)},
        {"count 2", tiffWithEntry(false, 0x0112, 3, 2, 6)},
        {"huge count", tiffWithEntry(false, 0x0112, 3, 0xFFFFFFFF, 6)},
        {"empty", QByteArray()},
        {"header only", good.left(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = withExif(plain, c.tiff);
        EXPECT_EQ(imageio::exifOrientation(reinterpret_cast<const uchar*>(c.tiff.constData()), c.tiff.size()), 1);
        const imageio::DecodedImage decoded = imageio::decodeBytes(bytes);
        ASSERT_TRUE(decoded) << decoded.message.toStdString();
        EXPECT_EQ(decoded.image.size(), upright.size());
        EXPECT_LE(testsupport::maxChannelDifference(decoded.image, upright), kJpegTolerance);
    }
}

TEST(Orientation, HeaderScanStaysInsideItsSegments)
{
    const QByteArray plain = imageio::encodeJpeg(uprightPicture(40, 24), 100);
    const QByteArray oriented = withExif(plain, orientationTiff(8));
    const auto scan = [](const QByteArray& b) {
        return imageio::scanJpegHeader(reinterpret_cast<const uchar*>(b.constData()), b.size());
    };

    const imageio::JpegHeader whole = scan(oriented);
    EXPECT_TRUE(whole.hasFrame);
    EXPECT_EQ(whole.width, 40);
    EXPECT_EQ(whole.height, 24);
    EXPECT_EQ(whole.orientation, 8);

    // A segment length running past the end of the data: the segment is not read.
    const QByteArray overlong = withExif(plain, orientationTiff(8), 0xFFF0);
    EXPECT_EQ(scan(overlong).orientation, 1);

    // The data cut at every length in the header region: never a frame that
    // isn't there, and no crash in the decoder either.
    const qsizetype headerEnd = scanDataOffset(oriented);
    for (qsizetype cut = 0; cut < headerEnd; ++cut) {
        const QByteArray part = oriented.left(cut);
        const imageio::JpegHeader h = scan(part);
        if (h.hasFrame) {
            EXPECT_EQ(h.width, 40);
            EXPECT_EQ(h.height, 24);
        }
        imageio::decodeBytes(part); // must not crash on any prefix
    }

    // Only the first EXIF segment counts.
    const QByteArray twice = withExif(withExif(plain, orientationTiff(3)), orientationTiff(6));
    EXPECT_EQ(scan(twice).orientation, 6);
}

TEST(Orientation, PixelMovesMatchQtTransforms)
{
    // Odd sizes catch off-by-one edges that the decode tests' even sizes hide.
    const QImage image = testsupport::gradientImage(7, 5).convertToFormat(QImage::Format_ARGB32);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QImage expected = storedFor(image, orientation); // storing and showing are inverse ...
        const QImage shown = imageio::applyOrientation(expected, orientation);
        EXPECT_EQ(shown.format(), QImage::Format_ARGB32);
        EXPECT_EQ(shown, image);                               // ... so showing undoes it exactly
        EXPECT_EQ(imageio::orientedSize(expected.size(), orientation), image.size());
    }
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    EXPECT_EQ(imageio::applyOrientation(indexed, 3).convertToFormat(QImage::Format_ARGB32),
              indexed.convertToFormat(QImage::Format_ARGB32).transformed(QTransform().rotate(180)));
}

} // namespace
