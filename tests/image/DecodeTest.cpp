/*
 * Feeds good, damaged and oversized JPEG and PNG data to the decoder, from memory and from disk,
 * and checks the error value, the sentence, the pixel format and the pixels that come back. Most
 * inputs start as a small picture encoded on the spot, whose bytes are then cut, patched or
 * padded, so no sample pictures are needed. Tests that need a file write it into the shared
 * scratch directory, where reusing a name replaces the earlier content. The pixel limit outlives a
 * single test, so the test that changes it must put it back, or later size checks would run
 * against the wrong number.
 */
#include "platform/image/ImageCodec.h"
#include "tests/common/TestSupport.h"
#include "tests/image/CodecFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>

#include <turbojpeg.h>

#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace codecfixtures;

namespace {

// Gives back the path, or an empty string if the file cannot be opened or the write comes up
// short. The QFile is closed when the function returns, so the caller can read the path straight
// away.
QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    // WriteOnly truncates an existing file, so a short input written after a longer one under the
    // same name leaves no old tail behind.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Restores the default limit whatever a test does with it.
class PixelLimitGuard {
public:
    // The limit is taken at construction, so the guard has to be declared before the first
    // setPixelLimit of a test.
    PixelLimitGuard() : saved_(imageio::pixelLimit()) {}
    // Being a destructor, this also runs when a failed ASSERT returns from the test early.
    ~PixelLimitGuard() { imageio::setPixelLimit(saved_); }

private:
    qint64 saved_;
};

// Each bad input goes through decodeBytes and then, as a file, through decodeFile; both must agree
// on the error and on the sentence.
TEST(Decode, BadInputsGiveErrorValues)
{
    const QByteArray jpeg = imageio::encodeJpeg(testsupport::gradientImage(64, 48), 90);
    const QByteArray png = testsupport::encoded(testsupport::gradientImage(64, 48), "PNG");
    const qsizetype body = scanDataOffset(jpeg);
    // The offset is used for cutting and patching below, so the test stops here if it was not
    // found.
    ASSERT_GT(body, 0);

    QByteArray corruptBody = jpeg;
    // A run of bytes that cannot be Huffman data: a marker in the middle of the scan.
    const qsizetype middle = body + (jpeg.size() - body) / 2;
    // Eight bytes replace eight, so the length stays the same and only the content is damaged. The
    // explicit size matters: without it QByteArray would stop at the first zero byte and keep just
    // two bytes of the literal.
    corruptBody.replace(middle, 8, QByteArray("\xFF\xC4\x00\x02\xFF\xC4\x00\x02", 8));
    const QByteArray tinyHuge = withFrameSize(imageio::encodeJpeg(testsupport::gradientImage(16, 16), 90), 20000, 20000);
    ASSERT_FALSE(tinyHuge.isEmpty());

    struct Case {
        const char* what;
        QByteArray bytes;
        imageio::ImageError error;
    };
    // A zero side counts as damage, not as a size problem. 70000×10 is only 700,000 pixels, so its
    // refusal comes from the length of the side and not from the pixel count. The PNG cut at 20
    // bytes keeps the signature (8), the chunk length and type (4 + 4) and the width (4), but
    // loses the height.
    const Case cases[] = {
        {"empty file", QByteArray(), imageio::ImageError::Empty},
        {"text file", "These are not the pixels you are looking for.\n", imageio::ImageError::NotAnImage},
        {"JPEG signature only", QByteArray("\xFF\xD8\xFF", 3), imageio::ImageError::Corrupt},
        {"JPEG cut after the header", jpeg.left(body), imageio::ImageError::Corrupt},
        {"JPEG cut in half", jpeg.left(jpeg.size() / 2), imageio::ImageError::Corrupt},
        {"JPEG without its end marker", jpeg.left(jpeg.size() - 2), imageio::ImageError::Corrupt},
        {"JPEG with a corrupt body", corruptBody, imageio::ImageError::Corrupt},
        {"JPEG claiming 20000×20000", tinyHuge, imageio::ImageError::TooLarge},
        {"JPEG claiming 0×0", withFrameSize(jpeg, 0, 0), imageio::ImageError::Corrupt},
        {"JPEG claiming 64×0", withFrameSize(jpeg, 64, 0), imageio::ImageError::Corrupt},
        {"PNG cut in half", png.left(png.size() / 2), imageio::ImageError::Corrupt},
        {"PNG cut inside its header", png.left(20), imageio::ImageError::Corrupt},
        {"PNG claiming 20000×20000", pngWithSize(png, 20000, 20000), imageio::ImageError::TooLarge},
        {"PNG claiming 70000×10", pngWithSize(png, 70000, 10), imageio::ImageError::TooLarge},
        {"PNG claiming 0×0", pngWithSize(png, 0, 0), imageio::ImageError::Corrupt},
    };
    const QString dir = testsupport::scratch().path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const imageio::DecodedImage fromBytes = imageio::decodeBytes(c.bytes);
        EXPECT_FALSE(fromBytes);
        EXPECT_TRUE(fromBytes.image.isNull());
        EXPECT_EQ(fromBytes.error, c.error);
        // A TooLarge message carries the numbers of the picture, so it has no single fixed
        // sentence to compare with; PixelLimitIsCheckedFromTheHeader checks its wording.
        if (c.error != imageio::ImageError::TooLarge) {
            EXPECT_EQ(fromBytes.message, imageio::errorMessage(c.error));
        }
        EXPECT_FALSE(fromBytes.message.isEmpty());

        const QString path = writeFile(dir, "input.bin", c.bytes);
        // An empty path would make decodeFile answer Missing and hide the real cause, so a failed
        // write ends the test.
        ASSERT_FALSE(path.isEmpty());
        const imageio::DecodedImage fromFile = imageio::decodeFile(path);
        EXPECT_EQ(fromFile.error, c.error);
        EXPECT_TRUE(fromFile.image.isNull());
        EXPECT_EQ(fromFile.message, fromBytes.message);
    }
}

