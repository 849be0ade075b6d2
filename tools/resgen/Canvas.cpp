/*
 * Shrinks a floating-point picture and, as a separate step, rounds one to 8-bit pixels. Shrinking
 * works out the overlap weights of each axis once, then reduces the columns into an intermediate
 * canvas and the rows of that into the result. Rounding depends only on pixel value, position and
 * seed, so equal input gives equal bytes.
 */
#include "tools/resgen/Canvas.h"

#include "tools/resgen/DetMath.h"

#include <cmath>

namespace resgen {

namespace {

// weights[k] belongs to source index first + k.
struct Tap {
    int first = 0;
    std::vector<double> weights;
};

// For each target index, the source indices it covers and their overlap weights.
std::vector<Tap> areaTaps(int srcSize, int dstSize)
{
    std::vector<Tap> taps(static_cast<size_t>(dstSize));
    // Going from 5 to 2 gives scale 2.5: target 0 covers 0 to 2.5 with weights 0.4, 0.4, 0.2, and
    // target 1 starts at index 2 with 0.2, 0.4, 0.4. Dividing by scale makes them sum to 1, which
    // preserves brightness.
    const double scale = static_cast<double>(srcSize) / dstSize;
    for (int i = 0; i < dstSize; ++i) {
        const double lo = i * scale, hi = (i + 1) * scale;
        const int first = static_cast<int>(std::floor(lo));
        // A span ending exactly on a pixel border must not take in the next pixel; the min keeps a
        // rounded-up hi inside the source.
        const int last = std::min(srcSize - 1, static_cast<int>(std::ceil(hi)) - 1);
        Tap& t = taps[static_cast<size_t>(i)];
        t.first = first;
        for (int s = first; s <= last; ++s) {
            const double overlap = std::min(hi, s + 1.0) - std::max(lo, static_cast<double>(s));
            t.weights.push_back(overlap / scale);
        }
    }
    return taps;
}

} // namespace

Canvas downscale(const Canvas& src, int width, int height)
{
    const auto tx = areaTaps(src.width(), width);
    const auto ty = areaTaps(src.height(), height);
    // Keeps the full source height because the second pass still needs every row.
    Canvas mid(width, src.height());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < width; ++x) {
            const Tap& t = tx[static_cast<size_t>(x)];
            double r = 0, g = 0, b = 0;
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* p = src.pixel(t.first + static_cast<int>(k), y);
                r += p[0] * t.weights[k];
                g += p[1] * t.weights[k];
                b += p[2] * t.weights[k];
            }
            mid.set(x, y, {r, g, b});
        }
    Canvas out(width, height);
    for (int y = 0; y < height; ++y) {
        const Tap& t = ty[static_cast<size_t>(y)];
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0;
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* p = mid.pixel(x, t.first + static_cast<int>(k));
                r += p[0] * t.weights[k];
                g += p[1] * t.weights[k];
                b += p[2] * t.weights[k];
            }
            out.set(x, y, {r, g, b});
        }
    }
    return out;
}

QImage quantise(const Canvas& c, std::uint64_t ditherSeed)
{
    QImage img(c.width(), c.height(), QImage::Format_RGB888);
    for (int y = 0; y < c.height(); ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < c.width(); ++x) {
            const float* p = c.pixel(x, y);
            // One offset serves all three channels, so grey pixels stay grey.
            const double d = hash01(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y), ditherSeed) - 0.5;
            for (int ch = 0; ch < 3; ++ch) {
                const double v = clamp01(p[ch]) * 255.0;
                // Full dither from two levels up, none at black.
                const double fade = clampTo((v - 0.5) / 1.5, 0.0, 1.0);
                // At full fade 100.3 becomes 100 or 101, while exactly 100 stays 100 because the
                // offset remains below half a level.
                const double q = std::floor(v + 0.5 + d * 0.98 * fade);
                row[3 * x + ch] = static_cast<uchar>(clampTo(q, 0.0, 255.0));
            }
        }
    }
    return img;
}

} // namespace resgen
