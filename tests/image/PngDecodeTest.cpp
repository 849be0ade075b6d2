// The plain-PNG decoder against Qt's reader, which decoded every PNG before it:
// same pixels and metadata where it takes a file, and where it declines one
// (another kind of PNG, or a damaged one) the same outcome as before.
#include "platform/image/ImageCodec.h"
#include "platform/image/Orientation.h"
#include "platform/image/PngDecoder.h"
#include "tests/common/TestSupport.h"
#include "tests/image/CodecFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QList>

#include <png.h>

#include <optional>
#include <random>
#include <vector>

using namespace codecfixtures;

namespace {

// Every filter in turn, row by row. Paeth comes first: libpng keeps the row
// above only when the first row's filter needs it.
constexpr int kCycleFilters = -1;

// Rows 0, 1, 2, 3, 4 get filters 4, 0, 1, 2, 3, and row 5 starts again with 4.
int cycledFilter(int y) { return (y + 4) % 5; }

// What writePng is to write. The same spec must go to randomSamples and rowFilters, since all of
// them work out the row size from it. The defaults give a plain 8-bit RGB file, and a test changes
// just the fields it is about.
struct PngSpec {
    int width = 37;
    int height = 11;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    int filter = 1; // 0..4: that filter on every row; or kCycleFilters
    int interlace = PNG_INTERLACE_NONE;
    // The zlib level; 0 stores the data uncompressed.
    int compression = 6;
    unsigned seed = 1;
};

int channelsOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGBA:
        return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    default:
        return 1; // grey, palette indices
    }
}

// Without the filter byte that precedes each row in the file: 37 RGB pixels at 8 bits make 111
// bytes, 37 RGBA pixels at 16 bits make 296. The depth must be 8 or 16, as anything below 8 would
// divide to zero.
qsizetype rowBytesOf(const PngSpec& s) { return qsizetype(s.width) * channelsOf(s.colourType) * (s.bitDepth / 8); }

// Random samples, rows one after another as PNG stores them unfiltered.
std::vector<uchar> randomSamples(const PngSpec& s)
{
    // The standard fixes this generator's output, so a seed gives the same samples on every
    // platform and a failure can be repeated.
    std::mt19937 random(s.seed);
    std::vector<uchar> samples(std::size_t(rowBytesOf(s)) * std::size_t(s.height));
    for (uchar& b : samples)
        b = uchar(random() & 0xFF);
    return samples;
}

// libpng's write callback. The io pointer is the QByteArray that writePng registered, which grows
// with every call.
void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// An array has nothing to flush, but the callback is still needed: with a null one libpng falls
// back to its default, which takes the io pointer for a FILE.
void noFlush(png_structp) {}

// From the filter byte used in the file, 0 to 4, to libpng's mask bit. kCycleFilters is -1 and no
// valid index, so writePng sorts it out before calling.
int filterFlag(int filter)
{
    static const int flags[5] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
    return flags[filter];
}

