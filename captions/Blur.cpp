#include "captions/Blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace captions {

namespace {

// Widths of three boxes whose succession approximates a Gaussian of sigma:
// the odd widths just below and above the ideal one, mixed so the variances
// add up to sigma².
std::array<int, 3> boxRadii(qreal sigma)
{
    constexpr int n = 3;
    const qreal ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const qreal m = (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0);
    const int smaller = int(std::lround(m));
    std::array<int, 3> radii{};
    for (int i = 0; i < n; ++i)
        radii[size_t(i)] = ((i < smaller ? lower : upper) - 1) / 2;
    return radii;
}

// (sum + width / 2) / width without a division: ((sum + width / 2) × m) >> 24
// with m = 2^24 / width + 1 is exact for every sum a box of up to 255 samples
// can have, and stays within 32 bits. Wider boxes divide.
struct Average
{
    explicit Average(int width)
        : width(uint32_t(width)), half(uint32_t(width / 2)), m((1u << 24) / uint32_t(width) + 1)
    {
    }
    uchar operator()(uint32_t sum) const
    {
        return width <= 255 ? uchar(((sum + half) * m) >> 24) : uchar((sum + half) / width);
    }
    uint32_t width;
    uint32_t half;
    uint32_t m;
};

// Narrow boxes along a row sum their samples directly, from a copy of the row
// with transparent samples on both sides: no running sum to wait on, so the
// loop vectorises.
constexpr int kDirectRadius = 6;

// One box pass along a row of `count` samples, from src into dst; samples
// outside the row are transparent. The window starts centred on sample 0.
// padded has room for count + 2 × kDirectRadius samples.
void boxRow(const uchar* src, uchar* dst, int count, int radius, Average average, uchar* padded)
{
    if (radius <= kDirectRadius) {
        std::fill_n(padded, radius, uchar(0));
        std::copy_n(src, count, padded + radius);
        std::fill_n(padded + radius + count, radius, uchar(0));
        for (int i = 0; i < count; ++i) {
            uint32_t sum = 0;
            for (int k = 0; k <= 2 * radius; ++k)
                sum += padded[i + k];
            dst[i] = average(sum);
        }
        return;
    }
    uint32_t sum = 0;
    for (int i = 0; i <= std::min(radius, count - 1); ++i)
        sum += src[i];
    for (int i = 0; i < count; ++i) {
        dst[i] = average(sum);
        const int in = i + radius + 1;
        const int out = i - radius;
        if (in < count)
            sum += src[in];
        if (out >= 0)
            sum -= src[out];
    }
}

// The same pass down the columns, all columns at once: one running sum per
// column, rows read and written whole, which keeps to the cache and lets the
// compiler vectorise the inner loops.
void boxColumns(QImage& mask, std::vector<uchar>& copy, std::vector<uint32_t>& sums, int radius, Average average)
{
    const int w = mask.width();
    const int h = mask.height();
    for (int y = 0; y < h; ++y)
        std::copy_n(mask.constScanLine(y), w, copy.data() + size_t(y) * size_t(w));
    auto row = [&](int y) { return copy.data() + size_t(y) * size_t(w); };
    std::fill(sums.begin(), sums.begin() + w, 0);
    uint32_t* sum = sums.data();
    for (int y = 0; y <= std::min(radius, h - 1); ++y) {
        const uchar* r = row(y);
        for (int x = 0; x < w; ++x)
            sum[x] += r[x];
    }
    for (int y = 0; y < h; ++y) {
        uchar* out = mask.scanLine(y);
        for (int x = 0; x < w; ++x)
            out[x] = average(sum[x]);
        const int in = y + radius + 1;
        const int gone = y - radius;
        if (in < h) {
            const uchar* r = row(in);
            for (int x = 0; x < w; ++x)
                sum[x] += r[x];
        }
        if (gone >= 0) {
            const uchar* r = row(gone);
            for (int x = 0; x < w; ++x)
                sum[x] -= r[x];
        }
    }
}

} // namespace

void blurAlphaMask(QImage& mask, qreal sigma)
{
    if (sigma <= 0 || mask.isNull())
        return;
    if (mask.format() != QImage::Format_Alpha8 && mask.format() != QImage::Format_Grayscale8)
        return;
    const int w = mask.width();
    const int h = mask.height();
    const auto radii = boxRadii(sigma);
    std::vector<uchar> line(static_cast<size_t>(w));
    std::vector<uchar> padded(static_cast<size_t>(w + 2 * kDirectRadius));
    // Horizontal passes, row by row.
    for (int y = 0; y < h; ++y) {
        uchar* row = mask.scanLine(y);
        for (int r : radii) {
            if (r <= 0)
                continue;
            boxRow(row, line.data(), w, r, Average(2 * r + 1), padded.data());
            std::copy_n(line.data(), w, row);
        }
    }
    // Vertical passes.
    std::vector<uchar> copy(size_t(w) * size_t(h));
    std::vector<uint32_t> sums(static_cast<size_t>(w));
    for (int r : radii) {
        if (r > 0)
            boxColumns(mask, copy, sums, r, Average(2 * r + 1));
    }
}

} // namespace captions
