// Decoding by rows and encoding by bands: the pieces of a picture made while its
// photo is still being read must give exactly the pixels of the whole-picture codec.
#include "platform/image/ImageCodec.h"
#include "platform/image/JpegEncoder.h"
#include "platform/image/JpegRowDecoder.h"
#include "tests/common/TestSupport.h"
#include "tests/image/CodecFixtures.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Compresses with TurboJPEG directly, not through the codec under test. A failed compression gives
// an empty array. `flags` goes through unchanged, which is how the progressive case is made.
QByteArray turboJpeg(const QImage& picture, int subsampling, int flags = 0)
{
    // The RGBX8888 layout fixes the byte order in memory, so it matches TJPF_RGBX on any machine.
    // The row pitch is passed along too, because QImage may pad its rows.
    const QImage rgbx = picture.convertToFormat(QImage::Format_RGBX8888);
    tjhandle tj = tjInitCompress();
    // A null buffer with size 0 makes TurboJPEG allocate the output itself, so it has to be
    // released with tjFree.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int ok = tjCompress2(tj, rgbx.constBits(), rgbx.width(), int(rgbx.bytesPerLine()), rgbx.height(), TJPF_RGBX,
                               &buffer, &size, subsampling, 92, flags);
    // QByteArray copies the bytes here, which is why the buffer can be freed on the next line.
    QByteArray out = ok == 0 ? QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size)) : QByteArray();
    tjFree(buffer);
    tjDestroy(tj);
    return out;
}

