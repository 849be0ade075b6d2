#include "captions/Blur.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// One box pass over `count` samples spaced `stride` apart in src, into the
// contiguous dst.
void boxLine(const uchar* src, uchar* dst, int count, int stride, int radius)
{
    const int width = 2 * radius + 1;
    int sum = 0;
    // The window starts centred on sample 0; samples before 0 are transparent.
    for (int i = 0; i <= std::min(radius, count - 1); ++i)
        sum += src[i * stride];
    const int half = width / 2;
    for (int i = 0; i < count; ++i) {
        dst[i] = uchar((sum + half) / width);
        const int in = i + radius + 1;
        const int out = i - radius;
        if (in < count)
            sum += src[in * stride];
        if (out >= 0)
            sum -= src[out * stride];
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
    std::vector<uchar> line(size_t(std::max(w, h)));
    // Horizontal passes, row by row.
    for (int y = 0; y < h; ++y) {
        uchar* row = mask.scanLine(y);
        for (int r : radii) {
            if (r <= 0)
                continue;
            boxLine(row, line.data(), w, 1, r);
            std::copy(line.begin(), line.begin() + w, row);
        }
    }
    // Vertical passes, column by column.
    const int stride = int(mask.bytesPerLine());
    uchar* bits = mask.bits();
    for (int x = 0; x < w; ++x) {
        for (int r : radii) {
            if (r <= 0)
                continue;
            boxLine(bits + x, line.data(), h, stride, r);
            for (int y = 0; y < h; ++y)
                bits[x + y * stride] = line[size_t(y)];
        }
    }
}

} // namespace captions
