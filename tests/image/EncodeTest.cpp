#include "platform/image/ImageCodec.h"
#include "platform/image/JpegBands.h"
#include "platform/image/JpegEncoder.h"
#include "tests/common/TestSupport.h"
#include "tests/image/CodecFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <turbojpeg.h>

using namespace codecfixtures;

namespace {

// Quality 100 at 4:4:4 leaves only the colour conversion and DCT rounding.
constexpr int kQ100Tolerance = 4;

struct JpegInfo {
    int width = 0, height = 0, subsampling = -1;
};

JpegInfo headerOf(const QByteArray& jpeg)
{
    JpegInfo info;
    tjhandle tj = tjInitDecompress();
    int colorspace = 0;
    if (tjDecompressHeader3(tj, reinterpret_cast<const uchar*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()),
                            &info.width, &info.height, &info.subsampling, &colorspace) != 0)
        info = {};
    tjDestroy(tj);
    return info;
}

// TurboJPEG in one piece, bypassing our decoder: the reference pixels.
QImage plainTurboDecode(const QByteArray& jpeg)
{
    const JpegInfo info = headerOf(jpeg);
    QImage image(info.width, info.height, QImage::Format_RGBX8888);
    tjhandle tj = tjInitDecompress();
    const int rc = tjDecompress2(tj, reinterpret_cast<const uchar*>(jpeg.constData()),
                                 static_cast<unsigned long>(jpeg.size()), image.bits(), info.width,
                                 int(image.bytesPerLine()), info.height, TJPF_RGBX, 0);
    tjDestroy(tj);
    return rc == 0 ? image : QImage();
}

QImage qtDecode(const QByteArray& jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "jpeg");
    return reader.read().convertToFormat(QImage::Format_RGBX8888);
}

bool hasRestartMarkers(const QByteArray& jpeg)
{
    return jpeg.left(scanDataOffset(jpeg)).contains(QByteArray("\xFF\xDD", 2));
}

// Sets a TurboJPEG tuning variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) { qputenv(name, value); }
    ~ScopedEnv() { qunsetenv(name_); }

private:
    const char* name_;
};

TEST(Encode, RoundTripKeepsSizeAndColour)
{
    for (const QSize size : {QSize(1, 1), QSize(7, 5), QSize(64, 48), QSize(333, 201)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage picture = testsupport::gradientImage(size.width(), size.height());
        const QByteArray jpeg = imageio::encodeJpeg(picture);
        ASSERT_FALSE(jpeg.isEmpty());
        EXPECT_EQ(headerOf(jpeg).subsampling, TJSAMP_444) << "full chroma at the default quality 100";
        const imageio::DecodedImage decoded = imageio::decodeBytes(jpeg);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded.image.size(), size);
        EXPECT_LE(testsupport::maxChannelDifference(decoded.image, picture), kQ100Tolerance);
    }
}

TEST(Encode, QualityChoosesChromaAndIsClamped)
{
    const QImage picture = testsupport::gradientImage(64, 64);
    EXPECT_EQ(headerOf(imageio::encodeJpeg(picture, 90)).subsampling, TJSAMP_444);
    EXPECT_EQ(headerOf(imageio::encodeJpeg(picture, 89)).subsampling, TJSAMP_420);
    const QByteArray lowest = imageio::encodeJpeg(picture, -5);
    const QByteArray highest = imageio::encodeJpeg(picture, 500);
    EXPECT_EQ(lowest, imageio::encodeJpeg(picture, 1));
    EXPECT_EQ(highest, imageio::encodeJpeg(picture, 100));
    EXPECT_LT(lowest.size(), highest.size());
}

