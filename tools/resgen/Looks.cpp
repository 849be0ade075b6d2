#include "tools/resgen/Looks.h"

#include "tools/resgen/DetMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace resgen {

namespace {

const char* const kNames[kFilterCount] = {
    "Original", "Dusk", "Sweet", "Aqua", "Laguna", "Haze", "Violet", "Clarify", "IceBlue", "Vivid", "Memory",
    "Mild", "Faded", "Sepia", "Bronze", "Elegant", "Holiday", "Fresh", "Film", "Pop", "Fashion",
};

// A smooth monotone tone curve through control points (x ascending, y ascending):
// monotone cubic Hermite interpolation (Fritsch–Carlson), so it never overshoots and
// never reverses the order of tones.
class Curve {
public:
    Curve(std::initializer_list<std::array<double, 2>> points)
    {
        for (const auto& p : points) {
            xs_.push_back(p[0]);
            ys_.push_back(p[1]);
        }
        const size_t n = xs_.size();
        std::vector<double> delta(n - 1);
        for (size_t i = 0; i + 1 < n; ++i)
            delta[i] = (ys_[i + 1] - ys_[i]) / (xs_[i + 1] - xs_[i]);
        m_.assign(n, 0.0);
        m_[0] = delta[0];
        m_[n - 1] = delta[n - 2];
        for (size_t i = 1; i + 1 < n; ++i)
            m_[i] = delta[i - 1] * delta[i] <= 0.0 ? 0.0 : (delta[i - 1] + delta[i]) / 2.0;
        for (size_t i = 0; i + 1 < n; ++i) {
            if (delta[i] == 0.0) {
                m_[i] = m_[i + 1] = 0.0;
                continue;
            }
            const double a = m_[i] / delta[i], b = m_[i + 1] / delta[i];
            const double s = a * a + b * b;
            if (s > 9.0) {
                const double t = 3.0 / std::sqrt(s);
                m_[i] = t * a * delta[i];
                m_[i + 1] = t * b * delta[i];
            }
        }
    }

    double operator()(double x) const
    {
        if (x <= xs_.front())
            return ys_.front() + m_.front() * (x - xs_.front());
        if (x >= xs_.back())
            return ys_.back() + m_.back() * (x - xs_.back());
        size_t i = 0;
        while (x > xs_[i + 1])
            ++i;
        const double h = xs_[i + 1] - xs_[i];
        const double t = (x - xs_[i]) / h;
        const double t2 = t * t, t3 = t2 * t;
        return (2 * t3 - 3 * t2 + 1) * ys_[i] + (t3 - 2 * t2 + t) * h * m_[i] + (-2 * t3 + 3 * t2) * ys_[i + 1]
            + (t3 - t2) * h * m_[i + 1];
    }

private:
    std::vector<double> xs_, ys_, m_;
};

double luma(const Rgb& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

Rgb saturate(const Rgb& c, double amount)
{
    const double l = luma(c);
    return {l + (c.r - l) * amount, l + (c.g - l) * amount, l + (c.b - l) * amount};
}

// Saturation that lifts muted colours more than already strong ones.
Rgb vibrance(const Rgb& c, double amount)
{
    const double hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    const double sat = hi - lo;
    return saturate(c, 1.0 + amount * (1.0 - sat));
}

Rgb curves(const Rgb& c, const Curve& all) { return {all(c.r), all(c.g), all(c.b)}; }
Rgb curves(const Rgb& c, const Curve& r, const Curve& g, const Curve& b) { return {r(c.r), g(c.g), b(c.b)}; }

// Shadows pushed towards one tint and highlights towards another, weighted by tone.
Rgb splitTone(const Rgb& c, const Rgb& shadows, const Rgb& highlights)
{
    const double l = clamp01(luma(c));
    const double ws = (1.0 - l) * (1.0 - l);
    const double wh = l * l;
    return c + shadows * ws + highlights * wh;
}

// Maps black to `black` and white to `white`: the washed-out look of old prints.
Rgb fade(const Rgb& c, const Rgb& black, const Rgb& white)
{
    return {mix(black.r, white.r, c.r), mix(black.g, white.g, c.g), mix(black.b, white.b, c.b)};
}

Rgb multiply(const Rgb& c, const Rgb& k) { return c * k; }

// A monochrome print toned through a colour ramp from shadow to highlight.
Rgb tone(double l, const Rgb& shadow, const Rgb& middle, const Rgb& highlight)
{
    return l < 0.5 ? lerp(shadow, middle, l * 2.0) : lerp(middle, highlight, (l - 0.5) * 2.0);
}

Rgb clampRgb(const Rgb& c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b)}; }

