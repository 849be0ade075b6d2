// Pictures in other colour spaces come out of every decoder in sRGB.
#include "platform/image/ColourSpace.h"
#include "platform/image/ImageCodec.h"
#include "tests/common/TestSupport.h"
#include "tests/image/CodecFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QColorTransform>
#include <QFile>

#include <vector>

using namespace codecfixtures;

namespace {

// Builds JPEG and PNG bytes that carry ICC profiles, decodes them through imageio and compares the
// pixels with Qt's own colour conversion. An IccPiece becomes one APP2 segment, and its sequence
// and count are written unchecked, so tests can describe sets that are out of order or contradict
// themselves. Apart from the Adobe RGB JPEG that Qt's writer tags, the JPEG tests insert segments
// into bytes already encoded. The compressed data is then identical with and without a profile,
// and decoding the untagged bytes gives the baseline.
struct IccPiece {
    int sequence;
    int count;
    QByteArray bytes;
};

// `jpeg` with APP2 "ICC_PROFILE" segments right after SOI, in the order given.
QByteArray withIccSegments(const QByteArray& jpeg, const std::vector<IccPiece>& pieces)
{
    QByteArray segments;
    for (const IccPiece& piece : pieces) {
        // The explicit length 12 keeps the identifier's terminating zero. Sequence and count take
        // one byte each, so 14 bytes precede the profile data.
        const QByteArray payload
            = QByteArray("ICC_PROFILE\0", 12) + char(piece.sequence) + char(piece.count) + piece.bytes;
        // A JPEG segment length counts its own two bytes but not the marker: a 600-byte piece
        // makes a 614-byte payload and a length of 616, written as 02 68. The field has 16 bits,
        // so a piece may hold at most 65519 bytes.
        const int length = int(payload.size()) + 2;
        segments += QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    }
    return jpeg.left(2) + segments + jpeg.mid(2);
}

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGBX8888);
    image.fill(colour);
    return image;
}

// What Qt's colour management makes of `rgb` in `space`, in sRGB.
QRgb inSRgb(QRgb rgb, QColorSpace::NamedColorSpace space)
{
    return QColorSpace(space).transformationToColorSpace(QColorSpace::SRgb).map(rgb);
}