// Written by libpng, with IDAT chunks of at most 256 bytes so that most files
// have several.
QByteArray writePng(const PngSpec& s, const std::vector<uchar>& samples)
{
    // Red equals the index, so no two entries are alike and a wrong index shows as a wrong colour.
    // The blue value wraps: 37 * 7 = 259 is stored as 3.
    std::vector<png_color> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = {png_byte(i), png_byte(255 - i), png_byte(i * 7)};
    const qsizetype rowBytes = rowBytesOf(s);
    std::vector<png_bytep> rows(std::size_t(s.height));
    // The pointers lead into the caller's samples, which are not copied here. The cast is there
    // because png_write_image takes pointers to non-const rows.
    for (int y = 0; y < s.height; ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(samples.data() + y * rowBytes);
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    // Nothing with a destructor is made between here and the end.
    if (!info || setjmp(png_jmpbuf(png))) {
        // Reached when the info struct could not be made, and by libpng's longjmp on any later
        // error. Neither pointer changes after setjmp, so both still hold their values. The empty
        // result is what the tests assert against.
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.bitDepth, s.colourType, s.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // All 256 entries are written, so every random sample byte is a valid index.
    if (s.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), 256);
    png_set_compression_level(png, s.compression);
    png_set_compression_buffer_size(png, 256);
    // Rows with different filters need every filter's buffers from the start.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filter == kCycleFilters ? PNG_ALL_FILTERS : filterFlag(s.filter));
    png_write_info(png, info);
    // Adam7 goes over the rows in seven passes, which png_write_image handles by itself. The cycle
    // of filters is therefore applied only to files without interlacing.
    if (s.interlace != PNG_INTERLACE_NONE) {
        png_write_image(png, rows.data());
    } else {
        for (int y = 0; y < s.height; ++y) {
            // A mask with a single bit forces that filter; with several bits set libpng would
            // choose one by its own estimate.
            if (s.filter == kCycleFilters)
                png_set_filter(png, PNG_FILTER_TYPE_BASE, filterFlag(cycledFilter(y)));
            png_write_row(png, rows[std::size_t(y)]);
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The four bytes must be there, as nothing is checked. Each goes through uchar because a signed
// char above 0x7F would spread its sign bit over the higher bytes.
quint32 readBe32(const QByteArray& b, qsizetype at)
{
    return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 | quint32(uchar(b[at + 2])) << 8
           | quint32(uchar(b[at + 3]));
}

// The inverse of readBe32: the shifts run 24, 16, 8, 0, so 256 becomes 00 00 01 00.
QByteArray be32Bytes(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return b;
}

// Where a chunk lies in the file: its data starts at offset + 8, its CRC at offset + 8 + length,
// and the whole takes 12 + length bytes. The numbers go stale once bytes are inserted or removed
// before it.
struct ChunkAt {
    QByteArray type;
    qsizetype offset; // of the length field
    qsizetype length; // of the data
};

// Steps from length field to length field, starting after the 8-byte signature: IHDR at 8 with 13
// bytes of data puts the next chunk at 33. CRCs are not checked. A chunk whose length runs past
// the end is still listed, and the walk stops there.
std::vector<ChunkAt> chunksOf(const QByteArray& png)
{
    std::vector<ChunkAt> chunks;
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        const qsizetype length = readBe32(png, pos);
        chunks.push_back({png.mid(pos + 4, 4), pos, length});
        pos += 12 + length;
    }
    return chunks;
}

// The CRC covers type and data, the length field only the data. Empty data gives a valid chunk of
// 12 bytes, as IEND needs.
QByteArray makeChunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray body = type + data;
    return be32Bytes(quint32(data.size())) + body + be32Bytes(crc32(body));
}

// The chunk inserted before the first chunk of type `before`.
QByteArray withChunk(QByteArray png, const QByteArray& type, const QByteArray& data, const char* before = "IDAT")
{
    for (const ChunkAt& c : chunksOf(png)) {
        if (c.type == before) {
            png.insert(c.offset, makeChunk(type, data));
            return png;
        }
    }
    // No chunk of type `before`. The tests assert that their input is not empty, so a case can't
    // pass without its chunk.
    return {};
}

// Recomputes the CRC of the chunk whose length field is at `offset`.
void fixCrc(QByteArray& png, qsizetype offset)
{
    const qsizetype length = readBe32(png, offset);
    // The length field must be right before this is called, because it decides both which bytes
    // are summed and where the CRC goes.
    png.replace(offset + 8 + length, 4, be32Bytes(crc32(png.mid(offset + 4, 4 + length))));
}

// The data of all IDATs joined in file order. They form one zlib stream that may be split at any
// byte, so a single chunk can't be unpacked alone.
QByteArray zlibStreamOf(const QByteArray& png)
{
    QByteArray stream;
    for (const ChunkAt& c : chunksOf(png)) {
        if (c.type == "IDAT")
            stream += png.mid(c.offset + 8, c.length);
    }
    return stream;
}

// The filter type byte of every row, from the file's own zlib stream.
std::vector<int> rowFilters(const QByteArray& png, const PngSpec& s)
{
    // One byte more than the samples, for the filter type in front of each row. This layout holds
    // only for files without interlacing.
    const qsizetype rowBytes = 1 + rowBytesOf(s);
    // qUncompress wants the unpacked size as four big-endian bytes before the zlib stream; the
    // default spec gives 112 * 11 = 1232. A broken stream gives an empty array and so no filters,
    // which the caller's count check catches.
    const QByteArray raw = qUncompress(be32Bytes(quint32(rowBytes * s.height)) + zlibStreamOf(png));
    std::vector<int> filters;
    for (qsizetype at = 0; at < raw.size(); at += rowBytes)
        filters.push_back(uchar(raw[at]));
    return filters;
}

// A PNG put together here, for streams libpng would not write: the zlib stream
// in the IDATs given, or made from rows given with their filter bytes.
QByteArray assemblePng(int width, int height, int colourType, const QList<QByteArray>& idats)
{
    QByteArray ihdr = be32Bytes(quint32(width)) + be32Bytes(quint32(height));
    ihdr.append(char(8));
    ihdr.append(char(colourType));
    // Compression method, filter method and interlace method, all zero, which completes the 13
    // bytes of IHDR.
    ihdr.append(QByteArray(3, '\0'));
    QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + makeChunk("IHDR", ihdr);
    for (const QByteArray& idat : idats)
        png += makeChunk("IDAT", idat);
    return png + makeChunk("IEND", {});
}

// Each row must already start with its filter byte. qCompress puts a 4-byte size before the zlib
// stream that PNG doesn't have, so it is cut off. Nothing checks that the rows fit the width and
// height.
QByteArray assemblePng(int width, int height, int colourType, const QByteArray& filteredRows)
{
    return assemblePng(width, height, colourType, QList<QByteArray>{qCompress(filteredRows).mid(4)});
}

// An empty optional means that the plain decoder declined the file.
std::optional<QImage> plainDecode(const QByteArray& png)
{
    return imageio::decodePlainPng(reinterpret_cast<const uchar*>(png.constData()), png.size(), imageio::pixelLimit());
}

// Decoding as it was before the plain decoder: Qt's reader, its colours in
// sRGB (the reader names the file's colour space), then the frame format of
// ImageCodec.h (opaque pictures as RGBX8888, others as RGBA8888).
struct QtOutcome {
    QImage read;  // as Qt's reader gives it
    QImage frame; // in the frame format
    imageio::ImageError error = imageio::ImageError::None;
};

// Gives the expected outcome for every comparison. On failure only the error counts and `frame`
// stays null. The orientation is not applied here; expectAsBefore does that.
QtOutcome throughQt(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QtOutcome out;
    if (!reader.canRead()) {
        out.error = imageio::ImageError::NotAnImage;
        return out;
    }
    if (!reader.read(&out.read)) {
        out.error = reader.error() == QImageReader::UnsupportedFormatError ? imageio::ImageError::NotAnImage
                                                                           : imageio::ImageError::Corrupt;
        return out;
    }
    // Changes `read` itself, so both it and the frame made from it are in sRGB. A picture without
    // a colour space is left as it is.
    if (out.read.colorSpace().isValid())
        out.read.convertToColorSpace(QColorSpace::SRgb);
    QImage frame
        = out.read.convertToFormat(out.read.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    // Stays true for formats without alpha, since the loop is then skipped. Otherwise the first
    // row with an alpha other than 255 ends the search. RGBA8888 keeps alpha in the fourth byte of
    // a pixel on every platform.
    bool opaque = true;
    for (int y = 0; y < frame.height() && opaque && frame.hasAlphaChannel(); ++y) {
        for (int x = 0; x < frame.width(); ++x)
            opaque = opaque && frame.constScanLine(y)[4 * x + 3] == 255;
    }
    // Changes only the label, not the bytes. That is valid because RGBX8888 requires 255 in the
    // fourth byte, which the loop has just established.
    if (opaque)
        frame.reinterpretAsFormat(QImage::Format_RGBX8888);
    out.frame = frame;
    return out;
}

// Pixels, format and everything Qt's reader can carry over from a file.
void expectSameImage(const QImage& actual, const QImage& expected)
{
    EXPECT_EQ(actual.format(), expected.format());
    EXPECT_EQ(actual.size(), expected.size());
    // QImage's comparison leaves out resolution, offset and text, so these are compared one by
    // one.
    EXPECT_TRUE(actual == expected) << "pixels differ";
    EXPECT_EQ(actual.dotsPerMeterX(), expected.dotsPerMeterX());
    EXPECT_EQ(actual.dotsPerMeterY(), expected.dotsPerMeterY());
    EXPECT_EQ(actual.offset(), expected.offset());
    EXPECT_EQ(actual.colorSpace(), expected.colorSpace());
    // Comparing the key lists also catches a text that only the actual image has, which the loop
    // over the expected keys would miss.
    EXPECT_EQ(actual.textKeys(), expected.textKeys());
    for (const QString& key : expected.textKeys())
        EXPECT_EQ(actual.text(key), expected.text(key));
}

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = testsupport::scratch().filePath(name);
    QFile file(path);
    // WriteOnly empties an existing file. expectAsBefore uses one name again and again, and a
    // short case must not keep the tail of a longer one before it.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Through both public entry points, as Qt's reader decoded it before.
void expectAsBefore(const QByteArray& png, int orientation = 1)
{
    // Qt's reader is not told to turn the picture, so the test passes the orientation it put into
    // the file and the expected frame is turned here.
    const QtOutcome qt = throughQt(png);
    const imageio::DecodedImage fromBytes = imageio::decodeBytes(png);
    EXPECT_EQ(fromBytes.error, qt.error);
    if (qt.error == imageio::ImageError::None)
        expectSameImage(fromBytes.image, imageio::applyOrientation(qt.frame, orientation));
    else
        EXPECT_TRUE(fromBytes.image.isNull());

    // Compared with the result from bytes rather than with Qt's, so that the error message, which
    // QtOutcome doesn't have, is covered too.
    const imageio::DecodedImage fromFile = imageio::decodeFile(writeFile("input.png", png));
    EXPECT_EQ(fromFile.error, fromBytes.error);
    EXPECT_EQ(fromFile.message, fromBytes.message);
    EXPECT_TRUE(fromFile.image == fromBytes.image);
}

TEST(PngDecoder, EveryFilterGivesQtsPixels)
{
    // Odd widths leave pixels after the last group of four; the narrowest has
    // no group at all (libpng will not filter a row of one pixel but with Up).
    // Cycling filters has every filter follow another.
    const QSize sizes[] = {{37, 11}, {6, 5}, {3, 6}};
    // The lowest of the pictures has five rows, so the cycle uses each filter at least once in all
    // of them.
    const int filters[] = {0, 1, 2, 3, 4, kCycleFilters};
    unsigned seed = 1;
    for (const QSize size : sizes) {
        for (const int colourType : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGBA}) {
            for (const int filter : filters) {
                PngSpec s;
                s.width = size.width();
                s.height = size.height();
                s.colourType = colourType;
                s.filter = filter;
                s.seed = seed++;
                SCOPED_TRACE(testing::Message()
                             << s.width << "x" << s.height << " colour type " << colourType << " filter " << filter);
                const std::vector<uchar> samples = randomSamples(s);
                const QByteArray png = writePng(s, samples);
                ASSERT_FALSE(png.isEmpty());
                // The fixture really has the filters it is meant to have.
                const std::vector<int> written = rowFilters(png, s);
                // Also fails when the zlib stream could not be unpacked, and keeps the index below
                // within range.
                ASSERT_EQ(written.size(), std::size_t(s.height));
                for (int y = 0; y < s.height; ++y)
                    ASSERT_EQ(written[std::size_t(y)], filter == kCycleFilters ? cycledFilter(y) : filter)
                        << "row " << y;

                const bool rgba = colourType == PNG_COLOR_TYPE_RGBA;
                const QtOutcome qt = throughQt(png);
                ASSERT_EQ(qt.error, imageio::ImageError::None);
                // Both formats hold 8-bit colours not multiplied by alpha, so the conversion below
                // only reorders bytes and the comparison can be exact.
                EXPECT_EQ(qt.read.format(), rgba ? QImage::Format_ARGB32 : QImage::Format_RGB32);

                const std::optional<QImage> decoded = plainDecode(png);
                ASSERT_TRUE(decoded.has_value());
                const QImage::Format format = rgba ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888;
                expectSameImage(*decoded, qt.read.convertToFormat(format));
                // And the samples themselves, byte for byte.
                const int channels = rgba ? 4 : 3;
                int wrong = 0;
                for (int y = 0; y < s.height; ++y) {
                    const uchar* px = decoded->constScanLine(y);
                    for (int x = 0; x < s.width; ++x) {
                        for (int c = 0; c < 4; ++c) {
                            // The samples have no filter bytes and no padding: in a 37-pixel RGB
                            // picture, green of pixel 2 in row 1 is at (37 + 2) * 3 + 1 = 118. RGB
                            // has no fourth sample, so that byte must be 255.
                            const uchar want
                                = c < channels ? samples[std::size_t((y * s.width + x) * channels + c)] : 255;
                            wrong += px[4 * x + c] != want;
                        }
                    }
                }
                EXPECT_EQ(wrong, 0);

                // The same file once more through decodeBytes and decodeFile, which pick the frame
                // format themselves.
                expectAsBefore(png);
            }
        }
    }
}

TEST(PngDecoder, LargeFilesAndStoredStreams)
{
    // Rows too big to be kept between decodes, and a stream of stored blocks.
    PngSpec large;
    // 1100 RGBA pixels make rows of 4400 bytes, about 4.4 million for the picture.
    large.width = 1100;
    large.height = 1000;
    large.colourType = PNG_COLOR_TYPE_RGBA;
    large.filter = kCycleFilters;
    large.compression = 1;
    PngSpec stored;
    // Level 0 affects zlib only. The Paeth filter is still applied to the rows before they are
    // stored.
    stored.compression = 0;
    stored.filter = 4;
    for (const PngSpec& s : {large, stored}) {
        const QByteArray png = writePng(s, randomSamples(s));
        ASSERT_FALSE(png.isEmpty());
        const std::optional<QImage> decoded = plainDecode(png);
        ASSERT_TRUE(decoded.has_value());
        const QtOutcome qt = throughQt(png);
        expectSameImage(*decoded, qt.read.convertToFormat(decoded->format()));
        expectAsBefore(png);
    }
}

TEST(PngDecoder, TakesResolutionTimeAndOrientation)
{
    QImage picture = testsupport::gradientImage(23, 9);
    // The two values differ, so swapped axes would be noticed.
    picture.setDotsPerMeterX(3001);
    picture.setDotsPerMeterY(4002);
    const QByteArray metres = testsupport::encoded(picture, "PNG"); // Qt writes pHYs in pixels per metre
    ASSERT_FALSE(metres.isEmpty());
    // The code below takes chunk 1 for the resolution, so its place right after IHDR is checked
    // first.
    ASSERT_EQ(chunksOf(metres)[1].type, "pHYs");
    QByteArray noUnit = metres;
    // The data of pHYs is two 4-byte numbers and a unit byte. Past the length and type (8) and
    // both numbers (8) lies the unit, where 0 means unknown.
    noUnit[qsizetype(chunksOf(metres)[1].offset + 8 + 8)] = 0;
    fixCrc(noUnit, chunksOf(metres)[1].offset);
    const QByteArray time = QByteArray::fromHex("07e80c150d2a07");
    // Has an alpha channel although no pixel uses it, so the file is RGBA while the decoded frame
    // has to come out as RGBX8888. The single pixel with alpha 40 in the next picture must keep
    // RGBA8888.
    QImage opaqueArgb = testsupport::gradientImage(23, 9).convertToFormat(QImage::Format_ARGB32);
    QImage translucent = opaqueArgb;
    translucent.setPixel(4, 5, qRgba(10, 20, 30, 40));

    struct Case {
        const char* what;
        QByteArray png;
        int orientation;
    };
    const Case cases[] = {
        {"pHYs in pixels per metre", metres, 1},
        {"pHYs of unknown unit", noUnit, 1},
        {"tIME before and after the data", withChunk(withChunk(metres, "tIME", time), "tIME", time, "IEND"), 1},
        {"eXIf turning it", withChunk(metres, "eXIf", orientationTiff(6, true)), 6},
        {"eXIf mirroring it", withChunk(metres, "eXIf", orientationTiff(2, false)), 2},
        {"RGBA with every pixel opaque", testsupport::encoded(opaqueArgb, "PNG"), 1},
        {"RGBA with one translucent pixel", testsupport::encoded(translucent, "PNG"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.png.isEmpty());
        const std::optional<QImage> decoded = plainDecode(c.png);
        ASSERT_TRUE(decoded.has_value());
        const QtOutcome qt = throughQt(c.png);
        // Takes over the decoder's own format, so this compares pixels and metadata. Whether RGBX
        // or RGBA was the right choice is checked by expectAsBefore.
        expectSameImage(*decoded, qt.read.convertToFormat(decoded->format()));
        expectAsBefore(c.png, c.orientation);
    }
    // The loop shows only that both readers agree; these are the numbers that were set above.
    EXPECT_EQ(plainDecode(metres)->dotsPerMeterX(), 3001);
    EXPECT_EQ(plainDecode(metres)->dotsPerMeterY(), 4002);
}

TEST(PngDecoder, DeclinesOtherKindsWhichDecodeAsBefore)
{
    const QImage picture = testsupport::gradientImage(19, 7);
    // An 8-bit RGB file of the kind the plain decoder takes, so in the cases built on it the
    // inserted chunk is the reason for declining.
    const QByteArray plain = testsupport::encoded(picture, "PNG");
    QImage described = picture;
    described.setText(QStringLiteral("Title"), QStringLiteral("A gradient"));
    QImage profiled = picture;
    profiled.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QImage wide = picture.convertToFormat(QImage::Format_RGBX64);
    const auto libpng = [](int colourType, int bitDepth, int interlace) {
        PngSpec s;
        s.colourType = colourType;
        s.bitDepth = bitDepth;
        s.interlace = interlace;
        return writePng(s, randomSamples(s));
    };
    // An iCCP chunk holds a name, its closing zero, a zero for the compression method and the zlib
    // stream. The length of 10 is given because a plain string literal would end at the first
    // zero. The zTXt case is built the same way.
    const QByteArray iccp
        = QByteArray("AdobeRGB\0\0", 10) + qCompress(QColorSpace(QColorSpace::AdobeRgb).iccProfile()).mid(4);

    struct Case {
        const char* what;
        QByteArray png;
    };
    // gAMA holds the gamma times 100000, so 45455 stands for 1/2.2 and 55555 for 1/1.8.
    const Case cases[] = {
        {"palette", libpng(PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE)},
        {"16-bit RGB", testsupport::encoded(wide, "PNG")},
        {"16-bit RGBA", libpng(PNG_COLOR_TYPE_RGBA, 16, PNG_INTERLACE_NONE)},
        {"grey", testsupport::encoded(grey, "PNG")},
        {"grey with alpha", libpng(PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE)},
        {"interlaced RGB", libpng(PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7)},
        {"interlaced RGBA", libpng(PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7)},
        {"iCCP from Qt", testsupport::encoded(profiled, "PNG")},
        {"iCCP", withChunk(plain, "iCCP", iccp)},
        {"sRGB", withChunk(plain, "sRGB", QByteArray(1, '\0'))},
        {"gAMA", withChunk(plain, "gAMA", be32Bytes(45455))},
        {"gAMA and cHRM", withChunk(withChunk(plain, "gAMA", be32Bytes(55555)), "cHRM",
                                    QByteArray::fromHex("00007a2600008084000000fa00000080e8000075300000ea6000003a98"
                                                        "00001770"))},
        {"tEXt from Qt", testsupport::encoded(described, "PNG")},
        {"zTXt", withChunk(plain, "zTXt", QByteArray("Comment\0\0", 9) + qCompress("Made here").mid(4))},
        {"tRNS on RGB", withChunk(plain, "tRNS", QByteArray::fromHex("000100020003"))},
        {"suggested palette", withChunk(plain, "PLTE", QByteArray::fromHex("ff000000ff000000ff"))},
        {"bKGD", withChunk(plain, "bKGD", QByteArray::fromHex("00ff00ff00ff"))},
        {"oFFs", withChunk(plain, "oFFs", QByteArray::fromHex("000000070000000500"))},
        {"unknown ancillary chunk", withChunk(plain, "prVt", "private")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.png.isEmpty());
        EXPECT_FALSE(plainDecode(c.png).has_value());
        // Declining must not be visible from outside: the public functions still give Qt's
        // picture, text and offset.
        expectAsBefore(c.png);
    }
    // Some of them do carry something over that the plain decoder would lose.
    EXPECT_TRUE(imageio::decodeBytes(testsupport::encoded(profiled, "PNG")).image.colorSpace().isValid());
    EXPECT_EQ(imageio::decodeBytes(testsupport::encoded(described, "PNG")).image.text(QStringLiteral("Title")),
              QStringLiteral("A gradient"));
    // oFFs holds x, y and a unit byte, 0 for pixels.
    EXPECT_EQ(imageio::decodeBytes(withChunk(plain, "oFFs", QByteArray::fromHex("000000070000000500"))).image.offset(),
              QPoint(7, 5));
}

TEST(PngDecoder, DamagedFilesAreLeftToQt)
{
    PngSpec s;
    s.compression = 0; // stored blocks: a changed byte changes a pixel and nothing else
    // The rows take 11 * 112 = 1232 bytes stored, so with at most 256 in an IDAT there are at
    // least five, and the first and last used below are different chunks.
    const QByteArray png = writePng(s, randomSamples(s));
    ASSERT_FALSE(png.isEmpty());
    const std::vector<ChunkAt> chunks = chunksOf(png);
    ASSERT_GT(chunks.size(), 3u);
    // writePng adds no chunk between IHDR and the data here, so index 1 is the first IDAT and the
    // last one stands just before IEND.
    const ChunkAt& firstIdat = chunks[1];
    const ChunkAt& lastIdat = chunks[chunks.size() - 2];
    ASSERT_EQ(firstIdat.type, "IDAT");
    ASSERT_EQ(lastIdat.type, "IDAT");
    // Flips one bit in a copy of the file. With the chunk's CRC recomputed, the chunk looks intact
    // and only a check inside the zlib stream can notice; without it, the CRC itself is wrong.
    const auto changed = [&](qsizetype at, bool fixChunkCrc, const ChunkAt& chunk) {
        QByteArray bytes = png;
        bytes[at] = char(bytes[at] ^ 0x10);
        if (fixChunkCrc)
            fixCrc(bytes, chunk.offset);
        return bytes;
    };
    // After the zlib header (2 bytes) and the stored block's header (5 bytes).
    const QByteArray pixelFlipped = changed(firstIdat.offset + 8 + 2 + 5 + 20, true, firstIdat);
    // The zlib stream ends with its 4-byte Adler-32, so the last data byte of the last IDAT
    // belongs to that sum.
    const QByteArray adlerFlipped = changed(lastIdat.offset + 8 + lastIdat.length - 1, true, lastIdat);
    // The first byte after the chunk's data, which is the start of its CRC.
    const QByteArray badIdatCrc = changed(firstIdat.offset + 8 + firstIdat.length, false, firstIdat);
    // Signature, then length and type, then 13 bytes of data: 29 is the first byte of the CRC of
    // IHDR.
    const QByteArray badIhdrCrc = changed(8 + 8 + 13, false, chunks[0]);

    QImage picture = testsupport::gradientImage(19, 7);
    const QByteArray qtPng = testsupport::encoded(picture, "PNG");
    const ChunkAt phys = chunksOf(qtPng)[1];
    ASSERT_EQ(phys.type, "pHYs");
    QByteArray badPhysCrc = qtPng;
    badPhysCrc[phys.offset + 8 + 2] = char(badPhysCrc[phys.offset + 8 + 2] ^ 1);

    QByteArray extraStream = png;
    extraStream.insert(lastIdat.offset + 8 + lastIdat.length, "more");
    // The order matters: the bytes go in before the CRC, then the length grows by 4, and only then
    // can fixCrc find the right range.
    extraStream.replace(lastIdat.offset, 4, be32Bytes(quint32(lastIdat.length + 4)));
    fixCrc(extraStream, lastIdat.offset);

    QByteArray splitData = png;
    // The chunk itself is valid and is accepted before or after the data; what PNG forbids is
    // another chunk between two IDATs.
    splitData.insert(lastIdat.offset, makeChunk("tIME", QByteArray::fromHex("07e80c150d2a07")));
    QByteArray physAfterData = png;
    // The 9 data bytes come from Qt's intact file and get a new CRC, so the place after the data
    // is the one thing wrong with the chunk.
    physAfterData.insert(chunks.back().offset, makeChunk("pHYs", qtPng.mid(phys.offset + 8, 9)));

    // Rows with a filter type that does not exist.
    QByteArray rows;
    for (int y = 0; y < 4; ++y) {
        // Row 2 gets type 5, one past the last filter that PNG defines; the others use Sub.
        rows.append(char(y == 2 ? 5 : 1));
        rows.append(QByteArray(3 * 5, char(y * 9)));
    }
    QByteArray goodRows = rows;
    // A row is 1 + 3 * 5 = 16 bytes, so byte 32 is the filter type of row 2.
    goodRows[2 * 16] = 1;
    const QByteArray unknownFilter = assemblePng(5, 4, PNG_COLOR_TYPE_RGB, rows);
    QByteArray noIdat = unknownFilter;
    const ChunkAt idat = chunksOf(unknownFilter)[1];
    // Takes out the whole chunk: length, type and CRC make the 12 bytes besides the data.
    noIdat.remove(idat.offset, 12 + idat.length);

    struct Case {
        const char* what;
        QByteArray png;
    };
    // In the size cases the data is intact but doesn't fit the header: twelve rows would need 12 *
    // 112 = 1344 bytes, and the stream has 1232.
    const Case cases[] = {
        {"pixel byte changed, CRC fixed: only Adler-32 fails", pixelFlipped},
        {"Adler-32 changed, CRC fixed", adlerFlipped},
        {"bad IDAT CRC", badIdatCrc},
        {"bad IHDR CRC", badIhdrCrc},
        {"bad CRC on an ancillary chunk", badPhysCrc},
        {"cut in the data", png.left(firstIdat.offset + 40)},
        {"cut before IEND", png.left(chunks.back().offset)},
        {"IEND without its CRC", png.left(png.size() - 4)},
        {"bytes after IEND", png + "trailing"},
        {"one row more than the data", pngWithSize(png, quint32(s.width), quint32(s.height + 1))},
        {"one row fewer than the data", pngWithSize(png, quint32(s.width), quint32(s.height - 1))},
        {"one pixel wider than the data", pngWithSize(png, quint32(s.width + 1), quint32(s.height))},
        {"data after the zlib stream", extraStream},
        {"a chunk between IDATs", splitData},
        {"pHYs after the data", physAfterData},
        {"unknown filter type", unknownFilter},
        {"no IDAT", noIdat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(plainDecode(c.png).has_value());
        // No outcome is written down per case, since Qt may still read some of these files. What
        // counts is that the public functions give the same picture or the same error.
        expectAsBefore(c.png);
    }
    // The well-formed twin of the unknown-filter case is taken, so the refusal
    // above is about the filter byte.
    EXPECT_TRUE(plainDecode(assemblePng(5, 4, PNG_COLOR_TYPE_RGB, goodRows)).has_value());
    // One outcome stated outright, so that the test doesn't rest on the comparison with Qt alone.
    EXPECT_EQ(imageio::decodeBytes(badIdatCrc).error, imageio::ImageError::Corrupt);
}

} // namespace