TEST(Encode, AcceptsAnyFormatAndDropsAlpha)
{
    // Straight colours with varied alpha, including fully transparent pixels:
    // the JPEG keeps the colour as it is, whatever the alpha was.
    QImage straight = testsupport::gradientImage(48, 32);
    for (int y = 0; y < straight.height(); ++y) {
        uchar* p = straight.scanLine(y);
        for (int x = 0; x < straight.width(); ++x)
            p[4 * x + 3] = uchar(x < 8 ? 0 : 128 + x);
    }
    QImage opaque = straight.copy();
    for (int y = 0; y < opaque.height(); ++y) {
        uchar* p = opaque.scanLine(y);
        for (int x = 0; x < opaque.width(); ++x)
            p[4 * x + 3] = 255;
    }

    struct Case {
        QImage::Format format;
        const QImage* source;
        int tolerance;
    };
    const Case cases[] = {
        {QImage::Format_RGBA8888, &straight, kQ100Tolerance},
        {QImage::Format_RGBX8888, &opaque, kQ100Tolerance},
        {QImage::Format_ARGB32, &straight, kQ100Tolerance},
        {QImage::Format_RGB32, &opaque, kQ100Tolerance},
        {QImage::Format_RGB888, &opaque, kQ100Tolerance},
        {QImage::Format_BGR888, &opaque, kQ100Tolerance},
        // Premultiplying at alpha ≈ 0.5 loses about one bit; alpha 0 loses the colour
        // altogether, so those columns are left out below.
        {QImage::Format_ARGB32_Premultiplied, &straight, kQ100Tolerance + 2},
        {QImage::Format_RGBA8888_Premultiplied, &straight, kQ100Tolerance + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QImage input = c.source->convertToFormat(c.format);
        const imageio::DecodedImage decoded = imageio::decodeBytes(imageio::encodeJpeg(input));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded.image.format(), QImage::Format_RGBX8888);
        const bool premultiplied = c.format == QImage::Format_ARGB32_Premultiplied
            || c.format == QImage::Format_RGBA8888_Premultiplied;
        const QRect compared = premultiplied ? QRect(8, 0, 40, 32) : QRect(0, 0, 48, 32);
        EXPECT_LE(testsupport::maxChannelDifference(decoded.image.copy(compared), opaque.copy(compared)), c.tolerance);
    }

    // Formats that lose colour on their own are compared with what they hold.
    for (const QImage::Format lossy : {QImage::Format_Indexed8, QImage::Format_RGB16}) {
        SCOPED_TRACE(lossy);
        const QImage input = opaque.convertToFormat(lossy);
        const imageio::DecodedImage decoded = imageio::decodeBytes(imageio::encodeJpeg(input));
        ASSERT_TRUE(decoded);
        EXPECT_LE(testsupport::maxChannelDifference(decoded.image, input), kQ100Tolerance);
    }

    EXPECT_TRUE(imageio::encodeJpeg(QImage()).isEmpty());
}

TEST(Encode, StripsDecodeToThePixelsOfAWholeEncode)
{
    struct Case {
        int width, height, quality, threads;
        bool split;
    };
    const Case cases[] = {
        {1001, 803, 100, 3, true},  // width and height not whole MCUs
        {9000, 1000, 100, 2, true}, // 1125 MCUs a row: bands limited by the 16-bit restart interval
        {1000, 1001, 80, 2, true},  // 4:2:0, a last band one pixel row high
        {640, 480, 100, 8, true},
        {40, 8, 100, 4, false},     // a single MCU row cannot be split
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " q" << c.quality << " t" << c.threads);
        const QImage picture = testsupport::gradientImage(c.width, c.height);
        const QByteArray whole = imageio::JpegEncoder::encodeWhole(picture, c.quality);
        const QByteArray strips = imageio::JpegEncoder::encodeStrips(picture, c.quality, c.threads);
        ASSERT_FALSE(strips.isEmpty());
        EXPECT_EQ(hasRestartMarkers(strips), c.split);
        EXPECT_EQ(headerOf(strips).height, c.height);

        const QImage reference = plainTurboDecode(whole);
        ASSERT_FALSE(reference.isNull());
        EXPECT_EQ(testsupport::maxChannelDifference(plainTurboDecode(strips), reference), 0);
        EXPECT_EQ(testsupport::maxChannelDifference(qtDecode(strips), qtDecode(whole)), 0);
        // Our decoder splits the restart-marked stream again for large pictures.
        const imageio::DecodedImage ours = imageio::decodeBytes(strips);
        ASSERT_TRUE(ours);
        EXPECT_EQ(testsupport::maxChannelDifference(ours.image, reference), 0);
    }
}