// Tone curves shared by several looks.
const Curve kGentleS{{0, 0}, {0.25, 0.22}, {0.5, 0.5}, {0.75, 0.78}, {1, 1}};
const Curve kMediumS{{0, 0}, {0.25, 0.19}, {0.5, 0.5}, {0.75, 0.81}, {1, 1}};
const Curve kStrongS{{0, 0}, {0.22, 0.15}, {0.5, 0.5}, {0.78, 0.86}, {1, 1}};
const Curve kSoft{{0, 0}, {0.25, 0.27}, {0.5, 0.5}, {0.75, 0.73}, {1, 1}};
const Curve kBrighten{{0, 0}, {0.25, 0.3}, {0.5, 0.57}, {0.75, 0.81}, {1, 1}};
const Curve kDarken{{0, 0}, {0.25, 0.2}, {0.5, 0.44}, {0.75, 0.7}, {1, 0.98}};

} // namespace

QString filterName(int f)
{
    return f >= 0 && f < kFilterCount ? QString::fromLatin1(kNames[f]) : QString();
}

Rgb applyLook(int f, const Rgb& in)
{
    Rgb c = in;
    switch (f) {
    case 1: { // Dusk: evening light, amber highlights over violet-blue shadows
        static const Curve r{{0, 0}, {0.25, 0.22}, {0.5, 0.52}, {0.75, 0.82}, {1, 1}};
        static const Curve b{{0, 0.04}, {0.25, 0.24}, {0.5, 0.44}, {0.75, 0.66}, {1, 0.88}};
        c = curves(curves(c, kDarken), r, kGentleS, b);
        c = splitTone(c, {0.04, -0.02, 0.1}, {0.1, 0.02, -0.07});
        c = saturate(c, 1.1);
        break;
    }
    case 2: { // Sweet: soft pastel pink, lifted and bright
        static const Curve r{{0, 0.05}, {0.5, 0.6}, {1, 1}};
        static const Curve g{{0, 0.03}, {0.5, 0.52}, {1, 0.97}};
        static const Curve b{{0, 0.07}, {0.5, 0.56}, {1, 0.97}};
        c = curves(curves(c, kSoft), r, g, b);
        c = saturate(c, 0.88);
        break;
    }
    case 3: { // Aqua: cool and clear, cyan mid-tones
        static const Curve r{{0, 0}, {0.5, 0.4}, {1, 0.9}};
        static const Curve g{{0, 0.03}, {0.5, 0.57}, {1, 1}};
        static const Curve b{{0, 0.07}, {0.5, 0.6}, {1, 1}};
        c = curves(curves(c, kBrighten), r, g, b);
        c = splitTone(c, {-0.02, 0.04, 0.05}, {-0.01, 0.02, 0.02});
        break;
    }
    case 4: { // Laguna: turquoise water and warm skin, teal shadows
        const Rgb mixed{c.r * 1.04, c.g * 0.86 + c.b * 0.14, c.b * 0.8 + c.g * 0.2};
        c = curves(mixed, kMediumS);
        c = splitTone(c, {-0.08, 0.05, 0.08}, {0.08, 0.03, -0.06});
        c = saturate(c, 1.18);
        break;
    }
    case 5: { // Haze: milky, warm and low in contrast, as on a hot afternoon
        c = curves(c, kBrighten);
        c = fade(c, {0.13, 0.12, 0.1}, {0.98, 0.96, 0.9});
        c = multiply(c, {1.02, 1.0, 0.96});
        c = saturate(c, 0.78);
        break;
    }
    case 6: { // Violet: lavender highlights, plum shadows
        static const Curve g{{0, 0}, {0.5, 0.42}, {1, 0.93}};
        c = curves(curves(c, kGentleS), kGentleS, g, kGentleS);
        c = splitTone(c, {0.07, -0.02, 0.12}, {0.05, 0.0, 0.07});
        c = saturate(c, 0.92);
        break;
    }
    case 7: // Clarify: crisp contrast and colour, nothing tinted
        c = curves(c, kMediumS);
        c = vibrance(c, 0.3);
        c = multiply(c, {0.99, 1.0, 1.02});
        break;
    case 8: { // IceBlue: cold, pale and clean
        static const Curve r{{0, 0}, {0.5, 0.44}, {1, 0.92}};
        static const Curve b{{0, 0.05}, {0.5, 0.6}, {1, 1}};
        c = curves(curves(c, kBrighten), r, kGentleS, b);
        c = saturate(c, 0.72);
        c = splitTone(c, {0.0, 0.01, 0.04}, {-0.02, 0.02, 0.05});
        break;
    }
    case 9: // Vivid: strong colour with a little extra contrast
        c = curves(c, kGentleS);
        c = saturate(c, 1.42);
        c = vibrance(c, 0.2);
        break;
    case 10: { // Memory: an old print, green-grey shadows and cream highlights
        c = curves(c, kGentleS);
        c = saturate(c, 0.68);
        c = fade(c, {0.1, 0.13, 0.12}, {1.0, 0.94, 0.72});
        c = multiply(c, {1.04, 1.01, 0.9});
        break;
    }
    case 11: // Mild: a touch warmer and softer
        c = curves(c, kSoft);
        c = fade(c, {0.03, 0.025, 0.02}, {1.0, 0.99, 0.97});
        c = saturate(c, 0.88);
        c = multiply(c, {1.04, 1.01, 0.95});
        break;
    case 12: // Faded: flat and washed out, cool in the shadows
        c = fade(c, {0.16, 0.17, 0.2}, {0.93, 0.92, 0.9});
        c = saturate(c, 0.62);
        break;
    case 13: { // Sepia: a brown-toned monochrome print
        const double l = kGentleS(luma(c));
        c = tone(l, {0.1, 0.06, 0.035}, {0.56, 0.41, 0.26}, {1.0, 0.94, 0.8});
        break;
    }
    case 14: { // Bronze: mostly monochrome, metallic copper and gold
        const double l = kMediumS(luma(c));
        const Rgb metal = tone(l, {0.09, 0.05, 0.02}, {0.6, 0.4, 0.2}, {1.0, 0.9, 0.66});
        c = lerp(metal, curves(c, kMediumS), 0.28);
        break;
    }
    case 15: // Elegant: muted colour, cool shadows, creamy highlights
        c = curves(c, kMediumS);
        c = saturate(c, 0.55);
        c = splitTone(c, {-0.03, 0.01, 0.05}, {0.04, 0.03, 0.0});
        c = fade(c, {0.02, 0.025, 0.04}, {0.97, 0.96, 0.94});
        break;
    case 16: { // Holiday: sunny, warm and bright
        static const Curve b{{0, 0}, {0.5, 0.44}, {1, 0.92}};
        c = curves(curves(c, kBrighten), kGentleS, kGentleS, b);
        c = multiply(c, {1.1, 1.03, 0.86});
        c = saturate(c, 1.25);
        break;
    }
    case 17: { // Fresh: airy, bright greens and cyans
        static const Curve r{{0, 0}, {0.5, 0.5}, {1, 0.97}};
        static const Curve g{{0, 0.02}, {0.5, 0.57}, {1, 1}};
        static const Curve b{{0, 0.03}, {0.5, 0.55}, {1, 1}};
        c = curves(curves(c, kBrighten), r, g, b);
        c = vibrance(c, 0.15);
        break;
    }
    case 18: { // Film: a lifted toe, cyan shadows, warm highlights, gentle colour
        static const Curve film{{0, 0.06}, {0.2, 0.14}, {0.5, 0.5}, {0.8, 0.86}, {1, 0.96}};
        c = curves(c, film);
        c = splitTone(c, {-0.03, 0.04, 0.03}, {0.06, 0.02, -0.05});
        c = saturate(c, 0.84);
        break;
    }
    case 19: // Pop: punchy colour and contrast
        c = curves(c, kStrongS);
        c = saturate(c, 1.55);
        c = multiply(c, {1.02, 0.99, 1.0});
        break;
    case 20: { // Fashion: cross-processed, yellow-green highlights over blue shadows
        static const Curve r{{0, 0}, {0.25, 0.17}, {0.5, 0.52}, {0.75, 0.86}, {1, 1}};
        static const Curve g{{0, 0}, {0.25, 0.2}, {0.5, 0.53}, {0.75, 0.83}, {1, 1}};
        static const Curve b{{0, 0.16}, {0.5, 0.44}, {1, 0.72}};
        c = curves(c, r, g, b);
        c = splitTone(c, {0.04, -0.02, 0.06}, {0.0, 0.03, -0.02});
        c = saturate(c, 1.1);
        break;
    }
    default:
        break;
    }
    return clampRgb(c);
}