// `jpeg` with one APP2 "ICC_PROFILE" segment right after SOI.
QByteArray withIcc(const QByteArray& jpeg, const QByteArray& profile)
{
    // The length is given because the literal holds a NUL, where a plain C string would end: 11
    // letters, the NUL, then chunk number 1 and chunk count 1 make 14 bytes.
    const QByteArray payload = QByteArray("ICC_PROFILE\0\1\1", 14) + profile;
    // A JPEG segment length counts its own two bytes but not the marker, and is stored high byte
    // first. A profile of 500 bytes gives 500 + 14 + 2 = 516, written as 02 04. Two bytes hold at
    // most 65535, so one segment takes a profile of up to 65519 bytes.
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE2", 2);
    segment.append(char(length >> 8));
    segment.append(char(length & 0xFF));
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// Gives a test its own temporary directory, which goes away with the fixture, so file names can be
// reused between tests.
class StreamCodec : public ::testing::Test {
protected:
    // Returns the full path. The file is flushed and closed when `f` goes out of scope, so the
    // caller can open it at once. Writing to a name again replaces the old content.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Every row of the decoder, read in uneven pieces.
    static QImage readAll(imageio::JpegRowDecoder& decoder, bool& ok)
    {
        // The pixels start uninitialised, so the returned image means something only when `ok`
        // comes back true.
        QImage image(decoder.size(), QImage::Format_RGBX8888);
        // The pieces do not line up with the 8 or 16 row blocks of a JPEG, so the decoder has to
        // keep decoded rows over from one call to the next. The last piece is cut to what remains:
        // with 300 rows, five rounds of 57 and a piece of 7 reach row 292, and the next asks for 8
        // instead of 16.
        const int pieces[] = {7, 16, 1, 33};
        ok = true;
        for (int y = 0, i = 0; y < image.height() && ok; ++i) {
            const int rows = std::min(pieces[i % 4], image.height() - y);
            ok = decoder.readRows(image.scanLine(y), image.bytesPerLine(), rows);
            y += rows;
        }
        // finish() is reached only after the rows were read without error. Its own failure also
        // clears `ok`.
        ok = ok && decoder.finish();
        return image;
    }
    QTemporaryDir m_dir;
};

// Compares the row decoder, with and without the crop, to decodeFile() on the same file.
TEST_F(StreamCodec, RowsAreTheWholeDecodeCutToItsCentredSquare)
{
    const QImage wide = testsupport::gradientImage(1204, 1000);
    struct Case {
        const char* name;
        QByteArray jpeg;
    };
    // The two sides differ by an even number in these cases, so the centred square starts on a
    // whole pixel. For 403 x 301 it starts at column 51, an odd one, in the middle of a chroma
    // sample that 4:2:2 shares between two columns.
    const Case cases[] = {
        {"4:2:0 wide", turboJpeg(testsupport::gradientImage(400, 300), TJSAMP_420)},
        {"4:2:0 tall", turboJpeg(testsupport::gradientImage(300, 400), TJSAMP_420)},
        {"4:2:2 wide, odd width", turboJpeg(testsupport::gradientImage(403, 301), TJSAMP_422)},
        {"4:4:4 square, odd side", turboJpeg(testsupport::gradientImage(333, 333), TJSAMP_444)},
        {"4:4:0 tall", turboJpeg(testsupport::gradientImage(260, 500), TJSAMP_440)},
        {"grey", turboJpeg(testsupport::gradientImage(500, 260), TJSAMP_GRAY)},
        // Restart markers, which the whole decode splits across threads.
        {"strips with restarts", imageio::JpegEncoder::encodeStrips(wide, 80, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.jpeg.isEmpty());
        const QString path = write(QStringLiteral("photo.jpg"), c.jpeg);
        const imageio::DecodedImage whole = imageio::decodeFile(path);
        ASSERT_TRUE(whole) << qPrintable(whole.message);
        // For 400 x 300 the side is 300 and the copy starts at (50, 0).
        const int side = std::min(whole.image.width(), whole.image.height());
        const QImage square = whole.image.copy((whole.image.width() - side) / 2, (whole.image.height() - side) / 2,
                                               side, side);
        for (const bool crop : {true, false}) {
            std::unique_ptr<imageio::JpegRowDecoder> decoder = imageio::JpegRowDecoder::open(path, crop);
            ASSERT_TRUE(decoder);
            bool ok = false;
            const QImage rows = readAll(*decoder, ok);
            ASSERT_TRUE(ok);
            // No tolerance is allowed: a difference of one level in one channel fails.
            EXPECT_EQ(testsupport::maxChannelDifference(rows, crop ? square : whole.image), 0) << "crop " << crop;
        }
    }
}

// Declining means that open() returns null, before any row is read.
TEST_F(StreamCodec, TheRowDecoderDeclinesWhatTheWholeDecodeMustHandle)
{
    const QImage picture = testsupport::gradientImage(300, 200);
    const QByteArray plain = turboJpeg(picture, TJSAMP_420);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The half-pixel case is 301 x 200: the square would start at column 50.5. The PNG is written
    // under a .jpg name as well, so its content has to give it away.
    const Case cases[] = {
        {"progressive", turboJpeg(picture, TJSAMP_420, TJFLAG_PROGRESSIVE)},
        {"turned by its EXIF", codecfixtures::withExif(plain, codecfixtures::orientationTiff(6))},
        {"Adobe RGB", withIcc(plain, QColorSpace(QColorSpace::AdobeRgb).iccProfile())},
        {"square on half pixels", turboJpeg(testsupport::gradientImage(301, 200), TJSAMP_420)},
        {"not a JPEG", testsupport::encoded(picture, "PNG")},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(imageio::JpegRowDecoder::open(write("p.jpg", c.bytes), true));
    }
    EXPECT_FALSE(imageio::JpegRowDecoder::open(m_dir.filePath("missing.jpg"), true));
    // A profile that is sRGB changes nothing: that photo streams.
    EXPECT_TRUE(imageio::JpegRowDecoder::open(write("s.jpg", withIcc(plain, QColorSpace(QColorSpace::SRgb).iccProfile())), true));
    // The limit is not a property of one decoder, so it is put back for the tests that follow. The
    // check between is an EXPECT, which carries on after a failure and so still reaches the
    // restore. The picture has 300 x 200 = 60000 pixels, far above 1000.
    const qint64 limit = imageio::pixelLimit();
    imageio::setPixelLimit(1000);
    EXPECT_FALSE(imageio::JpegRowDecoder::open(write("p.jpg", plain), true)) << "over the pixel limit";
    imageio::setPixelLimit(limit);
}

// The headers stay intact, so open() succeeds and the damage has to come out of readRows() or
// finish().
TEST_F(StreamCodec, DamagedDataFailsInsteadOfGivingGrey)
{
    const QByteArray jpeg = turboJpeg(testsupport::gradientImage(320, 240), TJSAMP_420);
    const qsizetype data = codecfixtures::scanDataOffset(jpeg);
    // Overwrites every fifth byte from a third to half of the way through the scan data. With 6000
    // bytes of it, that is 200 bytes between offsets 2000 and 3000.
    QByteArray garbled = jpeg;
    for (qsizetype i = data + (jpeg.size() - data) / 3; i < data + (jpeg.size() - data) / 2; i += 5)
        garbled[i] = char(0xFF); // markers where none belong
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The short file keeps its header and the first half of the scan data, and has no end marker.
    const Case cases[] = {{"cut short", jpeg.left(data + (jpeg.size() - data) / 2)}, {"garbled", garbled}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<imageio::JpegRowDecoder> decoder = imageio::JpegRowDecoder::open(write("d.jpg", c.bytes), true);
        ASSERT_TRUE(decoder) << "the header is sound";
        bool ok = true;
        readAll(*decoder, ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(decoder->error().isEmpty());
    }
}

// Feeds `picture` to a strip file in bands, last band first, from three threads.
bool writeInBands(imageio::JpegEncoder::StripFile& file, const QImage& picture, int bandRows)
{
    // Eight bands are handed out as 7, 6, ... 0, so the top of the picture tends to arrive last.
    std::vector<int> order(size_t(file.bandCount()));
    for (int i = 0; i < file.bandCount(); ++i)
        order[size_t(i)] = file.bandCount() - 1 - i;
    std::atomic<bool> ok{true};
    // The shared counter gives each index to exactly one thread. A failed band clears `ok` but
    // does not stop the others, so addBand() is also called after a failure.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k = next++; k < order.size(); k = next++) {
            const int b = order[k];
            const int y0 = b * bandRows;
            // The last band takes the rows that are left: 250 rows in bands of 32 leave 26 for
            // band 7, which starts at row 224.
            if (!file.addBand(b, picture.copy(0, y0, picture.width(), std::min(bandRows, picture.height() - y0))))
                ok = false;
        }
    };
    {
        // Leaving this block joins the threads. Without it `ok` would be read while bands are
        // still being added.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back(work);
    }
    return ok;
}

// Compares decoded pixels, not file bytes.
TEST_F(StreamCodec, BandsInAnyOrderMakeTheFileOfTheWholeEncode)
{
    const QImage picture = testsupport::gradientImage(333, 250);
    struct Case {
        int quality;
        QImage::Format format;
    };
    // The bands are converted to these formats while the reference is encoded from the unconverted
    // picture, so the pixel layout must not show in the result.
    const Case cases[] = {{100, QImage::Format_RGBA8888},
                          {80, QImage::Format_RGBX8888},
                          {95, QImage::Format_ARGB32_Premultiplied},
                          {90, QImage::Format_RGBA8888_Premultiplied}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        const QString path = m_dir.filePath("bands.jpg");
        // The row unit depends on the quality, so the band height is worked out per case as two
        // units.
        const int bandRows = 2 * imageio::JpegEncoder::StripFile::rowUnit(c.quality);
        {
            // The inner scope destroys the strip file before the path is read back.
            imageio::JpegEncoder::StripFile file(path, picture.size(), c.quality, bandRows);
            ASSERT_GE(file.bandCount(), 8) << "restart markers wrap round after eight";
            ASSERT_TRUE(writeInBands(file, picture.convertToFormat(c.format), bandRows)) << qPrintable(file.error());
            ASSERT_TRUE(file.commit()) << qPrintable(file.error());
        }
        const imageio::DecodedImage streamed = imageio::decodeFile(path);
        ASSERT_TRUE(streamed) << qPrintable(streamed.message);
        // JPEG loses detail, so the reference is the whole encode at the same quality and not
        // `picture` itself.
        const imageio::DecodedImage whole
            = imageio::decodeBytes(imageio::JpegEncoder::encodeWhole(picture, c.quality));
        EXPECT_EQ(testsupport::maxChannelDifference(streamed.image, whole.image), 0);
    }
}

TEST_F(StreamCodec, TheStripFileCarriesTheCameraData)
{
    const QImage picture = testsupport::gradientImage(64, 48);
    // Camera data that says the photo was turned: the saved picture is upright.
    const QByteArray photo = codecfixtures::withExif(turboJpeg(picture, TJSAMP_444), codecfixtures::orientationTiff(6));
    const imageio::DecodedImage decodedPhoto = imageio::decodeBytes(photo);
    // Without camera data to pass on, the checks below would prove nothing.
    ASSERT_FALSE(decodedPhoto.exif.isEmpty());
    const QString path = m_dir.filePath("exif.jpg");
    {
        imageio::JpegEncoder::StripFile file(path, picture.size(), 100, 16, decodedPhoto.exif);
        ASSERT_TRUE(writeInBands(file, picture, 16));
        ASSERT_TRUE(file.commit()) << qPrintable(file.error());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    EXPECT_GE(written.indexOf("Exif"), 0);
    const imageio::DecodedImage back = imageio::decodeBytes(written);
    ASSERT_TRUE(back) << qPrintable(back.message);
    // The picture is not square, so another quarter turn would show as 48 x 64.
    EXPECT_EQ(back.image.size(), picture.size()) << "orientation 1: not turned again";
    EXPECT_EQ(testsupport::maxChannelDifference(
                  back.image, imageio::decodeBytes(imageio::JpegEncoder::encodeWhole(picture, 100)).image),
              0);
}

// Tries three ways of not finishing: a refused band, missing bands, and no commit at all. The path
// must keep its old bytes through each.
TEST_F(StreamCodec, AnUnfinishedStripFileLeavesTheOldFileAsItWas)
{
    const QImage picture = testsupport::gradientImage(64, 64);
    const QString path = write("kept.jpg", "the old picture");
    {
        // 64 rows in bands of 16 make four bands, 0 to 3.
        imageio::JpegEncoder::StripFile file(path, picture.size(), 100, 16);
        EXPECT_TRUE(file.addBand(0, picture.copy(0, 0, 64, 16)));
        // Band 1 is not the last, so it must have the full 16 rows and 8 are refused. The failure
        // sticks: band 2 has the right size and is refused too, and so is the commit.
        EXPECT_FALSE(file.addBand(1, picture.copy(0, 16, 64, 8))) << "a band of the wrong height";
        EXPECT_FALSE(file.addBand(2, picture.copy(0, 32, 64, 16))) << "nothing more after a failure";
        EXPECT_FALSE(file.commit());
        EXPECT_FALSE(file.error().isEmpty());
    }
    {
        imageio::JpegEncoder::StripFile file(path, picture.size(), 100, 16);
        EXPECT_TRUE(file.addBand(3, picture.copy(0, 48, 64, 16)));
        EXPECT_FALSE(file.commit()) << "bands missing";
    }
    { imageio::JpegEncoder::StripFile dropped(path, picture.size(), 100, 16); } // never committed
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the old picture"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"kept.jpg"}) << "no temporary files left";
}

} // namespace
