#pragma once
// A floating-point RGB picture: lights are summed into it as energy, then tone-mapped
// and quantised once at the end, so overlapping glows add up instead of clipping.
#include <QImage>

#include <cstdint>
#include <vector>

namespace resgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
    Rgb operator*(double k) const { return {r * k, g * k, b * k}; }
    Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator-(const Rgb& o) const { return {r - o.r, g - o.g, b - o.b}; }
    Rgb operator*(const Rgb& o) const { return {r * o.r, g * o.g, b * o.b}; }
};

inline Rgb lerp(const Rgb& a, const Rgb& b, double t) { return a + (b - a) * t; }

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height) : w_(width), h_(height), px_(static_cast<size_t>(width) * height * 3, 0.0f) {}

    int width() const { return w_; }
    int height() const { return h_; }
    float* pixel(int x, int y) { return px_.data() + (static_cast<size_t>(y) * w_ + x) * 3; }
    const float* pixel(int x, int y) const { return px_.data() + (static_cast<size_t>(y) * w_ + x) * 3; }
    void add(int x, int y, const Rgb& c)
    {
        float* p = pixel(x, y);
        p[0] += static_cast<float>(c.r);
        p[1] += static_cast<float>(c.g);
        p[2] += static_cast<float>(c.b);
    }
    void set(int x, int y, const Rgb& c)
    {
        float* p = pixel(x, y);
        p[0] = static_cast<float>(c.r);
        p[1] = static_cast<float>(c.g);
        p[2] = static_cast<float>(c.b);
    }
    Rgb at(int x, int y) const
    {
        const float* p = pixel(x, y);
        return {p[0], p[1], p[2]};
    }
    std::vector<float>& data() { return px_; }
    const std::vector<float>& data() const { return px_; }

private:
    int w_ = 0, h_ = 0;
    std::vector<float> px_;
};

// Area-weighted downscale: every source pixel contributes in proportion to how much of
// it falls inside each target pixel, so thin rays and small discs keep their energy.
Canvas downscale(const Canvas& src, int width, int height);

// Quantises display values in [0, 1] to an 8-bit RGB image. A dither of under half a
// level (a hash of the position) breaks banding in soft gradients; it fades out
// towards black so that black stays exactly 0.
QImage quantise(const Canvas& c, std::uint64_t ditherSeed);

} // namespace resgen