QImage makeLookupTable(int f)
{
    QImage table(kLookupSide, kLookupSide, QImage::Format_RGB888);
    for (int t = 0; t < 64; ++t) {
        const int ox = (t % 8) * 64, oy = (t / 8) * 64;
        for (int g = 0; g < 64; ++g) {
            uchar* row = table.scanLine(oy + g) + ox * 3;
            for (int r = 0; r < 64; ++r) {
                const Rgb in{r / 63.0, g / 63.0, t / 63.0};
                const Rgb out = f == 0 ? in : applyLook(f, in);
                row[3 * r + 0] = static_cast<uchar>(std::floor(out.r * 255.0 + 0.5));
                row[3 * r + 1] = static_cast<uchar>(std::floor(out.g * 255.0 + 0.5));
                row[3 * r + 2] = static_cast<uchar>(std::floor(out.b * 255.0 + 0.5));
            }
        }
    }
    return table;
}

QImage applyLookupTable(const QImage& picture, const QImage& lookup)
{
    const QImage src = picture.convertToFormat(QImage::Format_RGB888);
    const QImage table = lookup.convertToFormat(QImage::Format_RGB888);
    QImage out(src.size(), QImage::Format_RGB888);
    // Entry (r, g) of the tile for blue level t.
    auto entry = [&](int r, int g, int t, int ch) {
        return static_cast<double>(table.constScanLine((t / 8) * 64 + g)[((t % 8) * 64 + r) * 3 + ch]);
    };
    for (int y = 0; y < src.height(); ++y) {
        const uchar* in = src.constScanLine(y);
        uchar* o = out.scanLine(y);
        for (int x = 0; x < src.width(); ++x) {
            const double pr = in[3 * x] / 255.0 * 63.0, pg = in[3 * x + 1] / 255.0 * 63.0,
                         pb = in[3 * x + 2] / 255.0 * 63.0;
            const int r0 = static_cast<int>(std::floor(pr)), g0 = static_cast<int>(std::floor(pg)),
                      b0 = static_cast<int>(std::floor(pb));
            const int r1 = std::min(63, r0 + 1), g1 = std::min(63, g0 + 1), b1 = std::min(63, b0 + 1);
            const double fr = pr - r0, fg = pg - g0, fb = pb - b0;
            for (int ch = 0; ch < 3; ++ch) {
                auto plane = [&](int t) {
                    const double top = mix(entry(r0, g0, t, ch), entry(r1, g0, t, ch), fr);
                    const double bottom = mix(entry(r0, g1, t, ch), entry(r1, g1, t, ch), fr);
                    return mix(top, bottom, fg);
                };
                const double v = mix(plane(b0), plane(b1), fb);
                o[3 * x + ch] = static_cast<uchar>(clampTo(std::floor(v + 0.5), 0.0, 255.0));
            }
        }
    }
    return out;
}

} // namespace resgen
