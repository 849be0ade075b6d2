// Writes the fuzzers' seed corpus: a few tiny valid files of each kind and a
// few broken ones. Usage: make_fuzz_seeds CORPUS_DIR (tests/fuzz/corpus).
#include "platform/image/JpegEncoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <libdeflate.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Set once by main before the first write(), which puts each file below it.
QString gRoot;

// Replaces target/name below gRoot, making the folder if needed. Any failure ends the program with
// status 1. Empty content counts as a failure too, so an encoder that gave nothing stops the run
// instead of leaving an empty seed.
void write(const char* target, const char* name, const QByteArray& bytes)
{
    const QString dir = gRoot + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + QLatin1String(name));
    if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s/%s\n", target, name);
        std::exit(1);
    }
}

// Appends v with its most significant byte first, the order PNG uses for lengths, sizes and
// checksums.
void big32(QByteArray& out, quint32 v)
{
    uchar b[4];
    qToBigEndian(v, b);
    out.append(reinterpret_cast<const char*>(b), 4);
}

// Appends one PNG chunk: body length, type, body, CRC. The length counts the body alone, while the
// CRC covers type and body, hence the 4 added to its size.
void chunk(QByteArray& png, const char* type, const QByteArray& body)
{
    big32(png, quint32(body.size()));
    // Taken after the length is written, so that the CRC starts at the type.
    const qsizetype at = png.size();
    png.append(type, 4);
    png.append(body);
    big32(png, quint32(libdeflate_crc32(0, png.constData() + at, size_t(body.size()) + 4)));
}

// Smooth, asymmetric content with some alpha.
QImage picture(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    // Offset and modulus add up to 256 for red and green, so both stay within a byte: x = 8 gives
    // 240 % 236 = 4 and a red of 24.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(20 + x * 30 % 236, 40 + y * 50 % 216, (x * y * 7) % 256, 255 - (x + y) * 9 % 256));
    return image.convertToFormat(format);
}

// A PNG of our own making: row y uses filter filters[y % size], `before` goes
// between IHDR and the data, and the zlib stream is cut into `idats` chunks.
QByteArray plainPng(int width, int height, int channels, std::vector<int> filters,
                    const std::vector<std::pair<const char*, QByteArray>>& before = {}, int idats = 1)
{
    const QImage src = picture(width, height, QImage::Format_RGBA8888);
    const int rowBytes = width * channels;
    QByteArray raw;
    // PNG filters take the row above the first one as all zeros.
    std::vector<uchar> prev(size_t(rowBytes), 0);
    std::vector<uchar> cur(size_t(rowBytes), 0);
    for (int y = 0; y < height; ++y) {
        const uchar* p = src.constScanLine(y);
        // Copies the first `channels` bytes of each RGBA pixel; with 3 channels the alpha is
        // dropped.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                cur[size_t(x * channels + c)] = p[x * 4 + c];
        // The filters repeat down the image: {1, 4} over six rows gives 1, 4, 1, 4, 1, 4. The
        // filter's number goes in front of its row.
        const int f = filters[size_t(y) % filters.size()];
        raw.append(char(f));
        // Predictions use unfiltered bytes: a is the same channel one pixel to the left, b the
        // byte above, c the one above a. Left of the first pixel, a and c are 0.
        for (int i = 0; i < rowBytes; ++i) {
            const int a = i >= channels ? cur[size_t(i - channels)] : 0;
            const int b = prev[size_t(i)];
            const int c = i >= channels ? prev[size_t(i - channels)] : 0;
            int predicted = 0;
            if (f == 1)
                predicted = a;
            else if (f == 2)
                predicted = b;
            else if (f == 3)
                predicted = (a + b) / 2;
            else if (f == 4) {
                // Paeth: picks whichever of a, b, c lies nearest to a + b - c, ties going to a,
                // then b. With a = 10, b = 20, c = 12 the distances are 8, 2 and 6, so b is taken.
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                predicted = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
            }
            // The cast keeps the difference modulo 256: 5 - 20 is stored as 241, and a decoder
            // adding 20 gets 261, which wraps back to 5.
            raw.append(char(cur[size_t(i)] - predicted));
        }
        // Keeps the unfiltered row, since the next row's predictions are made from it.
        prev = cur;
    }
    // The buffer is sized for the worst case, then cut to the length the compressor returns.
    libdeflate_compressor* z = libdeflate_alloc_compressor(9);
    QByteArray zlib(qsizetype(libdeflate_zlib_compress_bound(z, size_t(raw.size()))), Qt::Uninitialized);
    zlib.resize(qsizetype(libdeflate_zlib_compress(z, raw.constData(), size_t(raw.size()), zlib.data(), size_t(zlib.size()))));
    libdeflate_free_compressor(z);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    big32(ihdr, quint32(width));
    big32(ihdr, quint32(height));
    // Bit depth 8, then colour type 6 (RGBA) or 2 (RGB). The three zeros after it are the
    // compression method, the filter method and no interlacing.
    ihdr.append(char(8));
    ihdr.append(char(channels == 4 ? 6 : 2));
    ihdr.append(QByteArray(3, '\0'));
    chunk(png, "IHDR", ihdr);
    for (const auto& [type, body] : before)
        chunk(png, type, body);
    // Rounded up, so there are never more than `idats` pieces: 100 bytes in 3 give 34, 34 and 32.
    // `idats` must be at least 1.
    const qsizetype piece = (zlib.size() + idats - 1) / idats;
    for (qsizetype at = 0; at < zlib.size(); at += piece)
        chunk(png, "IDAT", zlib.mid(at, piece));
    chunk(png, "IEND", {});
    return png;
}

