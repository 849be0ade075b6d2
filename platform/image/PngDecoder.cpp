#include "platform/image/PngDecoder.h"

#include "platform/image/ImageCodec.h"
#include "platform/image/LargeImage.h"

#include <QtEndian>

#include <libdeflate.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define SUNVALE_PNG_X86 1
#include <immintrin.h>
#endif

namespace imageio {
namespace {

constexpr uchar kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, then IHDR: length, type, 13 bytes of data, CRC.
constexpr qsizetype kHeaderEnd = 8 + 4 + 4 + 13 + 4;

constexpr std::uint32_t tag(const char (&name)[5])
{
    return std::uint32_t(uchar(name[0])) << 24 | std::uint32_t(uchar(name[1])) << 16
           | std::uint32_t(uchar(name[2])) << 8 | std::uint32_t(uchar(name[3]));
}

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int channels = 0; // 3 for RGB, 4 for RGBA
};

// The IHDR of a plain PNG, or nothing. The CRC is not checked here.
std::optional<Header> plainHeader(const uchar* data, qsizetype size)
{
    if (!data || size < kHeaderEnd || std::memcmp(data, kSignature, 8) != 0)
        return std::nullopt;
    const uchar* ihdr = data + 8;
    if (qFromBigEndian<std::uint32_t>(ihdr) != 13 || qFromBigEndian<std::uint32_t>(ihdr + 4) != tag("IHDR"))
        return std::nullopt;
    const uchar* f = ihdr + 8;
    const int depth = f[8], colourType = f[9], compression = f[10], filterMethod = f[11], interlace = f[12];
    if (depth != 8 || (colourType != 2 && colourType != 6) || compression != 0 || filterMethod != 0 || interlace != 0) {
        return std::nullopt;
    }
    return Header{qFromBigEndian<std::uint32_t>(f), qFromBigEndian<std::uint32_t>(f + 4), colourType == 6 ? 4 : 3};
}

// Pictures over the limits are left to Qt's reader, which refuses them with the
// messages of ImageCodec.
bool withinLimits(const Header& h, qint64 maxPixels)
{
    return h.width > 0 && h.height > 0 && h.width <= std::uint32_t(kMaxSide) && h.height <= std::uint32_t(kMaxSide)
           && qint64(h.width) * h.height <= maxPixels;
}

// Working memory for one decode. Up to kKeptScratch bytes stay with the thread
// from one decode to the next: a filter change decodes a table every time, and
// fresh memory costs a page fault every 4 KB. Larger amounts are allocated for
// the one decode, on huge pages.
constexpr std::size_t kKeptScratch = std::size_t(4) << 20;

class Scratch {
public:
    explicit Scratch(std::size_t bytes)
    {
        if (bytes <= kKeptScratch) {
            thread_local Kept kept;
            if (kept.size < bytes) {
                std::free(kept.data);
                kept.data = static_cast<uchar*>(std::malloc(bytes));
                kept.size = kept.data ? bytes : 0;
            }
            data_ = kept.data;
            return;
        }
        owned_ = static_cast<uchar*>(allocateHugePages((bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes));
        if (!owned_)
            owned_ = static_cast<uchar*>(std::malloc(bytes));
        data_ = owned_;
    }
    ~Scratch() { std::free(owned_); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    uchar* data() const { return data_; }

private:
    struct Kept {
        uchar* data = nullptr;
        std::size_t size = 0;
        ~Kept() { std::free(data); }
    };
    uchar* data_ = nullptr;
    uchar* owned_ = nullptr;
};

libdeflate_decompressor* decompressor()
{
    struct Free {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    thread_local const std::unique_ptr<libdeflate_decompressor, Free> d(libdeflate_alloc_decompressor());
    return d.get();
}

// Rows are unfiltered a pixel at a time on four channel bytes packed into one
// 32-bit word, first byte lowest (the images' memory order on a little-endian
// machine). The arithmetic never carries from one byte into the next.
using Pixel = std::uint32_t;

Pixel addBytes(Pixel a, Pixel b) { return ((a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu)) ^ ((a ^ b) & 0x80808080u); }

// floor((a + b) / 2) for each byte.
Pixel averageBytes(Pixel a, Pixel b) { return (a & b) + (((a ^ b) & 0xFEFEFEFEu) >> 1); }

template <int Channels> Pixel paethBytes(Pixel left, Pixel up, Pixel upLeft)
{
    Pixel predicted = 0;
    for (int shift = 0; shift < 8 * Channels; shift += 8) {
        const int a = int(left >> shift) & 0xFF;
        const int b = int(up >> shift) & 0xFF;
        const int c = int(upLeft >> shift) & 0xFF;
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        const int p = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
        predicted |= Pixel(p) << shift;
    }
    return predicted;
}

constexpr Pixel fillerFor(int channels) { return channels == 3 ? 0xFF000000u : 0u; }

#ifdef SUNVALE_PNG_X86
// PNG's commonest filters four pixels at a time; the SSSE3 byte shuffle spreads
// four RGB pixels over four words. Returns how many pixels it did (a multiple
// of four); the caller does the rest. For RGB the 16-byte loads reach four
// bytes past the twelve they use (the caller pads the buffer).
template <int Channels> __attribute__((target("ssse3"))) inline __m128i rawFour(const uchar* in, int x)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + qsizetype(x) * Channels));
    if constexpr (Channels == 4)
        return v;
    return _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
}

template <int Channels> __attribute__((target("ssse3"))) inline void storeFour(Pixel* out, int x, __m128i v)
{
    if constexpr (Channels == 3)
        v = _mm_or_si128(v, _mm_set1_epi32(int(fillerFor(Channels))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
}

template <int Channels>
__attribute__((target("ssse3"))) int unfilterFours(int filter, const uchar* in, int width, const Pixel* up, Pixel* out)
{
    const int fours = width & ~3;
    switch (filter) {
    case 0:
        for (int x = 0; x < fours; x += 4)
            storeFour<Channels>(out, x, rawFour<Channels>(in, x));
        return fours;
    case 1: {
        // A running sum across the four words, then the last pixel before them.
        __m128i left = _mm_setzero_si128();
        for (int x = 0; x < fours; x += 4) {
            __m128i v = rawFour<Channels>(in, x);
            v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
            v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
            v = _mm_add_epi8(v, _mm_shuffle_epi32(left, 0xFF));
            left = v;
            storeFour<Channels>(out, x, v);
        }
        return fours;
    }
    case 2:
        for (int x = 0; x < fours; x += 4)
            storeFour<Channels>(
                out, x,
                _mm_add_epi8(rawFour<Channels>(in, x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + x))));
        return fours;
    default:
        return 0;
    }
}

bool cpuHasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3") != 0;
    return has;
}
#endif

// One row from its filtered bytes `in` (after the filter type byte) into `out`,
// with `up` the row above (zeros above the first). For RGB each load takes a
// fourth byte that belongs to the next pixel (the caller pads the buffer); that
// byte, and whatever the arithmetic makes of it, is covered by the opaque
// filler on every store, and no byte of the word affects another. Pixels the
// vector form leaves (all of them without SSSE3) are done here.
template <int Channels> void unfilterRow(int filter, const uchar* in, int width, const Pixel* up, Pixel* out)
{
    constexpr Pixel filler = fillerFor(Channels);
    const auto raw = [in](int x) {
        Pixel v;
        std::memcpy(&v, in + qsizetype(x) * Channels, sizeof v);
        return v;
    };
    int start = 0;
#ifdef SUNVALE_PNG_X86
    if (filter <= 2 && cpuHasSsse3())
        start = unfilterFours<Channels>(filter, in, width, up, out);
#endif
    Pixel left = start > 0 ? out[start - 1] : 0;
    switch (filter) {
    case 0: // None
        for (int x = start; x < width; ++x)
            out[x] = raw(x) | filler;
        break;
    case 1: // Sub
        for (int x = start; x < width; ++x) {
            left = addBytes(raw(x), left);
            out[x] = left | filler;
        }
        break;
    case 2: // Up
        for (int x = start; x < width; ++x)
            out[x] = addBytes(raw(x), up[x]) | filler;
        break;
    case 3: // Average
        for (int x = start; x < width; ++x) {
            left = addBytes(raw(x), averageBytes(left, up[x]));
            out[x] = left | filler;
        }
        break;
    case 4: { // Paeth
        Pixel upLeft = start > 0 ? up[start - 1] : 0;
        for (int x = start; x < width; ++x) {
            const Pixel above = up[x];
            left = addBytes(raw(x), paethBytes<Channels>(left, above, upLeft));
            upLeft = above;
            out[x] = left | filler;
        }
        break;
    }
    }
}

// All rows of `raw` (height rows of a filter byte and width * channels bytes,
// padded by at least four bytes) into `image`; false on an unknown filter.
template <int Channels> bool unfilter(const uchar* raw, const Header& h, QImage& image)
{
    const qsizetype rowBytes = 1 + qsizetype(h.width) * Channels;
    const std::vector<Pixel> zeros(h.width, 0);
    const Pixel* up = zeros.data();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (std::uint32_t y = 0; y < h.height; ++y) {
        const uchar* row = raw + qsizetype(y) * rowBytes;
        if (row[0] > 4)
            return false;
        auto* out = reinterpret_cast<Pixel*>(bits + qsizetype(y) * stride);
        unfilterRow<Channels>(row[0], row + 1, int(h.width), up, out);
        up = out;
    }
    return true;
}

} // namespace