TEST(Decode, SentencesForTheUser)
{
    // The alert shows these under its title, translated with the English text
    // as the key, so they are fixed word for word.
    struct Case {
        imageio::ImageError error;
        const char* text;
    };
    const Case cases[] = {
        {imageio::ImageError::Missing, "The file does not exist."},
        {imageio::ImageError::Unreadable, "The file cannot be read."},
        {imageio::ImageError::Empty, "The file is empty."},
        {imageio::ImageError::NotAnImage, "The file is not a picture."},
        {imageio::ImageError::Corrupt, "The picture is damaged or incomplete."},
        {imageio::ImageError::FileTooLarge, "The file is too large."},
        {imageio::ImageError::None, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imageio::errorMessage(c.error), QString::fromUtf8(c.text)) << c.text;

    // Up to a tenth of a megapixel from 1 megapixel, two significant digits
    // below it, always rounded up.
    struct Megapixels {
        qint64 pixels;
        const char* text;
    };
    // Worked through: 5001 pixels are 0.005001 megapixels, which round up to 0.0051 at two
    // significant digits. 9,950,001 round up to 10.0 and are written "10", as a trailing zero is
    // dropped. Zero and negative counts both read "0". The cast in the last row is needed because
    // 65535 × 65535 = 4,294,836,225 does not fit a 32-bit int.
    const Megapixels counts[] = {
        {-5, "0"},
        {0, "0"},
        {1, "0.000001"},
        {4999, "0.005"},
        {5000, "0.005"},
        {5001, "0.0051"},
        {750'000, "0.75"},
        {999'999, "1"},
        {1'000'000, "1"},
        {1'000'001, "1.1"},
        {8'250'000, "8.3"},
        {9'950'001, "10"},
        {12'000'000, "12"},
        {24'160'256, "24.2"},
        {100'000'000, "100"},
        {100'000'001, "100.1"},
        {qint64(65535) * 65535, "4294.9"},
    };
    for (const Megapixels& m : counts)
        EXPECT_EQ(imageio::megapixelText(m.pixels), QString::fromUtf8(m.text)) << m.pixels;
}

TEST(Decode, FileSystemErrors)
{
    const QString dir = testsupport::scratch().path();
    const imageio::DecodedImage missing = imageio::decodeFile(dir + "/nothing-here.jpg");
    EXPECT_EQ(missing.error, imageio::ImageError::Missing);
    EXPECT_EQ(missing.message, QStringLiteral("The file does not exist."));
    // An empty path is reported as a missing file, while a directory, which does exist, is
    // Unreadable.
    EXPECT_EQ(imageio::decodeFile(QString()).error, imageio::ImageError::Missing);
    EXPECT_EQ(imageio::decodeFile(dir).error, imageio::ImageError::Unreadable);

    const QString empty = writeFile(dir, "empty.png", {});
    EXPECT_EQ(imageio::decodeFile(empty).message, QStringLiteral("The file is empty."));
    // peekSize has no error value: an empty, foreign or missing file just gives no size.
    EXPECT_EQ(imageio::peekSize(empty), std::nullopt);

    const QString text = writeFile(dir, "notes.jpg", "shopping list"); // the name does not decide
    EXPECT_EQ(imageio::decodeFile(text).message, QStringLiteral("The file is not a picture."));
    EXPECT_EQ(imageio::peekSize(text), std::nullopt);
    EXPECT_EQ(imageio::peekSize(dir + "/nothing-here.jpg"), std::nullopt);

    // Root may read a file whatever its mode bits say, so the check would fail there and is
    // skipped.
    if (::geteuid() != 0) {
        // The content is a valid JPEG, which leaves the permissions as the only reason to refuse
        // it.
        const QString locked = writeFile(dir, "locked.jpg", imageio::encodeJpeg(testsupport::gradientImage(8, 8)));
        ::chmod(QFile::encodeName(locked).constData(), 0);
        EXPECT_EQ(imageio::decodeFile(locked).error, imageio::ImageError::Unreadable);
    }
}

TEST(Decode, FormatIsTakenFromContentNotName)
{
    const QString dir = testsupport::scratch().path();
    const QImage picture = testsupport::gradientImage(33, 17);
    const QString pngNamedJpg = writeFile(dir, "really-a-png.jpg", testsupport::encoded(picture, "PNG"));
    const QString jpgNamedPng = writeFile(dir, "really-a-jpeg.png", imageio::encodeJpeg(picture, 100));

    const imageio::DecodedImage png = imageio::decodeFile(pngNamedJpg);
    ASSERT_TRUE(png) << png.message.toStdString();
    // PNG is lossless, so the pixels must match exactly once both sides have the decoder's opaque
    // format. For the JPEG below only the size is compared, since its pixels may shift slightly
    // even at quality 100.
    EXPECT_EQ(png.image, picture.convertToFormat(QImage::Format_RGBX8888));
    const imageio::DecodedImage jpg = imageio::decodeFile(jpgNamedPng);
    ASSERT_TRUE(jpg);
    EXPECT_EQ(jpg.image.size(), picture.size());
}

TEST(Decode, PixelLimitIsCheckedFromTheHeader)
{
    PixelLimitGuard guard;
    const QString dir = testsupport::scratch().path();
    // The numbers below rely on this default still being in force when the test starts.
    EXPECT_EQ(imageio::pixelLimit(), 100'000'000);

    // A 20000×20000 header over a few hundred bytes: the message comes from the
    // header alone, no 1.6 GB frame is ever allocated.
    const QByteArray tinyHuge = withFrameSize(imageio::encodeJpeg(testsupport::gradientImage(16, 16), 90), 20000, 20000);
    const imageio::DecodedImage huge = imageio::decodeBytes(tinyHuge);
    EXPECT_EQ(huge.error, imageio::ImageError::TooLarge);
    EXPECT_EQ(huge.message, QStringLiteral("The picture is too large: 400 megapixels, the limit is 100."));
    EXPECT_EQ(huge.pixels, 400'000'000);
    EXPECT_EQ(huge.limit, 100'000'000);
    const QString path = writeFile(dir, "huge.jpg", tinyHuge);
    const imageio::DecodedImage hugeFromFile = imageio::decodeFile(path);
    EXPECT_EQ(hugeFromFile.message, huge.message);
    EXPECT_EQ(hugeFromFile.pixels, huge.pixels);
    EXPECT_EQ(hugeFromFile.limit, huge.limit);
    // peekSize still reports the dimensions of a picture that decoding refuses; the pixel limit
    // does not apply to it.
    EXPECT_EQ(imageio::peekSize(path), std::optional<QSize>(QSize(20000, 20000)));

    const QImage picture = testsupport::gradientImage(100, 50); // 5000 pixels
    const QByteArray jpeg = imageio::encodeJpeg(picture, 90);
    const QByteArray png = testsupport::encoded(picture, "PNG");
    // The limit is inclusive: 100 × 50 = 5000 passes at 5000 and is refused at 4999.
    imageio::setPixelLimit(5000);
    EXPECT_TRUE(imageio::decodeBytes(jpeg)) << "exactly at the limit is allowed";
    EXPECT_TRUE(imageio::decodeBytes(png));
    imageio::setPixelLimit(4999);
    for (const QByteArray& bytes : {jpeg, png}) {
        const imageio::DecodedImage refused = imageio::decodeBytes(bytes);
        EXPECT_EQ(refused.error, imageio::ImageError::TooLarge);
        EXPECT_EQ(refused.pixels, 5000);
        EXPECT_EQ(refused.limit, 4999);
        // The sentence a translation builds from the numbers is the English one.
        EXPECT_EQ(refused.message, QStringLiteral("The picture is too large: %1 megapixels, the limit is %2.")
                                       .arg(imageio::megapixelText(refused.pixels),
                                            imageio::megapixelText(refused.limit)));
    }

    // Just over a limit in tenths of a megapixel never reads as equal to it.
    imageio::setPixelLimit(12'000'000);
    // 4001 × 3000 = 12,003,000 pixels, or 12.003 megapixels, shown as 12.1. Rounding to the
    // nearest tenth would give the puzzling "12 megapixels, the limit is 12".
    const QByteArray twelve = withFrameSize(tinyHuge, 4001, 3000);
    EXPECT_EQ(imageio::decodeBytes(twelve).message,
              QStringLiteral("The picture is too large: 12.1 megapixels, the limit is 12."));

    // A side over the longest allowed is told in pixels; there are no counts to
    // build the megapixel sentence from.
    const imageio::DecodedImage wide = imageio::decodeBytes(pngWithSize(png, 70000, 10));
    EXPECT_EQ(wide.error, imageio::ImageError::TooLarge);
    EXPECT_EQ(wide.message,
              QStringLiteral("The picture is too large: 70000 × 10 pixels, the longest side allowed is 65535."));
    EXPECT_EQ(wide.pixels, 0);
    EXPECT_EQ(wide.limit, 0);
}

TEST(Decode, FilesLargerThanAnyPictureAreRefusedUnread)
{
    // A small picture's header in front of 64 GiB, sparse so that it takes no
    // disk: the JPEG and plain PNG paths read a file whole, so the size alone
    // must refuse it.
    const QImage picture = testsupport::gradientImage(64, 48);
    QImage profiled = picture;
    profiled.setColorSpace(QColorSpace::SRgb); // an iCCP chunk: Qt's reader, which streams
    const QByteArray jpeg = imageio::encodeJpeg(picture, 90);
    const QByteArray plainPng = testsupport::encoded(picture, "PNG");
    const QByteArray iccPng = testsupport::encoded(profiled, "PNG");
    // Without the chunk this PNG would be no different from the plain one, and the streaming path
    // would go untested.
    ASSERT_TRUE(iccPng.contains("iCCP"));

    // Taken from the codec so that the boundary cases follow it if it changes. At the default
    // pixel limit the check below demands at least 800,000,000 + 67,108,864 = 867,108,864 bytes.
    const qint64 limit = imageio::fileSizeLimit();
    // At the default pixel limit a 16-bit RGBA TIFF or PNG stored without
    // compression (8 bytes a pixel) is well within it.
    EXPECT_GE(limit, 8 * imageio::pixelLimit() + (qint64(64) << 20));
    // Widened before the shift, because 64 << 30 is 2^36 and overflows a 32-bit int.
    const qint64 huge = qint64(64) << 30;

    struct Case {
        const char* what;
        QByteArray head;
        qint64 size;
        bool refused;
    };
    // The last two rows pin the boundary: a file of exactly the limit is decoded, one byte more is
    // refused. Only the PNG with a profile is tried at the limit, since its reader streams and
    // need not load the padding.
    const Case cases[] = {
        {"JPEG", jpeg, huge, true},
        {"plain PNG", plainPng, huge, true},
        {"PNG with a profile", iccPng, huge, true},
        {"PNG with a profile, one byte over", iccPng, limit + 1, true},
        {"PNG with a profile, at the limit", iccPng, limit, false},
    };
    const QString dir = testsupport::scratch().path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeFile(dir, "sparse.bin", c.head);
        ASSERT_FALSE(path.isEmpty());
        // Growing the file puts zeros after the picture, so the header stays intact and only the
        // size on disk changes.
        ASSERT_TRUE(QFile::resize(path, c.size));
        const imageio::DecodedImage decoded = imageio::decodeFile(path);
        if (c.refused) {
            EXPECT_EQ(decoded.error, imageio::ImageError::FileTooLarge);
            EXPECT_EQ(decoded.message, QStringLiteral("The file is too large."));
            EXPECT_TRUE(decoded.image.isNull());
        } else {
            EXPECT_TRUE(decoded) << qPrintable(decoded.message);
            EXPECT_EQ(decoded.image.size(), picture.size());
        }
        // The header is all peekSize looks at.
        EXPECT_EQ(imageio::peekSize(path), std::optional<QSize>(picture.size()));
        // Removed in each pass so that no file of this apparent size stays behind in the shared
        // directory.
        QFile::remove(path);
    }
}

TEST(Decode, OpaqueAndTransparentFormats)
{
    QImage transparent = testsupport::gradientImage(20, 10);
    // One translucent pixel among 200 is enough for the result to keep its alpha channel.
    transparent.setPixelColor(3, 4, QColor(10, 20, 30, 128));
    const imageio::DecodedImage withAlpha = imageio::decodeBytes(testsupport::encoded(transparent, "PNG"));
    ASSERT_TRUE(withAlpha);
    EXPECT_EQ(withAlpha.image.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(withAlpha.image, transparent);
    // Premultiplied bytes in this straight format would read as about (5, 10, 15) instead.
    EXPECT_EQ(withAlpha.image.pixelColor(3, 4), QColor(10, 20, 30, 128)) << "alpha is straight, not premultiplied";

    // An alpha channel with every pixel opaque is an opaque picture.
    const QImage opaqueArgb = testsupport::gradientImage(20, 10).convertToFormat(QImage::Format_ARGB32);
    const imageio::DecodedImage opaque = imageio::decodeBytes(testsupport::encoded(opaqueArgb, "PNG"));
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque.image.format(), QImage::Format_RGBX8888);
    EXPECT_EQ(opaque.image, opaqueArgb.convertToFormat(QImage::Format_RGBX8888));

    const QImage gray = testsupport::gradientImage(20, 10).convertToFormat(QImage::Format_Grayscale8);
    const imageio::DecodedImage fromGrayPng = imageio::decodeBytes(testsupport::encoded(gray, "PNG"));
    ASSERT_TRUE(fromGrayPng);
    EXPECT_EQ(fromGrayPng.image.format(), QImage::Format_RGBX8888);
    const imageio::DecodedImage fromGrayJpeg = imageio::decodeBytes(imageio::encodeJpeg(gray, 100));
    ASSERT_TRUE(fromGrayJpeg);
    EXPECT_EQ(fromGrayJpeg.image.format(), QImage::Format_RGBX8888);
    // A difference of one step per channel is allowed for JPEG rounding.
    EXPECT_LE(testsupport::maxChannelDifference(fromGrayJpeg.image, gray), 1);
}

TEST(Decode, CmykJpegMatchesQt)
{
    // Print-style JPEGs store (inverted) CMYK; they must come out as the same
    // RGB that Qt's own reader gives.
    const int w = 32, h = 16;
    std::vector<uchar> cmyk(size_t(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uchar* p = &cmyk[size_t((y * w + x) * 4)];
            // The four ramps stay within 0 to 255 for this size: x * 8 ends at 248, y * 16 at 240,
            // 255 - x * 4 at 131 and 128 + y * 8 at 248. A larger w or h could wrap around and put
            // hard edges into the picture.
            p[0] = uchar(x * 8);
            p[1] = uchar(y * 16);
            p[2] = uchar(255 - x * 4);
            p[3] = uchar(128 + y * 8);
        }
    }
    tjhandle tj = tjInitCompress();
    // A null pointer lets TurboJPEG allocate the output itself, which is why it is released with
    // tjFree.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Full chroma and quality 100 keep the coding loss small, so what is compared is mainly the
    // CMYK conversion.
    ASSERT_EQ(tjCompress2(tj, cmyk.data(), w, w * 4, h, TJPF_CMYK, &out, &size, TJSAMP_444, 100, 0), 0);
    // This constructor copies the bytes, so the library's buffer can be freed right after it.
    const QByteArray jpeg(reinterpret_cast<const char*>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(tj);

    const imageio::DecodedImage ours = imageio::decodeBytes(jpeg);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours.image.format(), QImage::Format_RGBX8888);
    // The buffer is left closed; QImageReader opens its device for reading when needed.
    QBuffer buffer;
    buffer.setData(jpeg);
    const QImage qt = QImageReader(&buffer, "jpeg").read();
    ASSERT_FALSE(qt.isNull());
    // The two readers may round the conversion differently, hence the tolerance of one.
    EXPECT_LE(testsupport::maxChannelDifference(ours.image, qt), 1);
    // And not trivially: the picture really has colour in it.
    EXPECT_NE(ours.image.pixelColor(0, 0), ours.image.pixelColor(w - 1, h - 1));
}

} // namespace