// A 38-byte TIFF structure in either byte order: 8 bytes of header, a 2-byte entry count, two
// 12-byte entries and a 4-byte link. The caller chooses all fields of the second entry, so it can
// be made wrong on purpose.
QByteArray tiff(bool bigEndian, quint16 tag, quint16 type, quint32 count, quint16 value)
{
    QByteArray t;
    auto u16 = [&](quint16 v) {
        t.append(char(bigEndian ? v >> 8 : v & 0xFF));
        t.append(char(bigEndian ? v & 0xFF : v >> 8));
    };
    // The order of the halves must follow the byte order as well as the bytes within each; the
    // casts drop the upper half.
    auto u32 = [&](quint32 v) {
        u16(quint16(bigEndian ? v >> 16 : v));
        u16(quint16(bigEndian ? v : v >> 16));
    };
    t.append(bigEndian ? "MM" : "II");
    u16(42);
    // The directory starts at offset 8, directly after this header.
    u32(8);
    u16(2); // two entries, the orientation second
    u16(0x010F); // Make, ASCII, pointing nowhere in particular
    u16(2);
    u32(4);
    u32(0);
    u16(tag);
    u16(type);
    u32(count);
    u16(value);
    // Fills the entry's 4-byte value field; a 16-bit value sits in its first two bytes in both
    // byte orders.
    u16(0);
    u32(0); // no next IFD
    return t;
}

// Encodes into memory with Qt's writer, and ends the program if Qt refuses the format or the
// image. A quality of -1 leaves the choice to Qt.
QByteArray qtWritten(const QImage& image, const char* format, int quality = -1, bool progressive = false)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) {
        std::fprintf(stderr, "Qt cannot write %s\n", format);
        std::exit(1);
    }
    return out;
}

// APP1 with the orientation, right after SOI.
QByteArray withExif(const QByteArray& jpeg, int orientation)
{
    const QByteArray t = tiff(true, 0x0112, 3, 1, quint16(orientation));
    QByteArray seg("\xff\xe1", 2);
    // The segment length counts its own two bytes but not the marker: 2 + 6 + 38 = 46.
    const int length = 2 + 6 + int(t.size());
    seg.append(char(length >> 8));
    seg.append(char(length & 0xFF));
    // The explicit size keeps the two zero bytes, where a plain C string would end.
    seg.append("Exif\0\0", 6);
    seg.append(t);
    return jpeg.left(2) + seg + jpeg.mid(2);
}

// Gives an empty array if TurboJPEG fails, which write() then turns into an error exit.
QByteArray cmykJpeg(int width, int height)
{
    std::vector<uchar> cmyk(size_t(width) * height * 4);
    for (size_t i = 0; i < cmyk.size(); ++i)
        cmyk[i] = uchar(i * 37 % 251);
    tjhandle tj = tjInitCompress();
    // A null buffer makes TurboJPEG allocate the output itself. It has to go back through tjFree,
    // so the bytes are copied out first.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(tj, cmyk.data(), width, width * 4, height, TJPF_CMYK, &out, &size, TJSAMP_444, 85, 0);
    QByteArray bytes = rc == 0 ? QByteArray(reinterpret_cast<const char*>(out), qsizetype(size)) : QByteArray();
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

QByteArray json(const char* text) { return QByteArray(text); }

} // namespace