TEST(Encode, StripsFallBackWhenBandsWouldNotJoin)
{
    // Per-band optimised Huffman tables differ from band to band, so they
    // cannot share one header: the encoder must notice and encode in one piece.
    const ScopedEnv optimise("TJ_OPTIMIZE", "1");
    const QImage picture = testsupport::gradientImage(500, 400);
    const QByteArray strips = imageio::JpegEncoder::encodeStrips(picture, 100, 4);
    EXPECT_FALSE(hasRestartMarkers(strips));
    EXPECT_EQ(testsupport::maxChannelDifference(plainTurboDecode(strips),
                                                plainTurboDecode(imageio::JpegEncoder::encodeWhole(picture, 100))),
              0);
}

TEST(Decode, RestartMarkedFilesFromElsewhere)
{
    // Restart layouts another encoder might choose; whichever way the decoder
    // takes, the pixels are those of a decode in one piece, and damage is
    // still damage.
    const QImage picture = testsupport::gradientImage(1200, 1000);
    struct Case {
        const char* restart;
        int quality;
        bool splits;
    };
    const Case cases[] = {
        {"2", 100, true},   // every 2 MCU rows, 4:4:4: split into bands
        {"5B", 100, false}, // every 5 MCUs: not whole rows, decoded in one piece
        {"1", 80, false},   // 4:2:0: vertical upsampling spans bands, decoded in one piece
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restart);
        QByteArray jpeg;
        {
            const ScopedEnv restart("TJ_RESTART", c.restart);
            jpeg = imageio::JpegEncoder::encodeWhole(picture, c.quality);
        }
        ASSERT_TRUE(hasRestartMarkers(jpeg));
        const imageio::DecodedImage decoded = imageio::decodeBytes(jpeg);
        ASSERT_TRUE(decoded);
        const QImage reference = plainTurboDecode(jpeg);
        EXPECT_EQ(testsupport::maxChannelDifference(decoded.image, reference), 0);

        // The band decoder itself, since the decode above would fall back to one
        // piece if it failed. Uneven shares of the 63 intervals included.
        for (int threads : {2, 5, 64}) {
            QImage bands(reference.size(), QImage::Format_RGBX8888);
            bands.fill(Qt::black);
            EXPECT_EQ(imageio::decodeInBands(reinterpret_cast<const uchar*>(jpeg.constData()), jpeg.size(), bands,
                                             TJPF_RGBX, 0, threads),
                      c.splits)
                << threads << " threads";
            if (c.splits) {
                EXPECT_EQ(bands, reference) << threads << " threads";
            }
        }

        EXPECT_EQ(imageio::decodeBytes(jpeg.left(jpeg.size() * 6 / 10)).error, imageio::ImageError::Corrupt);

        // Restart markers out of sequence.
        QByteArray shuffled = jpeg;
        const qsizetype rst = shuffled.indexOf(QByteArray("\xFF\xD1", 2), scanDataOffset(jpeg));
        ASSERT_GT(rst, 0);
        shuffled[rst + 1] = char(0xD5);
        EXPECT_EQ(imageio::decodeBytes(shuffled).error, imageio::ImageError::Corrupt);
    }

    QByteArray progressive;
    {
        const ScopedEnv mode("TJ_PROGRESSIVE", "1");
        progressive = imageio::JpegEncoder::encodeWhole(picture, 95);
    }
    const imageio::DecodedImage decoded = imageio::decodeBytes(progressive);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(testsupport::maxChannelDifference(decoded.image, plainTurboDecode(progressive)), 0);
}

TEST(Encode, SaveJpegWritesAtomically)
{
    const QString dir = testsupport::scratch().path();
    const QString path = dir + "/photo.pic";
    const QImage first = testsupport::gradientImage(30, 20);
    ASSERT_EQ(imageio::saveJpeg(first, path), imageio::ImageError::None);
    EXPECT_EQ(imageio::decodeFile(path).image.size(), QSize(30, 20));
    ASSERT_EQ(imageio::saveJpeg(testsupport::gradientImage(10, 40), path, 80), imageio::ImageError::None);
    EXPECT_EQ(imageio::decodeFile(path).image.size(), QSize(10, 40));

    EXPECT_EQ(imageio::saveJpeg(QImage(), path), imageio::ImageError::Empty);
    EXPECT_EQ(imageio::saveJpeg(first, dir + "/no/such/dir/photo.pic"), imageio::ImageError::WriteFailed);
    EXPECT_EQ(imageio::decodeFile(path).image.size(), QSize(10, 40)) << "a failed save leaves the old file";
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.pic"});
}

} // namespace