int largestDifference(QRgb a, QRgb b)
{
    // Alpha is left out: (60, 190, 70) against (60, 180, 75) gives 10.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// A green well inside both gamuts: fully saturated Adobe RGB green lies outside
// sRGB and would clip to sRGB's own green, hiding whether anything happened.
const QRgb kGreen = qRgb(60, 190, 70);

TEST(ColourSpace, AnAdobeRgbJpegDecodesToTheSameColourInSRgb)
{
    QImage picture = filled(32, 32, QColor(kGreen));
    // Setting the colour space only tags the picture. The stored numbers stay 60, 190, 70 and are
    // now read as Adobe RGB.
    picture.setColorSpace(QColorSpace::AdobeRgb);
    const QByteArray tagged = testsupport::encoded(picture, "JPEG", 100);
    ASSERT_GE(tagged.indexOf("ICC_PROFILE"), 0) << "Qt's writer embeds the profile";

    const QRgb expected = inSRgb(kGreen, QColorSpace::AdobeRgb);
    // Were the expected colour within the tolerance of 2 used below, a decoder that ignored the
    // profile would pass as well.
    ASSERT_GT(largestDifference(expected, kGreen), 20) << "the colour must move for the test to tell";

    const QString path = testsupport::scratch().filePath("adobe.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tagged);
    // Closing flushes the buffered bytes before decodeFile opens the same path.
    file.close();
    for (const imageio::DecodedImage& decoded : {imageio::decodeBytes(tagged), imageio::decodeFile(path)}) {
        ASSERT_TRUE(decoded) << qPrintable(decoded.message);
        EXPECT_EQ(decoded.image.format(), QImage::Format_RGBX8888);
        EXPECT_LE(largestDifference(decoded.image.pixel(16, 16), expected), 2)
            << std::hex << decoded.image.pixel(16, 16) << " vs " << expected;
        EXPECT_EQ(decoded.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    }
}

TEST(ColourSpace, SRgbAndUntaggedJpegsDecodeAsTheyAre)
{
    const QByteArray untagged = imageio::encodeJpeg(uprightPicture(64, 48), 95);
    const imageio::DecodedImage plain = imageio::decodeBytes(untagged);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain.image.colorSpace().isValid()) << "an untagged picture stays untagged";

    const QByteArray srgb = QColorSpace(QColorSpace::SRgb).iccProfile();
    // Both decodes start from the same compressed data, so a difference of 0 shows that an sRGB
    // profile leaves the pixels untouched.
    const imageio::DecodedImage tagged = imageio::decodeBytes(withIccSegments(untagged, {{1, 1, srgb}}));
    ASSERT_TRUE(tagged);
    EXPECT_EQ(testsupport::maxChannelDifference(tagged.image, plain.image), 0);
}

TEST(ColourSpace, AProfileInPiecesIsJoinedByTheirNumbers)
{
    const QByteArray untagged = imageio::encodeJpeg(filled(16, 16, QColor(kGreen)), 100);
    const QByteArray p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    // An odd size rounds down here, and left(half) with mid(half) still covers every byte once.
    const qsizetype half = p3.size() / 2;
    // The second piece first in the file: only the numbers give the order.
    const QByteArray split = withIccSegments(untagged, {{2, 2, p3.mid(half)}, {1, 2, p3.left(half)}});
    const imageio::DecodedImage decoded = imageio::decodeBytes(split);
    ASSERT_TRUE(decoded);
    // Starting from the decoded pixel instead of kGreen takes JPEG's loss out of the comparison,
    // which leaves only rounding for the tolerance of 1.
    const QRgb expected = inSRgb(imageio::decodeBytes(untagged).image.pixel(8, 8), QColorSpace::DisplayP3);
    ASSERT_GT(largestDifference(expected, kGreen), 10);
    EXPECT_LE(largestDifference(decoded.image.pixel(8, 8), expected), 1);
}

TEST(ColourSpace, ProfilesThatCannotBeUsedAreIgnored)
{
    const QByteArray untagged = imageio::encodeJpeg(uprightPicture(64, 48), 95);
    const QImage plain = imageio::decodeBytes(untagged).image;
    const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    const qsizetype half = adobe.size() / 2;
    QByteArray cmyk = adobe;
    // Bytes 16 to 19 of an ICC header name the data colour space. The replacement has the same
    // length, so the offsets in the rest of the profile still hold.
    cmyk.replace(16, 4, "CMYK");
    // The header still declares the full size, 40 bytes more than are present.
    QByteArray truncated = adobe.left(adobe.size() - 40);

    struct Case {
        const char* name;
        std::vector<IccPiece> pieces;
    };
    // The first three cases are correctly numbered 1 of 1 but hold unusable content. The other
    // four hold genuine Adobe RGB bytes whose numbers do not form one complete run from 1 to an
    // agreed count.
    const Case cases[] = {
        {"garbage", {{1, 1, QByteArray(600, 'x')}}},
        {"a profile cut short", {{1, 1, truncated}}},
        {"a CMYK profile on RGB pixels", {{1, 1, cmyk}}},
        {"a piece missing", {{1, 2, adobe.left(half)}}},
        {"a piece twice", {{1, 2, adobe.left(half)}, {1, 2, adobe.mid(half)}}},
        {"counts that disagree", {{1, 2, adobe.left(half)}, {2, 3, adobe.mid(half)}}},
        {"a number of 0", {{0, 1, adobe}}},
    };
    for (const Case& c : cases) {
        const imageio::DecodedImage decoded = imageio::decodeBytes(withIccSegments(untagged, c.pieces));
        ASSERT_TRUE(decoded) << c.name << ": " << qPrintable(decoded.message);
        // A bad profile must cost neither the picture nor its colours: the pixels have to equal
        // the untagged decode exactly.
        EXPECT_EQ(decoded.image, plain) << c.name;
    }
}

TEST(ColourSpace, LargePicturesConvertedInBandsMatchQtsOwnConversion)
{
    // Over a megapixel, so the rows are split among threads.
    const QImage source = testsupport::gradientImage(1280, 900).convertToFormat(QImage::Format_RGBX8888);
    const QByteArray untagged = imageio::encodeJpeg(source, 95);
    QImage expected = imageio::decodeBytes(untagged).image;
    // The tag has to come first, since convertToColorSpace needs a valid source space; it then
    // rewrites the pixels in place.
    expected.setColorSpace(QColorSpace::AdobeRgb);
    expected.convertToColorSpace(QColorSpace::SRgb);

    const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    const imageio::DecodedImage decoded = imageio::decodeBytes(withIccSegments(untagged, {{1, 1, adobe}}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.image.format(), QImage::Format_RGBX8888);
    // The profile's numbers went through the file's fixed-point fields.
    EXPECT_LE(testsupport::maxChannelDifference(decoded.image, expected), 1);

    // Straight alpha too, through Qt's PNG reader and its iCCP chunk.
    QImage translucent = source.convertToFormat(QImage::Format_RGBA8888);
    // Alpha runs from 55 to 254, so no pixel is fully transparent or opaque; x = 150, y = 100
    // gives 55 + 250 % 200 = 105.
    for (int y = 0; y < translucent.height(); ++y) {
        uchar* p = translucent.scanLine(y);
        for (int x = 0; x < translucent.width(); ++x)
            p[4 * x + 3] = uchar(55 + (x + y) % 200);
    }
    const QByteArray png = withIccProfile(testsupport::encoded(translucent, "PNG"), adobe);
    // PNG is lossless, so the expected picture can come straight from the source without a
    // baseline decode.
    QImage expectedAlpha = translucent;
    expectedAlpha.setColorSpace(QColorSpace::AdobeRgb);
    expectedAlpha.convertToColorSpace(QColorSpace::SRgb);
    const imageio::DecodedImage alpha = imageio::decodeBytes(png);
    ASSERT_TRUE(alpha) << qPrintable(alpha.message);
    EXPECT_EQ(alpha.image.format(), QImage::Format_RGBA8888);
    EXPECT_LE(testsupport::maxChannelDifference(alpha.image, expectedAlpha), 1);
}

TEST(ColourSpace, PngProfilesAreConvertedAndBrokenOnesIgnored)
{
    // An iCCP chunk sends the file past our own decoder to Qt's reader.
    const QImage picture = filled(24, 16, QColor(kGreen));
    const QByteArray png = testsupport::encoded(picture, "PNG");
    const imageio::DecodedImage adobe
        = imageio::decodeBytes(withIccProfile(png, QColorSpace(QColorSpace::AdobeRgb).iccProfile()));
    ASSERT_TRUE(adobe);
    EXPECT_LE(largestDifference(adobe.image.pixel(3, 3), inSRgb(kGreen, QColorSpace::AdobeRgb)), 1);

    const imageio::DecodedImage garbled = imageio::decodeBytes(withIccProfile(png, QByteArray(300, 'x')));
    ASSERT_TRUE(garbled);
    // The comparison covers alpha too: qRgb makes kGreen opaque.
    EXPECT_EQ(garbled.image.pixel(3, 3), kGreen);
    const imageio::DecodedImage srgb
        = imageio::decodeBytes(withIccProfile(png, QColorSpace(QColorSpace::SRgb).iccProfile()));
    ASSERT_TRUE(srgb);
    EXPECT_EQ(srgb.image.pixel(3, 3), kGreen);
}

TEST(ColourSpace, OnlyProfilesThatMoveColoursCountAsOtherThanSRgb)
{
    EXPECT_TRUE(imageio::isSRgbInEffect(QColorSpace::SRgb));
    // Qt's own sRGB profile read back from its bytes.
    EXPECT_TRUE(imageio::isSRgbInEffect(QColorSpace::fromIccProfile(QColorSpace(QColorSpace::SRgb).iccProfile())));
    EXPECT_FALSE(imageio::isSRgbInEffect(QColorSpace::AdobeRgb));
    EXPECT_FALSE(imageio::isSRgbInEffect(QColorSpace::DisplayP3)) << "same curve, wider primaries";
    // Together with Display P3 above, this shows that neither matching primaries nor a matching
    // curve is enough alone.
    EXPECT_FALSE(imageio::isSRgbInEffect(QColorSpace(QColorSpace::Primaries::SRgb, 2.2f)))
        << "same primaries, another curve";
    // A default-constructed colour space is invalid and does not count as sRGB, although untagged
    // pictures are left unconverted.
    EXPECT_FALSE(imageio::isSRgbInEffect(QColorSpace()));
}

} // namespace
