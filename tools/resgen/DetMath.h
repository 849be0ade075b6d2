#pragma once
// Arithmetic that gives the same bits on every machine: the generated images are
// compared byte for byte, so nothing here calls the C library's transcendental
// functions (whose last bits differ between library versions) or any standard
// random distribution. Only +, -, *, /, sqrt, floor, frexp and ldexp are used, which
// IEEE 754 defines exactly.
#include <cmath>
#include <cstdint>

namespace resgen {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kLn2 = 0.69314718055994530942;

inline double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
inline double clampTo(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double mix(double a, double b, double t) { return a + (b - a) * t; }

inline double smoothstep(double e0, double e1, double x)
{
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

// e^x: x = k·ln2 + r with |r| <= ln2/2, a Taylor polynomial for e^r, exact scaling by 2^k.
inline double dexp(double x)
{
    if (x < -700.0)
        return 0.0;
    if (x > 700.0)
        x = 700.0;
    const double k = std::floor(x / kLn2 + 0.5);
    const double r = x - k * kLn2;
    double p = 1.0 / 479001600.0; // 1/12!
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    return std::ldexp(p, static_cast<int>(k));
}

// Natural logarithm for x > 0 through atanh of (m - 1)/(m + 1), m in [sqrt(1/2), sqrt(2)).
inline double dlog(double x)
{
    if (x <= 0.0)
        return -745.0;
    int e = 0;
    double m = std::frexp(x, &e); // m in [0.5, 1)
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        e -= 1;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double p = 1.0 / 17.0;
    p = p * s2 + 1.0 / 15.0;
    p = p * s2 + 1.0 / 13.0;
    p = p * s2 + 1.0 / 11.0;
    p = p * s2 + 1.0 / 9.0;
    p = p * s2 + 1.0 / 7.0;
    p = p * s2 + 1.0 / 5.0;
    p = p * s2 + 1.0 / 3.0;
    p = p * s2 + 1.0;
    return 2.0 * s * p + e * kLn2;
}

// x^y for x >= 0.
inline double dpow(double x, double y)
{
    if (x <= 0.0)
        return 0.0;
    return dexp(y * dlog(x));
}

namespace detail {
// sin and cos on [-pi/4, pi/4].
inline double sinPoly(double x)
{
    const double x2 = x * x;
    double p = 1.0 / 6227020800.0; // 1/13!
    p = p * x2 - 1.0 / 39916800.0;
    p = p * x2 + 1.0 / 362880.0;
    p = p * x2 - 1.0 / 5040.0;
    p = p * x2 + 1.0 / 120.0;
    p = p * x2 - 1.0 / 6.0;
    p = p * x2 + 1.0;
    return x * p;
}
inline double cosPoly(double x)
{
    const double x2 = x * x;
    double p = -1.0 / 87178291200.0; // -1/14!
    p = p * x2 + 1.0 / 479001600.0;
    p = p * x2 - 1.0 / 3628800.0;
    p = p * x2 + 1.0 / 40320.0;
    p = p * x2 - 1.0 / 720.0;
    p = p * x2 + 1.0 / 24.0;
    p = p * x2 - 0.5;
    p = p * x2 + 1.0;
    return p;
}
} // namespace detail

inline void dsincos(double x, double& s, double& c)
{
    const double q = std::floor(x / (kPi / 2.0) + 0.5);
    const double r = x - q * (kPi / 2.0);
    const double sr = detail::sinPoly(r);
    const double cr = detail::cosPoly(r);
    const int quadrant = static_cast<int>(q - 4.0 * std::floor(q / 4.0));
    switch (quadrant) {
    case 0: s = sr; c = cr; break;
    case 1: s = cr; c = -sr; break;
    case 2: s = -sr; c = -cr; break;
    default: s = -cr; c = sr; break;
    }
}
inline double dsin(double x) { double s, c; dsincos(x, s, c); return s; }
inline double dcos(double x) { double s, c; dsincos(x, s, c); return c; }

// atan on all reals: reflect |x| > 1, shift by pi/6 above tan(pi/12), then a series.
inline double datan(double x)
{
    const bool negative = x < 0.0;
    double a = negative ? -x : x;
    const bool inverted = a > 1.0;
    if (inverted)
        a = 1.0 / a;
    constexpr double kTan15 = 0.26794919243112270647;
    constexpr double kInvSqrt3 = 0.57735026918962576451;
    const bool shifted = a > kTan15;
    if (shifted)
        a = (a - kInvSqrt3) / (1.0 + a * kInvSqrt3);
    const double a2 = a * a;
    double p = 1.0 / 21.0;
    p = -p * a2 + 1.0 / 19.0;
    p = -p * a2 + 1.0 / 17.0;
    p = -p * a2 + 1.0 / 15.0;
    p = -p * a2 + 1.0 / 13.0;
    p = -p * a2 + 1.0 / 11.0;
    p = -p * a2 + 1.0 / 9.0;
    p = -p * a2 + 1.0 / 7.0;
    p = -p * a2 + 1.0 / 5.0;
    p = -p * a2 + 1.0 / 3.0;
    p = -p * a2 + 1.0;
    double r = a * p;
    if (shifted)
        r += kPi / 6.0;
    if (inverted)
        r = kPi / 2.0 - r;
    return negative ? -r : r;
}

// Angle of (x, y) in (-pi, pi].
inline double datan2(double y, double x)
{
    if (x > 0.0)
        return datan(y / x);
    if (x < 0.0)
        return y >= 0.0 ? datan(y / x) + kPi : datan(y / x) - kPi;
    if (y > 0.0)
        return kPi / 2.0;
    if (y < 0.0)
        return -kPi / 2.0;
    return 0.0;
}

// Wraps an angle into (-pi, pi].
inline double wrapAngle(double a)
{
    return a - kTwoPi * std::floor((a + kPi) / kTwoPi);
}

// splitmix64: a tiny, well-mixed generator with a fixed output sequence for a seed.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1): the top 53 bits scaled by 2^-53.
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return static_cast<int>(uniform() * n); }
    // Sum of uniforms: a cheap bell shape in [-1, 1].
    double bell() { return (uniform() + uniform() + uniform() - 1.5) / 1.5; }

private:
    std::uint64_t state_;
};

// Stateless hash of integer coordinates to [0, 1).
inline double hash01(std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0)
{
    std::uint64_t z = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full
        ^ (c + 0x165667B19E3779F9ull) * 0xD6E8FEB86659FD93ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

// Smooth value noise on an integer lattice, in [0, 1].
inline double valueNoise(double x, double y, std::uint64_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const double tx = x - fx, ty = y - fy;
    const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
    auto h = [&](std::int64_t i, std::int64_t j) {
        return hash01(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(j), seed);
    };
    const double sx = tx * tx * tx * (tx * (tx * 6.0 - 15.0) + 10.0);
    const double sy = ty * ty * ty * (ty * (ty * 6.0 - 15.0) + 10.0);
    const double a = mix(h(ix, iy), h(ix + 1, iy), sx);
    const double b = mix(h(ix, iy + 1), h(ix + 1, iy + 1), sx);
    return mix(a, b, sy);
}

// Fractal sum of value noise, normalised to [0, 1].
inline double fbm(double x, double y, int octaves, std::uint64_t seed, double gain = 0.5)
{
    double sum = 0.0, amp = 1.0, norm = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, seed + static_cast<std::uint64_t>(i) * 7919u);
        norm += amp;
        amp *= gain;
        x = x * 2.03 + 17.1;
        y = y * 2.03 - 9.7;
    }
    return sum / norm;
}

} // namespace resgen