bool hasPngSignature(const uchar* data, qsizetype size)
{
    return data && size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool pngStructureIsSound(const uchar* data, qsizetype size)
{
    if (!hasPngSignature(data, size))
        return false;
    bool first = true;
    bool haveData = false;
    for (qsizetype pos = 8;;) {
        // A file cut off after its image data still reads (libpng has the rows
        // by then); one cut off before or inside it does not.
        if (size - pos < 8)
            return haveData;
        const uchar* chunk = data + pos;
        const std::uint32_t length = qFromBigEndian<std::uint32_t>(chunk);
        const std::uint32_t type = qFromBigEndian<std::uint32_t>(chunk + 4);
        if (first && type != tag("IHDR"))
            return false;
        if (first && (length != 13 || size - pos < 16 || qFromBigEndian<std::uint32_t>(chunk + 8) == 0
                      || qFromBigEndian<std::uint32_t>(chunk + 12) == 0))
            return false; // no picture has a side of zero
        first = false;
        if (length > 0x7FFFFFFFu || std::uint64_t(size - pos - 12) < length || size - pos < 12)
            return haveData && type != tag("IDAT");
        // Bit 5 of the first letter: lowercase for ancillary chunks.
        const bool critical = (chunk[4] & 0x20) == 0;
        if (critical
            && libdeflate_crc32(0, chunk + 4, std::size_t(length) + 4)
                   != qFromBigEndian<std::uint32_t>(chunk + 8 + length))
            return false;
        if (type == tag("IDAT"))
            haveData = true;
        if (type == tag("IEND"))
            return haveData;
        pos += 12 + qsizetype(length);
    }
}

bool looksLikePlainPng(const uchar* data, qsizetype size, qint64 maxPixels)
{
    const std::optional<Header> header = plainHeader(data, size);
    if (!header || !withinLimits(*header, maxPixels))
        return false;
    // The chunks up to the first IDAT, as far as the bytes go; checksums and
    // lengths are left to decodePlainPng.
    qsizetype pos = kHeaderEnd;
    while (size - pos >= 8) {
        const std::uint32_t length = qFromBigEndian<std::uint32_t>(data + pos);
        const std::uint32_t type = qFromBigEndian<std::uint32_t>(data + pos + 4);
        if (type == tag("IDAT"))
            return true;
        if (type != tag("pHYs") && type != tag("eXIf") && type != tag("tIME"))
            return false;
        if (std::uint64_t(size - pos) < std::uint64_t(length) + 12)
            return true;
        pos += 12 + qsizetype(length);
    }
    return true;
}

std::optional<QImage> decodePlainPng(const uchar* data, qsizetype size, qint64 maxPixels)
{
    // The packing of channel bytes into words above is little-endian.
    if constexpr (std::endian::native != std::endian::little)
        return std::nullopt;
    const std::optional<Header> header = plainHeader(data, size);
    if (!header)
        return std::nullopt;
    const Header h = *header;
    if (!withinLimits(h, maxPixels))
        return std::nullopt;
    if (libdeflate_crc32(0, data + 12, 17) != qFromBigEndian<std::uint32_t>(data + 29))
        return std::nullopt;

    // The chunks after IHDR. libpng would pass over some oddities with a
    // warning (a bad CRC on an ancillary chunk, data after the zlib stream);
    // whatever it would make of them, Qt's reader is left to make it.
    struct Span {
        const uchar* data;
        std::size_t size;
    };
    std::vector<Span> idats;
    std::size_t compressedSize = 0;
    enum { BeforeData, InData, AfterData } stage = BeforeData;
    bool havePhys = false, haveExif = false;
    std::uint32_t physX = 0, physY = 0;
    int physUnit = 0;
    qsizetype pos = kHeaderEnd;
    for (;;) {
        if (size - pos < 12)
            return std::nullopt;
        const uchar* chunk = data + pos;
        const std::uint32_t length = qFromBigEndian<std::uint32_t>(chunk);
        if (length > 0x7FFFFFFFu || std::uint64_t(size - pos - 12) < length)
            return std::nullopt;
        const std::uint32_t type = qFromBigEndian<std::uint32_t>(chunk + 4);
        const uchar* body = chunk + 8;
        if (libdeflate_crc32(0, chunk + 4, std::size_t(length) + 4) != qFromBigEndian<std::uint32_t>(body + length))
            return std::nullopt;
        pos += 12 + qsizetype(length);

        if (type == tag("IDAT")) {
            if (stage == AfterData)
                return std::nullopt;
            stage = InData;
            idats.push_back({body, length});
            compressedSize += length;
            continue;
        }
        if (stage == InData)
            stage = AfterData;
        if (type == tag("IEND")) {
            if (length != 0 || idats.empty() || pos != size)
                return std::nullopt;
            break;
        }
        if (type == tag("pHYs")) {
            // Qt's reader takes the resolution when the unit is the metre and
            // ignores it otherwise; libpng takes the chunk only before the data.
            if (stage != BeforeData || havePhys || length != 9 || body[8] > 1)
                return std::nullopt;
            havePhys = true;
            physX = qFromBigEndian<std::uint32_t>(body);
            physY = qFromBigEndian<std::uint32_t>(body + 4);
            physUnit = body[8];
            if (physX > std::uint32_t(INT_MAX) || physY > std::uint32_t(INT_MAX))
                return std::nullopt;
            continue;
        }
        if (type == tag("eXIf")) {
            // What libpng makes of a malformed one is hard to foresee; a TIFF
            // byte-order mark is the least we ask for.
            if (stage != BeforeData || haveExif || length < 2
                || !((body[0] == 'M' && body[1] == 'M') || (body[0] == 'I' && body[1] == 'I'))) {
                return std::nullopt;
            }
            haveExif = true;
            continue;
        }
        if (type == tag("tIME") && length == 7)
            continue; // a date Qt's reader never looks at
        return std::nullopt;
    }

    const std::size_t rowBytes = 1 + std::size_t(h.width) * std::size_t(h.channels);
    const std::size_t rawSize = rowBytes * h.height;
    libdeflate_decompressor* inflater = decompressor();
    if (!inflater)
        return std::nullopt;

    // The rows as inflated, with spare bytes for the loads of RGB pixels that
    // reach past them; after them the stream when it has to be joined up from
    // several IDATs (one is read where it lies).
    constexpr std::size_t kPad = 16;
    const bool join = idats.size() > 1;
    const Scratch scratch(rawSize + kPad + (join ? compressedSize : 0));
    uchar* raw = scratch.data();
    if (!raw)
        return std::nullopt;
    std::memset(raw + rawSize, 0, kPad);
    const uchar* stream = idats.front().data;
    if (join) {
        uchar* at = raw + rawSize + kPad;
        stream = at;
        for (const Span& s : idats) {
            std::memcpy(at, s.data, s.size);
            at += s.size;
        }
    }
    // No room for a byte more or less than the rows: the stream must fill the
    // buffer exactly (a NULL actual-size pointer asks for that), check its
    // Adler-32, and end where the last IDAT ends.
    std::size_t consumed = 0;
    if (libdeflate_zlib_decompress_ex(inflater, stream, compressedSize, raw, rawSize, &consumed, nullptr)
            != LIBDEFLATE_SUCCESS
        || consumed != compressedSize) {
        return std::nullopt;
    }

    const QImage::Format format = h.channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888;
    QImage image = allocateLargeImage(QSize(int(h.width), int(h.height)), format);
    if (image.isNull())
        return std::nullopt;
    const bool ok = h.channels == 4 ? unfilter<4>(raw, h, image) : unfilter<3>(raw, h, image);
    if (!ok)
        return std::nullopt;
    if (havePhys && physUnit == 1) {
        // As Qt's reader does; a zero there leaves the default resolution.
        image.setDotsPerMeterX(int(physX));
        image.setDotsPerMeterY(int(physY));
    }
    return image;
}

} // namespace imageio