// Builds each seed in memory and derives most broken ones from a good one, so that little besides
// the damage differs. Returns 2 on wrong usage.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds CORPUS_DIR\n");
        return 2;
    }
    gRoot = QString::fromLocal8Bit(argv[1]);
    using imageio::JpegEncoder::encodeStrips;
    using imageio::JpegEncoder::encodeWhole;

    // The plain-PNG decoder: every row filter, both channel counts, widths that
    // leave pixels after the groups of four, the chunks it takes, several IDATs.
    QByteArray phys;
    // The two resolutions differ, so swapping x and y would show. The unit byte 1 means pixels per
    // metre.
    big32(phys, 2835);
    big32(phys, 3780);
    phys.append(char(1));
    const QByteArray time("\x07\xe8\x02\x1d\x0c\x22\x38", 7);
    // Widths 7 and 9 leave 3 and 1 pixels after groups of four. Five rows use each filter once,
    // and the reversed order in the second file puts Paeth on the first row, where nothing lies
    // above.
    const QByteArray rgb = plainPng(7, 5, 3, {0, 1, 2, 3, 4});
    const QByteArray rgba = plainPng(9, 5, 4, {4, 3, 2, 1, 0});
    const QByteArray chunks = plainPng(5, 6, 3, {1, 4}, {{"pHYs", phys}, {"eXIf", tiff(true, 0x0112, 3, 1, 6)}, {"tIME", time}}, 3);
    write("png", "rgb-filters.png", rgb);
    write("png", "rgba-filters.png", rgba);
    write("png", "chunks-split-idat.png", chunks);
    write("png", "qt-rgb.png", qtWritten(picture(6, 4, QImage::Format_RGB32), "png"));
    QByteArray badCrc = rgb;
    // The signature and IHDR take 8 + 25 = 33 bytes, and the IDAT length and type 8 more, so
    // offset 10 is the third data byte. One flipped bit no longer fits the stored CRC.
    badCrc[33 + 10] = char(badCrc[33 + 10] ^ 0x40);
    write("png", "bad-crc.png", badCrc);
    // Cuts IEND (12 bytes), the IDAT's CRC (4) and the last 4 bytes of its data, the zlib
    // checksum.
    write("png", "truncated.png", rgba.left(rgba.size() - 20));
    write("png", "palette.png", qtWritten(picture(4, 4, QImage::Format_Indexed8), "png"));

    // EXIF: raw TIFF structures, right and wrong, and a PNG that carries one.
    write("exif", "mm-6.tiff", tiff(true, 0x0112, 3, 1, 6));
    write("exif", "ii-8.tiff", tiff(false, 0x0112, 3, 1, 8));
    // Type 4 is a 32-bit LONG, whereas orientation is a SHORT, type 3.
    write("exif", "wrong-type.tiff", tiff(true, 0x0112, 4, 1, 3));
    write("exif", "count-2.tiff", tiff(false, 0x0112, 3, 2, 3));
    // Well formed, but orientations end at 8.
    write("exif", "value-9.tiff", tiff(true, 0x0112, 3, 1, 9));
    // Twenty bytes end inside the first entry, before the orientation.
    write("exif", "truncated.tiff", tiff(false, 0x0112, 3, 1, 5).left(20));
    write("exif", "png-exif.png", chunks);

    // JPEG headers: small files of the encoder's, with EXIF and without, and broken ones.
    const QByteArray small = encodeWhole(picture(16, 12, QImage::Format_RGBX8888), 90);
    // Neither side is a multiple of 8, so the blocks at the right and bottom edges are only partly
    // covered by the picture.
    const QByteArray small420 = encodeWhole(picture(20, 18, QImage::Format_RGBX8888), 60);
    write("jpeg_header", "444.jpg", small);
    write("jpeg_header", "420-exif-6.jpg", withExif(small420, 6));
    write("jpeg_header", "progressive.jpg", qtWritten(picture(10, 10, QImage::Format_RGB32), "jpeg", 70, true));
    write("jpeg_header", "truncated.jpg", small.left(small.size() / 3));
    QByteArray fill = small;
    // JPEG allows any number of 0xFF bytes before a marker, so this file is still valid.
    fill.insert(2, QByteArray(3, char(0xFF)));
    write("jpeg_header", "fill-bytes.jpg", fill);

    // The band decoder: restarts at whole MCU rows in several layouts, one
    // stream without restarts, and a cut one.
    const QByteArray strips444 = encodeStrips(picture(40, 48, QImage::Format_RGBX8888), 95, 3);
    write("jpeg_bands", "strips-444.jpg", strips444);
    write("jpeg_bands", "strips-420.jpg", encodeStrips(picture(64, 64, QImage::Format_RGBX8888), 70, 4));
    write("jpeg_bands", "strips-gray.jpg", encodeStrips(picture(24, 40, QImage::Format_Grayscale8), 90, 2));
    write("jpeg_bands", "whole.jpg", small);
    write("jpeg_bands", "cut.jpg", strips444.left(strips444.size() * 2 / 3));

    // The decode entry point: each decoder's kinds, and one JPEG whose frame
    // header lies past the first 256 KiB a file read takes.
    write("decode", "strips.jpg", withExif(strips444, 5));
    write("decode", "cmyk.jpg", cmykJpeg(8, 8));
    write("decode", "exif-8.jpg", withExif(small, 8));
    write("decode", "plain-rgba.png", rgba);
    write("decode", "plain-chunks.png", chunks);
    write("decode", "gray16.png", qtWritten(picture(5, 5, QImage::Format_Grayscale16), "png"));
    write("decode", "palette.png", qtWritten(picture(4, 4, QImage::Format_Indexed8), "png"));
    write("decode", "small.bmp", qtWritten(picture(3, 3, QImage::Format_RGB888), "bmp"));
    write("decode", "small.ppm", qtWritten(picture(3, 2, QImage::Format_RGB888), "ppm"));
    write("decode", "truncated.jpg", small.left(small.size() - 30));
    {
        QByteArray big = small.left(2);
        // The length field's maximum, 65535, includes its own two bytes, which leaves 65533 for
        // text.
        const QByteArray text(65533, 'c');
        // Each comment takes 65537 bytes, so four make 262148, just over the 262144 of 256 KiB.
        for (int i = 0; i < 4; ++i) {
            big.append("\xff\xfe\xff\xff", 4); // COM, the longest segment
            big.append(text);
        }
        big.append(small.mid(2));
        write("decode", "frame-after-first-read.jpg", big);
    }

    // Recipes.
    write("recipe", "full.json",
          json("{ \"photo\": \"beach.jpg\", \"output\": \"beach-lit.jpg\", \"light\": 12, \"hue\": 0.7,"
               " \"opacity\": 0.8, \"rotate\": 1.5707964, \"horizontalFlip\": false, \"verticalFlip\": true,"
               " \"filter\": 9, \"quality\": 100, \"captions\": [] }\n"));
    write("recipe", "minimal.json", json("{\"photo\":\"/a/b.jpg\",\"output\":\"c.jpg\"}"));
    // A string for a number, a number for a flag and a number for a path.
    write("recipe", "wrong-types.json", json("{\"light\": \"12\", \"horizontalFlip\": 1, \"photo\": 3}"));
    write("recipe", "unknown-field.json", json("{\"photo\":\"a.jpg\",\"speed\":2}"));
    // Proper JSON numbers that no 32-bit integer can hold: one has a fraction, the other is too
    // large.
    write("recipe", "fraction.json", json("{\"quality\": 99.5, \"filter\": 1e10}"));
    write("recipe", "captions.json", json("{\"captions\": [{\"text\": \"hi\"}]}"));
    // The second caption leaves out font, style, gradient and other fields that the first one
    // spells out.
    write("recipe", "with-captions.json",
          json("{ \"version\": 1, \"photo\": \"p.jpg\", \"previewWidth\": 320, \"captions\": ["
               " { \"text\": \"Summer\", \"font\": \"GillSans-Light\", \"fontSize\": 36, \"style\": 2,"
               " \"color\": \"#000000ff\", \"gradient\": { \"colors\": [\"#000000ff\", \"#f7174eff\"],"
               " \"locations\": [0, 1], \"start\": [0.5, 0], \"end\": [0.5, 1] }, \"opacity\": 1,"
               " \"center\": [160, 160], \"size\": [200, 200], \"translation\": [20, -10], \"rotation\": 0.3 },"
               " { \"text\": \"Hi\", \"color\": \"#1ec85aff\", \"opacity\": 0.5, \"center\": [80, 250],"
               " \"size\": [150, 130] } ] }\n"));
    // Ends after a comma, with the object still open.
    write("recipe", "broken.json", json("{\"photo\": \"a.jpg\", "));
    // Valid JSON, but its top level is not an object.
    write("recipe", "array.json", json("[1, 2, 3]"));
    return 0;
}
