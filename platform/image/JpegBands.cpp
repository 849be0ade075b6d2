#include "platform/image/JpegBands.h"

#include <turbojpeg.h>

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace imageio {
namespace {

quint16 be16(const uchar* p) { return quint16(p[0] << 8 | p[1]); }

struct Stream {
    int width = 0;
    int height = 0;
    qsizetype heightField = -1; // offset of the frame header's height
    qsizetype sosStart = -1;    // offset of the SOS marker
    qsizetype dataStart = -1;   // first byte of entropy-coded data
    qint64 mcuRowsPerInterval = 0;
    int mcuHeight = 0;
    std::vector<std::pair<qsizetype, qsizetype>> intervals; // [begin, end) of each interval's data
};

// Reads the headers and finds every restart interval; nothing when the stream
// is not one sequential scan with restarts at whole MCU rows.
std::optional<Stream> parse(const uchar* d, qsizetype n)
{
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return std::nullopt;
    Stream s;
    int components = 0;
    int maxH = 0, maxV = 0;
    bool sameV = true;
    int restartInterval = 0;
    qsizetype pos = 2;
    for (;;) {
        if (pos + 4 > n || d[pos] != 0xFF)
            return std::nullopt;
        const uchar marker = d[pos + 1];
        const qsizetype length = be16(d + pos + 2);
        if (length < 2 || pos + 2 + length > n)
            return std::nullopt;
        const uchar* p = d + pos + 4;
        if (marker == 0xC0 || marker == 0xC1) { // baseline or extended sequential, Huffman
            if (s.heightField >= 0 || length < 8)
                return std::nullopt;
            s.heightField = pos + 5;
            s.height = be16(p + 1);
            s.width = be16(p + 3);
            components = p[5];
            if (components < 1 || length != 8 + 3 * components)
                return std::nullopt;
            int firstV = -1;
            for (int c = 0; c < components; ++c) {
                const int h = p[6 + 3 * c + 1] >> 4;
                const int v = p[6 + 3 * c + 1] & 15;
                if (h < 1 || v < 1)
                    return std::nullopt;
                maxH = std::max(maxH, h);
                maxV = std::max(maxV, v);
                if (firstV < 0)
                    firstV = v;
                sameV = sameV && v == firstV;
            }
        } else if ((marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
                   || marker == 0xDC) {
            return std::nullopt; // progressive, lossless, arithmetic, DNL: not ours to split
        } else if (marker == 0xDD) {
            if (length != 4)
                return std::nullopt;
            restartInterval = be16(p);
        } else if (marker == 0xDA) {
            // One scan holding every component; several scans cannot be cut into bands.
            if (s.heightField < 0 || length < 3 || p[0] != components)
                return std::nullopt;
            s.sosStart = pos;
            s.dataStart = pos + 2 + length;
            break;
        }
        pos += 2 + length;
    }
    if (restartInterval <= 0 || !sameV || s.width <= 0 || s.height <= 0)
        return std::nullopt;

    const int mcuWidth = components == 1 ? 8 : 8 * maxH;
    s.mcuHeight = components == 1 ? 8 : 8 * maxV;
    const qint64 mcusPerRow = (s.width + mcuWidth - 1) / mcuWidth;
    if (restartInterval % mcusPerRow != 0)
        return std::nullopt;
    s.mcuRowsPerInterval = restartInterval / mcusPerRow;
    const qint64 mcuRows = (s.height + s.mcuHeight - 1) / s.mcuHeight;
    const qint64 expected = (mcuRows + s.mcuRowsPerInterval - 1) / s.mcuRowsPerInterval;
    if (expected < 2)
        return std::nullopt;

    // In entropy-coded data every 0xFF is followed by 0x00 (a stuffed byte),
    // more 0xFF fill, or a marker. Restart markers must come in sequence.
    qsizetype begin = s.dataStart;
    for (qsizetype i = s.dataStart; i + 1 < n; ++i) {
        const void* ff = std::memchr(d + i, 0xFF, size_t(n - 1 - i));
        if (!ff)
            break;
        i = static_cast<const uchar*>(ff) - d;
        qsizetype j = i + 1;
        while (j < n && d[j] == 0xFF)
            ++j;
        if (j >= n)
            return std::nullopt;
        const uchar m = d[j];
        if (m == 0x00) {
            i = j;
            continue;
        }
        if (m >= 0xD0 && m <= 0xD7) {
            if (m != 0xD0 + s.intervals.size() % 8)
                return std::nullopt;
            s.intervals.emplace_back(begin, i);
            begin = j + 1;
            i = j;
            continue;
        }
        if (m == 0xD9) {
            s.intervals.emplace_back(begin, i);
            break;
        }
        return std::nullopt; // any other marker inside the scan
    }
    if (qint64(s.intervals.size()) != expected)
        return std::nullopt; // truncated, or restarts not where the header says
    return s;
}

// The headers with this band's height, then its intervals renumbered from RST0.
QByteArray bandStream(const uchar* d, const Stream& s, size_t first, size_t count, int rows)
{
    qsizetype size = s.dataStart + 2;
    for (size_t k = first; k < first + count; ++k)
        size += s.intervals[k].second - s.intervals[k].first + 2;
    QByteArray out;
    out.reserve(size);
    out.append(reinterpret_cast<const char*>(d), s.dataStart);
    out[s.heightField] = char(rows >> 8);
    out[s.heightField + 1] = char(rows & 0xFF);
    for (size_t k = 0; k < count; ++k) {
        const auto [b, e] = s.intervals[first + k];
        out.append(reinterpret_cast<const char*>(d + b), e - b);
        const char marker[] = {char(0xFF), char(k + 1 < count ? 0xD0 + k % 8 : 0xD9)};
        out.append(marker, 2);
    }
    return out;
}

} // namespace

bool decodeInBands(const uchar* data, qsizetype size, QImage& image, int pixelFormat, int flags, int threads)
{
    if (threads < 2 || image.isNull())
        return false;
    const std::optional<Stream> parsed = parse(data, size);
    if (!parsed || parsed->width != image.width() || parsed->height != image.height())
        return false;
    const Stream& s = *parsed;
    const size_t intervals = s.intervals.size();
    const size_t bands = std::min<size_t>(size_t(threads), intervals);
    const int rowsPerInterval = int(s.mcuRowsPerInterval * s.mcuHeight);

    // Detach once, here: the workers only write to their own rows.
    uchar* const pixels = image.bits();
    const qsizetype stride = image.bytesPerLine();
    std::atomic<bool> ok{true};
    auto decodeBand = [&](size_t band) {
        const size_t first = intervals * band / bands;
        const size_t count = intervals * (band + 1) / bands - first;
        const int firstRow = int(first) * rowsPerInterval;
        const int rows = std::min(int(count) * rowsPerInterval, s.height - firstRow);
        QByteArray stream;
        try {
            stream = bandStream(data, s, first, count, rows);
        } catch (const std::bad_alloc&) {
            // Out of a worker an exception would end the program; without the
            // memory for a band the caller decodes the picture in one piece.
            ok = false;
            return;
        }
        tjhandle tj = tjInitDecompress();
        const bool done = tj
            && tjDecompress2(tj, reinterpret_cast<const uchar*>(stream.constData()),
                             static_cast<unsigned long>(stream.size()), pixels + firstRow * stride, s.width,
                             int(stride), rows, pixelFormat, flags)
                == 0;
        if (tj)
            tjDestroy(tj);
        if (!done)
            ok = false;
    };
    {
        std::vector<std::jthread> workers;
        for (size_t b = 1; b < bands; ++b)
            workers.emplace_back(decodeBand, b);
        decodeBand(0);
    }
    return ok;
}

} // namespace imageio
