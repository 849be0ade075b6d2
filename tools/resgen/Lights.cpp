#include "tools/resgen/Lights.h"

#include "tools/resgen/DetMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace resgen {

namespace {

// Light colours: the energy each channel gets per unit of light. The tone curve
// saturates the strongest channel first, so a bright orange core runs through yellow
// to white the way an overexposed film does.
const Rgb kGold{1.0, 0.70, 0.28};
const Rgb kAmber{1.0, 0.50, 0.13};
const Rgb kOrange{1.0, 0.34, 0.07};
const Rgb kRed{1.0, 0.12, 0.04};
const Rgb kMagenta{1.0, 0.18, 0.55};
const Rgb kPink{1.0, 0.42, 0.62};
const Rgb kPeach{1.0, 0.60, 0.42};
const Rgb kCream{1.0, 0.88, 0.68};
const Rgb kWhite{1.0, 0.96, 0.90};
const Rgb kIce{0.70, 0.86, 1.0};
const Rgb kCyan{0.22, 0.76, 1.0};
const Rgb kBlue{0.20, 0.38, 1.0};
const Rgb kTeal{0.10, 0.88, 0.74};
const Rgb kViolet{0.58, 0.30, 1.0};
const Rgb kLime{0.68, 1.0, 0.22};

// A rainbow from red (0) to violet (1), soft between its stops.
Rgb spectrum(double t)
{
    static const Rgb stops[] = {
        {1.0, 0.05, 0.02}, {1.0, 0.45, 0.0}, {1.0, 0.95, 0.05}, {0.25, 1.0, 0.2},
        {0.05, 0.85, 1.0}, {0.15, 0.3, 1.0}, {0.6, 0.1, 1.0},
    };
    const double x = clamp01(t) * 6.0;
    const int i = std::min(5, static_cast<int>(x));
    return lerp(stops[i], stops[i + 1], smoothstep(0.0, 1.0, x - i));
}

// Integer powers come up in every falloff; a loop beats a general power.
inline double ipow(double v, int k)
{
    double r = 1.0;
    for (int i = 0; i < k; ++i)
        r *= v;
    return r;
}

struct Ray {
    double angle = 0;     // direction from the origin, radians, y pointing down
    double halfWidth = 0; // angular half-width, radians
    double amp = 1;
    double length = 1;    // in fractions of the side
    Rgb colour{1, 1, 1};
};

struct Band {
    double offset = 0;    // across the beam direction
    double halfWidth = 0;
    double amp = 1;
    double length = 1;
};

class Painter {
public:
    explicit Painter(Canvas& c) : c_(c), n_(c.width()) {}

    // Calls f(x, y) in side fractions for every pixel whose centre lies in the box,
    // adding what it returns.
    template <class F>
    void forBox(double cx, double cy, double rx, double ry, F f)
    {
        const int x0 = std::max(0, static_cast<int>(std::floor((cx - rx) * n_)));
        const int x1 = std::min(n_ - 1, static_cast<int>(std::ceil((cx + rx) * n_)));
        const int y0 = std::max(0, static_cast<int>(std::floor((cy - ry) * n_)));
        const int y1 = std::min(n_ - 1, static_cast<int>(std::ceil((cy + ry) * n_)));
        for (int y = y0; y <= y1; ++y) {
            const double py = (y + 0.5) / n_;
            for (int x = x0; x <= x1; ++x) {
                const double px = (x + 0.5) / n_;
                const Rgb v = f(px, py);
                if (v.r > 0.0 || v.g > 0.0 || v.b > 0.0)
                    c_.add(x, y, v);
            }
        }
    }
    template <class F>
    void forAll(F f) { forBox(0.5, 0.5, 0.5, 0.5, f); }

    // A soft elliptical glow with compact support: (1 - t)^power with t the squared
    // elliptical radius, coloured from `edge` at its rim to `core` at its centre.
    // `wobble` modulates it with low-frequency noise so leaks look organic.
    void glow(double cx, double cy, double rx, double ry, double angle, const Rgb& core, const Rgb& edge,
              double power, double gain, double wobble = 0.0, std::uint64_t seed = 0, double wobbleScale = 3.0)
    {
        double sa, ca;
        dsincos(angle, sa, ca);
        const double r = std::max(rx, ry);
        forBox(cx, cy, r, r, [&](double px, double py) -> Rgb {
            const double dx = px - cx, dy = py - cy;
            const double lx = (dx * ca + dy * sa) / rx, ly = (-dx * sa + dy * ca) / ry;
            const double t = lx * lx + ly * ly;
            if (t >= 1.0)
                return {};
            double w = dpow(1.0 - t, power);
            if (wobble > 0.0)
                w *= 1.0 - wobble + 2.0 * wobble * fbm(px * wobbleScale, py * wobbleScale, 3, seed);
            return lerp(edge, core, w) * (w * gain);
        });
    }

    // A light source: a bright peak with long soft tails (1 / (1 + (r/r0)^2)), windowed
    // to zero at `reach` so that black stays black beyond it.
    void halo(double cx, double cy, double r0, double reach, const Rgb& core, const Rgb& edge, double gain,
              double squash = 1.0)
    {
        forBox(cx, cy, reach, reach * squash, [&](double px, double py) -> Rgb {
            const double dx = px - cx, dy = (py - cy) / squash;
            const double d2 = dx * dx + dy * dy;
            const double t = d2 / (reach * reach);
            if (t >= 1.0)
                return {};
            const double w = ipow(1.0 - t, 3) / (1.0 + d2 / (r0 * r0));
            return lerp(edge, core, w) * (w * gain);
        });
    }

    // A light leak: three nested glows from a wide outer colour through a middle one to
    // a hot core, each wobbled by its own noise so the shape is not a clean ellipse.
    void leak(double cx, double cy, double rx, double ry, double angle, const Rgb& hot, const Rgb& middle,
              const Rgb& outer, double gain, std::uint64_t seed, double wobble = 0.35, double wobbleScale = 3.0)
    {
        glow(cx, cy, rx, ry, angle, outer, outer, 3.0, 0.55 * gain, wobble, seed, wobbleScale);
        glow(cx, cy, rx * 0.68, ry * 0.68, angle, middle, outer, 3.0, 0.7 * gain, wobble, seed + 101, wobbleScale);
        glow(cx, cy, rx * 0.38, ry * 0.38, angle, hot, middle, 3.0, 0.8 * gain, wobble * 0.6, seed + 202, wobbleScale);
    }

    // Rays fanning out of one point: an angular profile (summed over the rays) times a
    // radial falloff over each direction's own length, coloured from near to far.
    void rayFan(double ox, double oy, const std::vector<Ray>& rays, const Rgb& nearColour, const Rgb& farColour,
                int power, double gain, double startFade = 0.0)
    {
        constexpr int kBins = 8192;
        std::vector<double> tr(kBins, 0.0), tg(kBins, 0.0), tb(kBins, 0.0), tl(kBins, 0.0), tw(kBins, 0.0);
        double maxLen = 0.0;
        for (const Ray& ray : rays) {
            maxLen = std::max(maxLen, ray.length);
            const int span = static_cast<int>(std::ceil(ray.halfWidth / kTwoPi * kBins)) + 1;
            const int centre = static_cast<int>(std::floor((wrapAngle(ray.angle) + kPi) / kTwoPi * kBins));
            for (int k = -span; k <= span; ++k) {
                const int bin = ((centre + k) % kBins + kBins) % kBins;
                const double binAngle = (bin + 0.5) / kBins * kTwoPi - kPi;
                const double delta = wrapAngle(binAngle - ray.angle) / ray.halfWidth;
                if (delta <= -1.0 || delta >= 1.0)
                    continue;
                const double p = ipow(1.0 - delta * delta, 2) * ray.amp;
                tr[bin] += p * ray.colour.r;
                tg[bin] += p * ray.colour.g;
                tb[bin] += p * ray.colour.b;
                tl[bin] += p * ray.length;
                tw[bin] += p;
            }
        }
        for (int i = 0; i < kBins; ++i)
            tl[i] = tw[i] > 0.0 ? tl[i] / tw[i] : 0.0;
        forBox(ox, oy, maxLen, maxLen, [&](double px, double py) -> Rgb {
            const double dx = px - ox, dy = py - oy;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d >= maxLen)
                return {};
            const double f = (datan2(dy, dx) + kPi) / kTwoPi * kBins - 0.5;
            const double fl = std::floor(f);
            const double ft = f - fl;
            const int i0 = ((static_cast<int>(fl) % kBins) + kBins) % kBins;
            const int i1 = (i0 + 1) % kBins;
            const double len = mix(tl[i0], tl[i1], ft);
            if (len <= 0.0 || d >= len)
                return {};
            const double t = d / len;
            double radial = ipow(1.0 - t, power);
            if (startFade > 0.0)
                radial *= smoothstep(0.0, startFade, d);
            const Rgb angular{mix(tr[i0], tr[i1], ft), mix(tg[i0], tg[i1], ft), mix(tb[i0], tb[i1], ft)};
            return angular * lerp(nearColour, farColour, t) * (radial * gain);
        });
    }

    // Parallel shafts, as through a window or between trees: a profile across the
    // direction and a falloff along it, starting at the origin's cross line.
    void beams(double ox, double oy, double angle, const std::vector<Band>& bands, const Rgb& nearColour,
               const Rgb& farColour, int power, double gain, double fadeIn)
    {
        constexpr int kBins = 4096;
        constexpr double kRange = 2.0; // offsets covered: -kRange to kRange
        std::vector<double> ta(kBins, 0.0), tl(kBins, 0.0);
        double maxLen = 0.0;
        for (const Band& band : bands) {
            maxLen = std::max(maxLen, band.length);
            for (int i = 0; i < kBins; ++i) {
                const double u = (i + 0.5) / kBins * 2.0 * kRange - kRange;
                const double delta = (u - band.offset) / band.halfWidth;
                if (delta <= -1.0 || delta >= 1.0)
                    continue;
                const double p = ipow(1.0 - delta * delta, 2) * band.amp;
                ta[i] += p;
                tl[i] += p * band.length;
            }
        }
        for (int i = 0; i < kBins; ++i)
            tl[i] = ta[i] > 0.0 ? tl[i] / ta[i] : 0.0;
        double sa, ca;
        dsincos(angle, sa, ca);
        forAll([&](double px, double py) -> Rgb {
            const double dx = px - ox, dy = py - oy;
            const double s = dx * ca + dy * sa;
            const double u = -dx * sa + dy * ca;
            if (s <= 0.0 || s >= maxLen || u <= -kRange || u >= kRange)
                return {};
            const double f = (u + kRange) / (2.0 * kRange) * kBins - 0.5;
            const int i0 = std::clamp(static_cast<int>(std::floor(f)), 0, kBins - 1);
            const int i1 = std::min(kBins - 1, i0 + 1);
            const double ft = clamp01(f - std::floor(f));
            const double a = mix(ta[i0], ta[i1], ft);
            const double len = mix(tl[i0], tl[i1], ft);
            if (a <= 0.0 || s >= len)
                return {};
            const double t = s / len;
            const double along = ipow(1.0 - t, power) * smoothstep(0.0, fadeIn, s);
            return lerp(nearColour, farColour, t) * (a * along * gain);
        });
    }

    // An out-of-focus highlight: a disc or a rounded polygon (sides >= 5) with a soft
    // edge, an even fill and an optional brighter rim.
    void disc(double cx, double cy, double radius, const Rgb& colour, double gain, double softness,
              double rim = 0.25, int sides = 0, double rotation = 0.0)
    {
        const double reach = radius + softness;
        std::vector<double> nx, ny;
        double apothem = radius;
        if (sides >= 3) {
            apothem = radius * dcos(kPi / sides);
            for (int k = 0; k < sides; ++k) {
                double s, c;
                dsincos(rotation + kTwoPi * k / sides, s, c);
                nx.push_back(c);
                ny.push_back(s);
            }
        }
        forBox(cx, cy, reach, reach, [&](double px, double py) -> Rgb {
            const double dx = px - cx, dy = py - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            double sd = d - radius;
            if (sides >= 3) {
                double m = -1e9;
                for (size_t k = 0; k < nx.size(); ++k)
                    m = std::max(m, dx * nx[k] + dy * ny[k]);
                // Blend towards the circle a little: real apertures have curved blades.
                sd = mix(m - apothem, sd, 0.25);
            }
            if (sd >= softness)
                return {};
            const double cover = 1.0 - smoothstep(-softness, softness, sd);
            const double rr = clamp01(d / radius);
            const double fill = (1.0 - rim) + rim * ipow(rr, 6) * 1.6 + 0.08 * (1.0 - rr * rr);
            return colour * (cover * fill * gain);
        });
    }

    // A thin circle, evenly coloured or split into a rainbow across its width (red
    // outside, as in a halo).
    void ring(double cx, double cy, double radius, double halfWidth, const Rgb& colour, double gain, bool rainbow,
              double squash = 1.0)
    {
        const double reach = radius + halfWidth;
        forBox(cx, cy, reach, reach * squash, [&](double px, double py) -> Rgb {
            const double dx = px - cx, dy = (py - cy) / squash;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double u = (d - radius) / halfWidth;
            if (u <= -1.0 || u >= 1.0)
                return {};
            // A rainbow needs its outer colours as strong as its middle: a flatter profile.
            const double w = rainbow ? (1.0 - u * u) * (1.0 - u * u * u * u) : ipow(1.0 - u * u, 3);
            const Rgb c = rainbow ? spectrum(0.5 - 0.55 * u) * colour : colour;
            return c * (w * gain);
        });
    }

    // A line of light through a point: a tight profile across, a long falloff along.
    void streak(double cx, double cy, double angle, double length, double halfWidth, const Rgb& colour,
                double gain, int power = 3)
    {
        double sa, ca;
        dsincos(angle, sa, ca);
        const double rx = std::abs(ca) * length + std::abs(sa) * halfWidth;
        const double ry = std::abs(sa) * length + std::abs(ca) * halfWidth;
        forBox(cx, cy, rx, ry, [&](double px, double py) -> Rgb {
            const double dx = px - cx, dy = py - cy;
            const double s = std::abs(dx * ca + dy * sa) / length;
            const double u = (-dx * sa + dy * ca) / halfWidth;
            if (s >= 1.0 || u <= -1.0 || u >= 1.0)
                return {};
            // Narrower towards the tips: the across profile tightens as s grows.
            const double uu = u / (1.0 - 0.7 * s);
            if (uu <= -1.0 || uu >= 1.0)
                return {};
            return colour * (ipow(1.0 - uu * uu, 3) * ipow(1.0 - s, power) * gain);
        });
    }

    // A starburst: `spikes` streaks through one point, evenly turned.
    void star(double cx, double cy, int spikes, double length, double halfWidth, const Rgb& colour, double gain,
              double rotation, Rng* jitter = nullptr)
    {
        for (int k = 0; k < spikes; ++k) {
            const double lenScale = jitter ? jitter->range(0.55, 1.0) : 1.0;
            streak(cx, cy, rotation + kPi * k / spikes, length * lenScale, halfWidth, colour, gain, 4);
        }
    }

    // A straight band of light whose colour runs through the rainbow across its width.
    void rainbowBand(double cx, double cy, double angle, double length, double halfWidth, double gain, int power = 2)
    {
        double sa, ca;
        dsincos(angle, sa, ca);
        const double r = length + halfWidth;
        forBox(cx, cy, r, r, [&](double px, double py) -> Rgb {
            const double dx = px - cx, dy = py - cy;
            const double s = std::abs(dx * ca + dy * sa) / length;
            const double u = (-dx * sa + dy * ca) / halfWidth;
            if (s >= 1.0 || u <= -1.0 || u >= 1.0)
                return {};
            const double w = ipow(1.0 - u * u, 2) * ipow(1.0 - s * s, power);
            return spectrum(0.5 + 0.5 * u) * (w * gain);
        });
    }

private:
    Canvas& c_;
    int n_;
};

std::vector<Ray> makeRays(Rng& rng, int count, double centre, double spread, double wMin, double wMax,
                          double lMin, double lMax, double ampMin = 0.25, double ampMax = 1.0)
{
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        Ray r;
        const double off = rng.uniform() - 0.5;
        r.angle = centre + spread * off;
        r.halfWidth = rng.range(wMin, wMax);
        const double a = rng.uniform();
        r.amp = mix(ampMin, ampMax, a * a);
        // Fade the fan towards its sides so it has no hard angular edge.
        if (spread < kTwoPi - 1e-9)
            r.amp *= 1.0 - smoothstep(0.55, 1.0, std::abs(off) * 2.0);
        r.length = rng.range(lMin, lMax);
        rays.push_back(r);
    }
    return rays;
}

// A fan as sunlight makes it: many fine rays over a few broad soft ones.
std::vector<Ray> godRays(Rng& rng, double centre, double spread, double lMin, double lMax, int fine = 70, int broad = 16)
{
    auto rays = makeRays(rng, fine, centre, spread, 0.003, 0.012, lMin, lMax, 0.2, 0.9);
    const auto wide = makeRays(rng, broad, centre, spread * 0.9, 0.022, 0.06, lMin * 0.9, lMax, 0.35, 0.8);
    rays.insert(rays.end(), wide.begin(), wide.end());
    return rays;
}

std::vector<Band> makeBands(Rng& rng, int count, double from, double to, double wMin, double wMax, double lMin,
                            double lMax)
{
    std::vector<Band> bands;
    for (int i = 0; i < count; ++i) {
        Band b;
        b.offset = mix(from, to, (i + 0.5 + 0.6 * (rng.uniform() - 0.5)) / count);
        b.halfWidth = rng.range(wMin, wMax);
        b.amp = rng.range(0.4, 1.0);
        b.length = rng.range(lMin, lMax);
        bands.push_back(b);
    }
    return bands;
}

struct BokehStyle {
    int count = 40;
    double x0 = 0, y0 = 0, x1 = 1, y1 = 1; // the region the centres fall in
    double rMin = 0.02, rMax = 0.06;
    double gainMin = 0.25, gainMax = 0.9;
    double softness = 0.004;
    double rim = 0.25;
    int sides = 0;
    double rotation = 0.0;
};

// Scatters discs over a region, picking each colour from the palette. Most discs are
// dim and a few bright; larger discs are dimmer, as defocused light spreads over more
// area; discs fade out towards the sides of a region that does not span the frame, so
// the cluster has no visible border.
void bokeh(Painter& p, Rng& rng, const BokehStyle& s, const std::vector<Rgb>& palette)
{
    const bool fadeX = s.x0 > 0.0 || s.x1 < 1.0;
    const bool fadeY = s.y0 > 0.0 || s.y1 < 1.0;
    for (int i = 0; i < s.count; ++i) {
        const double u = rng.uniform(), v = rng.uniform();
        const double x = mix(s.x0, s.x1, u), y = mix(s.y0, s.y1, v);
        double envelope = 1.0;
        if (fadeX)
            envelope *= 1.0 - ipow(std::abs(2.0 * u - 1.0), 3);
        if (fadeY)
            envelope *= 1.0 - ipow(std::abs(2.0 * v - 1.0), 3);
        const double k = rng.uniform();
        const double r = mix(s.rMin, s.rMax, k * k);
        const Rgb c = palette[static_cast<size_t>(rng.below(static_cast<int>(palette.size())))];
        const double size = (r - s.rMin) / std::max(1e-9, s.rMax - s.rMin);
        const double b = rng.uniform();
        const double g = mix(s.gainMin, s.gainMax, b * b) * (1.0 - 0.4 * size) * (0.35 + 0.65 * envelope);
        p.disc(x, y, r, c, g, s.softness + r * 0.06, s.rim, s.sides, s.rotation);
    }
}

// A lens flare: ghosts strung along the line from the source through the centre.
void flareGhosts(Painter& p, Rng& rng, double sx, double sy, int count, const std::vector<Rgb>& palette,
                 double gain, int sides = 0)
{
    const double vx = 0.5 - sx, vy = 0.5 - sy;
    for (int i = 0; i < count; ++i) {
        const double k = 0.45 + 1.9 * (i + rng.uniform() * 0.8) / count;
        const double r = rng.range(0.012, 0.09) * (0.6 + 0.6 * rng.uniform());
        const Rgb c = palette[static_cast<size_t>(i) % palette.size()];
        const double g = gain * rng.range(0.35, 1.0) * (r < 0.03 ? 1.6 : 1.0);
        p.disc(sx + vx * k, sy + vy * k, r, c, g, 0.003 + r * 0.15, 0.45, sides, 0.3);
    }
}

// Film-like response: 1 - e^(-exposure · x) per channel, then a gentle gamma, then a
// black point that snaps the last faint tails to exact black.
void toneMap(Canvas& c, double exposure, double gamma = 1.0)
{
    constexpr double kBlack = 0.003;
    for (float& v : c.data()) {
        double x = 1.0 - dexp(-exposure * std::max(0.0f, v));
        if (gamma != 1.0)
            x = dpow(x, gamma);
        v = static_cast<float>(std::max(0.0, (x - kBlack) / (1.0 - kBlack)));
    }
}

} // namespace

Canvas renderLight(int n, int size)
{
    Canvas canvas(size, size);
    Painter p(canvas);
    Rng rng(0x5EED0000ull + static_cast<std::uint64_t>(n) * 7919ull);
    const std::uint64_t seed = static_cast<std::uint64_t>(n) * 131u;
    constexpr double exposure = 1.6;
    constexpr double gamma = 0.9;

    switch (n) {
    // ---- Rays -------------------------------------------------------------------
    case 1: // golden god rays from the top-left corner
        p.rayFan(-0.06, -0.08, godRays(rng, 0.80, 1.2, 1.1, 1.8), kCream, kAmber, 2, 0.8, 0.05);
        p.halo(-0.02, -0.02, 0.08, 0.7, kWhite, kAmber, 2.2);
        p.glow(0.15, 0.12, 0.9, 0.6, 0.75, kGold, kOrange, 3.0, 0.22);
        break;
    case 2: // cool light falling from above
        p.rayFan(0.5, -0.15, godRays(rng, kPi / 2, 1.0, 1.0, 1.6), {0.85, 0.93, 1.0}, kCyan, 2, 0.75, 0.1);
        p.halo(0.5, -0.06, 0.08, 0.55, kWhite, kIce, 1.6, 0.6);
        break;
    case 3: // a low sun on the right edge, rays across the frame
        p.rayFan(1.06, 0.38, godRays(rng, kPi, 1.3, 1.0, 1.6), kGold, kOrange, 2, 0.8, 0.05);
        p.halo(1.01, 0.38, 0.07, 0.6, kWhite, kOrange, 2.4);
        p.glow(0.85, 0.4, 0.95, 0.14, 0, kGold, kRed, 3.0, 0.3);
        break;
    case 4: // a few broad crepuscular beams from the top-right
        p.rayFan(0.95, -0.25, makeRays(rng, 9, 2.05, 0.8, 0.02, 0.055, 1.05, 1.45, 0.5, 1.0), kPeach, kPink, 2, 0.95, 0.15);
        p.halo(0.92, -0.04, 0.1, 0.55, kCream, kPeach, 1.8);
        break;
    case 5: // a sunburst inside the frame
        p.rayFan(0.62, 0.30, makeRays(rng, 140, 0, kTwoPi, 0.002, 0.012, 0.25, 0.7), kWhite, kGold, 2, 0.8, 0.03);
        p.halo(0.62, 0.30, 0.035, 0.5, kWhite, kGold, 2.6);
        p.glow(0.62, 0.30, 0.6, 0.6, 0, kGold, kAmber, 4.0, 0.2);
        break;
    case 6: // window light through blinds
        p.beams(0.0, -0.25, 1.0, makeBands(rng, 7, -0.1, 0.6, 0.02, 0.032, 1.25, 1.55), kGold, kAmber, 1, 0.95, 0.35);
        p.glow(0.08, 0.0, 0.75, 0.5, 0.9, kCream, kAmber, 3.0, 0.3);
        break;
    case 7: // rays rising from the bottom-left, pink
        p.rayFan(-0.06, 1.06, godRays(rng, -0.8, 1.1, 1.1, 1.7), kPink, kMagenta, 2, 0.75, 0.05);
        p.halo(-0.02, 1.02, 0.08, 0.6, kWhite, kPink, 2.0);
        break;
    case 8: // teal rays from above, a little off-centre
        p.rayFan(0.3, -0.18, godRays(rng, 1.3, 0.8, 1.1, 1.6, 50, 12), {0.7, 1.0, 0.95}, kTeal, 2, 0.75, 0.1);
        p.halo(0.3, -0.08, 0.08, 0.5, {0.85, 1.0, 0.98}, kTeal, 1.5, 0.7);
        break;
    case 9: { // rainbow rays from the top-left
        auto rays = makeRays(rng, 60, 0.85, 1.0, 0.004, 0.016, 0.9, 1.4);
        for (Ray& r : rays)
            r.colour = spectrum((r.angle - 0.35) / 1.0);
        p.rayFan(-0.05, -0.05, rays, kWhite, kWhite, 2, 0.75, 0.05);
        p.halo(-0.02, -0.02, 0.06, 0.45, kWhite, kCream, 1.8);
        break;
    }
    case 10: // shafts between trees, yellow-green
        p.beams(0.6, -0.25, 1.85, makeBands(rng, 6, -0.5, 0.45, 0.018, 0.06, 1.1, 1.45), kCream, {0.85, 1.0, 0.45}, 1, 1.25, 0.3);
        p.glow(0.55, -0.05, 0.6, 0.3, 0, kCream, {0.8, 1.0, 0.5}, 3.0, 0.35);
        break;
    case 11: // a violet stage light from the bottom-right
        p.rayFan(1.08, 1.08, godRays(rng, -2.3, 0.9, 1.0, 1.5, 40, 14), kIce, kViolet, 2, 0.9, 0.05);
        p.halo(1.03, 1.03, 0.08, 0.6, kWhite, kViolet, 2.2);
        break;
    case 12: // a fine blue starburst
        p.rayFan(0.4, 0.45, makeRays(rng, 180, 0, kTwoPi, 0.002, 0.008, 0.3, 0.62, 0.3, 1.0), kWhite, kBlue, 2, 1.3, 0.02);
        p.halo(0.4, 0.45, 0.03, 0.5, kWhite, kIce, 2.6);
        p.glow(0.4, 0.45, 0.55, 0.55, 0, kBlue, kBlue, 4.0, 0.25);
        p.star(0.4, 0.45, 2, 0.42, 0.004, kIce, 1.2, 0.3);
        break;

    // ---- Light leaks --------------------------------------------------------------
    case 13: // orange and red down the left edge
        p.leak(-0.06, 0.3, 0.42, 0.62, 0.1, kCream, kAmber, kRed, 1.6, seed);
        p.leak(-0.04, 0.82, 0.3, 0.42, -0.2, kGold, kOrange, kRed, 1.3, seed + 7);
        break;
    case 14: // magenta and yellow on the right edge
        p.leak(1.06, 0.28, 0.4, 0.58, 0.15, kCream, kPink, kMagenta, 1.5, seed);
        p.leak(1.04, 0.78, 0.3, 0.4, 0, kCream, kGold, kOrange, 1.3, seed + 7);
        break;
    case 15: // a hot corner, top-right
        p.leak(1.0, 0.0, 0.75, 0.6, -0.6, kWhite, kGold, kOrange, 1.6, seed);
        break;
    case 16: // a band along the bottom
        p.leak(0.5, 1.1, 1.0, 0.46, 0, kCream, kAmber, kRed, 1.6, seed, 0.45, 4.0);
        break;
    case 17: // two corners: orange top-left, red bottom-right
        p.leak(0.0, 0.0, 0.6, 0.5, 0.6, kCream, kGold, kOrange, 1.5, seed);
        p.leak(1.0, 1.0, 0.65, 0.52, 0.6, kGold, kOrange, kRed, 1.4, seed + 7);
        break;
    case 18: // a cool leak on the left
        p.leak(-0.06, 0.45, 0.42, 0.68, 0, {0.92, 0.97, 1.0}, kCyan, kBlue, 1.5, seed);
        break;
    case 19: // violet and pink across the top
        p.leak(0.42, -0.1, 0.8, 0.46, 0, kCream, kPink, kViolet, 1.6, seed);
        break;
    case 20: // a film burn on the right edge
        p.leak(1.04, 0.5, 0.5, 0.62, 0, kWhite, kAmber, kRed, 1.7, seed, 0.45, 4.0);
        p.halo(1.0, 0.5, 0.08, 0.3, kWhite, kGold, 1.5);
        break;
    case 21: // a diagonal band across the top-left corner
        p.leak(0.22, 0.22, 0.85, 0.16, -0.785, kCream, kGold, kOrange, 1.5, seed, 0.4, 5.0);
        p.leak(0.05, 0.05, 0.45, 0.3, -0.785, kGold, kOrange, kRed, 0.8, seed + 7);
        break;
    case 22: // gate streaks: narrow vertical leaks on the left
        for (int i = 0; i < 7; ++i)
            p.glow(0.01 + 0.032 * i + rng.range(-0.01, 0.01), rng.range(0.3, 0.7), rng.range(0.012, 0.04),
                   rng.range(0.45, 0.8), rng.range(-0.05, 0.05), kGold, kRed, 3.0, rng.range(0.6, 1.2), 0.3, seed + i, 4.0);
        p.leak(-0.04, 0.5, 0.16, 0.8, 0, kGold, kOrange, kRed, 1.0, seed + 20);
        break;
    case 23: // teal on the left, orange on the right
        p.leak(-0.05, 0.65, 0.36, 0.56, 0, {0.85, 1.0, 0.96}, kTeal, {0.05, 0.55, 0.7}, 1.3, seed);
        p.leak(1.05, 0.3, 0.36, 0.56, 0, kCream, kGold, kOrange, 1.4, seed + 7);
        break;
    case 24: // a pastel peach glow from the bottom-left
        p.leak(0.0, 1.0, 0.85, 0.7, -0.5, kWhite, kCream, kPeach, 1.3, seed, 0.25);
        p.leak(0.3, 0.95, 0.6, 0.16, -0.75, kCream, kPink, kMagenta, 0.55, seed + 7, 0.3, 5.0);
        break;
    case 25: // a vintage lime leak on the top edge
        p.leak(0.6, -0.08, 0.7, 0.44, 0.1, {1.0, 1.0, 0.7}, {0.85, 1.0, 0.35}, {0.35, 0.8, 0.1}, 1.3, seed);
        p.leak(0.15, -0.04, 0.3, 0.22, 0, kCream, kGold, kAmber, 0.9, seed + 7);
        break;

    // ---- Flares ---------------------------------------------------------------
    case 26: { // a classic flare from the top-left
        const double sx = 0.22, sy = 0.2;
        p.halo(sx, sy, 0.03, 0.55, kWhite, kAmber, 2.6);
        p.glow(sx, sy, 0.75, 0.75, 0, kGold, kOrange, 5.0, 0.12);
        p.star(sx, sy, 3, 0.25, 0.003, kCream, 1.0, 0.4);
        p.ring(sx, sy, 0.19, 0.016, {1, 1, 1}, 0.12, true);
        flareGhosts(p, rng, sx, sy, 8, {{0.4, 1.0, 0.5}, kViolet, kAmber, kCyan, kPink}, 0.2);
        break;
    }
    case 27: // a blue anamorphic streak low in the frame
        p.streak(0.62, 0.68, 0, 1.3, 0.006, kCyan, 1.4, 2);
        p.streak(0.62, 0.68, 0, 0.8, 0.03, kBlue, 0.4, 2);
        p.halo(0.62, 0.68, 0.03, 0.45, kWhite, kCyan, 2.6);
        p.glow(0.62, 0.68, 0.4, 0.4, 0, kIce, kBlue, 4.0, 0.25);
        break;
    case 28: { // hexagonal ghosts, green and magenta, from the top-right
        const double sx = 0.82, sy = 0.16;
        p.halo(sx, sy, 0.03, 0.5, kWhite, kCream, 2.6);
        p.glow(sx, sy, 0.5, 0.5, 0, kCream, kPeach, 4.0, 0.2);
        p.star(sx, sy, 3, 0.18, 0.0025, kWhite, 0.8, 0.9);
        flareGhosts(p, rng, sx, sy, 9, {{0.4, 1.0, 0.45}, kMagenta, {0.6, 1.0, 0.3}, kViolet}, 0.22, 6);
        break;
    }
    case 29: { // a sun with an eight-point star and a rainbow halo
        const double sx = 0.3, sy = 0.25;
        p.halo(sx, sy, 0.035, 0.5, kWhite, kGold, 3.0);
        p.glow(sx, sy, 0.7, 0.7, 0, kGold, kAmber, 5.0, 0.12);
        p.star(sx, sy, 4, 0.38, 0.004, kWhite, 1.0, 0.2, &rng);
        p.ring(sx, sy, 0.3, 0.03, {1, 1, 1}, 0.16, true);
        break;
    }
    case 30: { // a low sunset flare in the bottom-right
        const double sx = 0.85, sy = 0.86;
        p.leak(sx, sy, 0.6, 0.55, 0, kGold, kAmber, kOrange, 1.2, seed, 0.15);
        p.halo(sx, sy, 0.04, 0.4, kWhite, kGold, 2.4);
        flareGhosts(p, rng, sx, sy, 7, {kAmber, kGold, kPink, kOrange}, 0.22);
        break;
    }
    case 31: // a cyan double streak with a line of ghosts
        p.streak(0.6, 0.26, 0, 1.3, 0.005, kCyan, 1.3, 2);
        p.streak(0.6, 0.3, 0, 1.1, 0.003, kViolet, 0.9, 2);
        p.streak(0.6, 0.28, 0, 0.6, 0.03, kBlue, 0.45, 2);
        p.halo(0.6, 0.28, 0.03, 0.45, kWhite, kCyan, 2.6);
        p.glow(0.6, 0.28, 0.45, 0.35, 0, kCyan, kBlue, 4.0, 0.2);
        for (int i = 0; i < 6; ++i)
            p.disc(0.6 - 0.12 * (i + 1), 0.28 + 0.1 * (i + 1), 0.014 + 0.012 * i, i % 2 ? kViolet : kCyan, 0.4, 0.006, 0.5);
        break;
    case 32: // a rainbow ring round a high sun
        p.halo(0.5, 0.12, 0.035, 0.45, kWhite, kIce, 2.8);
        p.glow(0.5, 0.12, 0.7, 0.7, 0, kIce, kCyan, 5.0, 0.1);
        p.ring(0.5, 0.12, 0.3, 0.035, {1, 1, 1}, 0.26, true);
        p.ring(0.5, 0.12, 0.52, 0.02, {1, 1, 1}, 0.1, true);
        break;
    case 33: // a six-spike sparkle
        p.halo(0.7, 0.35, 0.025, 0.35, kWhite, kIce, 2.6);
        p.glow(0.7, 0.35, 0.4, 0.4, 0, kIce, kViolet, 4.0, 0.25);
        p.star(0.7, 0.35, 3, 0.5, 0.005, kWhite, 1.3, 0.26);
        break;
    case 34: // a red flare just outside the right edge
        p.leak(1.05, 0.45, 0.45, 0.45, 0, kGold, kOrange, kRed, 1.3, seed, 0.15);
        p.streak(1.05, 0.45, 0, 1.0, 0.007, kOrange, 1.0, 2);
        flareGhosts(p, rng, 1.05, 0.45, 7, {kOrange, kRed, kAmber}, 0.22);
        break;
    case 35: { // a chain of pastel circles along the diagonal
        const double sx = 0.12, sy = 0.1;
        p.halo(sx, sy, 0.04, 0.45, kWhite, kPink, 2.4);
        flareGhosts(p, rng, sx, sy, 10, {kPink, {0.6, 0.8, 1.0}, kPeach, {0.7, 1.0, 0.8}}, 0.26);
        break;
    }

    // ---- Bokeh ----------------------------------------------------------------
    case 36: { // warm gold bokeh across the top
        BokehStyle s;
        s.count = 55; s.y0 = -0.05; s.y1 = 0.55; s.rMin = 0.02; s.rMax = 0.07;
        bokeh(p, rng, s, {kGold, kAmber, {1.0, 0.8, 0.45}});
        p.glow(0.5, 0.1, 0.9, 0.4, 0, kAmber, kOrange, 3.0, 0.15);
        break;
    }
    case 37: { // cool bokeh along the bottom
        BokehStyle s;
        s.count = 50; s.y0 = 0.45; s.y1 = 1.05; s.rMin = 0.02; s.rMax = 0.065;
        bokeh(p, rng, s, {kBlue, kCyan, kIce});
        break;
    }
    case 38: { // festive colours, scattered
        BokehStyle s;
        s.count = 42; s.rMin = 0.02; s.rMax = 0.055; s.gainMin = 0.35; s.gainMax = 1.3;
        bokeh(p, rng, s, {kRed, kGold, {0.3, 1.0, 0.4}, kBlue, kMagenta, kCyan});
        break;
    }
    case 39: { // a few large soft discs in a corner
        BokehStyle s;
        s.count = 10; s.x0 = 0.5; s.y0 = 0.5; s.x1 = 1.05; s.y1 = 1.05; s.rMin = 0.08; s.rMax = 0.18;
        s.gainMin = 0.45; s.gainMax = 1.1; s.rim = 0.15; s.softness = 0.012;
        bokeh(p, rng, s, {kPeach, kGold, kPink});
        break;
    }
    case 40: { // hexagonal amber bokeh on the right
        BokehStyle s;
        s.count = 38; s.x0 = 0.5; s.x1 = 1.05; s.rMin = 0.025; s.rMax = 0.07; s.sides = 6; s.rotation = 0.2;
        bokeh(p, rng, s, {kAmber, kGold, kOrange});
        break;
    }
    case 41: { // fairy lights along a diagonal
        for (int i = 0; i < 110; ++i) {
            const double t = rng.uniform();
            const double x = mix(0.05, 0.95, t) + 0.08 * rng.bell();
            const double y = mix(0.85, 0.15, t) + 0.08 * rng.bell() + 0.08 * dsin(t * 9.0);
            const double r = rng.range(0.006, 0.02);
            p.disc(x, y, r, rng.uniform() < 0.7 ? kGold : kCream, rng.range(0.4, 0.9), 0.004, 0.1);
            p.glow(x, y, r * 3.0, r * 3.0, 0, kAmber, kAmber, 3.0, 0.08);
        }
        break;
    }
    case 42: { // pink and magenta on the left
        BokehStyle s;
        s.count = 45; s.x0 = -0.05; s.x1 = 0.55; s.rMin = 0.02; s.rMax = 0.07;
        bokeh(p, rng, s, {kMagenta, kPink, kViolet});
        break;
    }
    case 43: { // soap-bubble rims, teal and green
        BokehStyle s;
        s.count = 32; s.rMin = 0.03; s.rMax = 0.085; s.rim = 0.75; s.gainMin = 0.35; s.gainMax = 1.2;
        bokeh(p, rng, s, {kTeal, {0.4, 1.0, 0.5}, kCyan});
        break;
    }
    case 44: { // city lights at dusk along the bottom
        BokehStyle s;
        s.count = 70; s.y0 = 0.62; s.y1 = 1.05; s.rMin = 0.015; s.rMax = 0.055;
        bokeh(p, rng, s, {kAmber, kGold, kWhite, kCream, kOrange});
        p.glow(0.5, 1.04, 0.85, 0.26, 0, kAmber, kOrange, 3.0, 0.35);
        break;
    }
    case 45: { // big blurred violet and blue discs
        BokehStyle s;
        s.count = 14; s.rMin = 0.07; s.rMax = 0.16; s.softness = 0.025; s.rim = 0.05; s.gainMin = 0.25; s.gainMax = 0.8;
        bokeh(p, rng, s, {kViolet, kBlue, {0.5, 0.5, 1.0}});
        break;
    }

    // ---- Prisms, sparkles and mixtures --------------------------------------------
    case 46: // a rainbow band across the frame, with a faint second one
        p.rainbowBand(0.45, 0.42, 0.55, 0.8, 0.085, 1.0);
        p.rainbowBand(0.56, 0.24, 0.55, 0.6, 0.05, 0.3);
        p.glow(0.45, 0.42, 0.7, 0.2, 0.55, kCream, kCream, 3.0, 0.1);
        break;
    case 47: // glitter: four-point stars over the upper right
        for (int i = 0; i < 60; ++i) {
            const double x = rng.range(0.25, 1.0), y = rng.range(0.0, 0.7);
            const double k = rng.uniform();
            const double len = mix(0.03, 0.16, k * k);
            const Rgb c = rng.uniform() < 0.5 ? kWhite : kGold;
            p.star(x, y, 2, len, 0.0035, c, rng.range(0.9, 1.8), rng.range(-0.15, 0.15));
            p.halo(x, y, len * 0.08, len * 0.6, kWhite, c, 1.6);
        }
        break;
    case 48: { // light split by a prism at the left edge
        std::vector<Ray> rays;
        for (int i = 0; i < 24; ++i) {
            Ray r;
            r.angle = -0.18 + 0.36 * i / 23.0;
            r.halfWidth = 0.022;
            r.amp = 0.5;
            r.length = 1.35;
            r.colour = spectrum(i / 23.0);
            rays.push_back(r);
        }
        p.rayFan(-0.15, 0.45, rays, kWhite, kWhite, 1, 0.55, 0.2);
        p.halo(0.0, 0.45, 0.04, 0.25, kWhite, kCream, 1.6);
        break;
    }
    case 49: { // warm rays from the top-right with bokeh
        p.rayFan(1.08, -0.08, godRays(rng, 2.3, 1.0, 1.0, 1.5, 50, 12), kGold, kAmber, 2, 0.6, 0.05);
        p.halo(1.03, -0.03, 0.07, 0.5, kWhite, kGold, 2.0);
        BokehStyle s;
        s.count = 24; s.x0 = 0.05; s.x1 = 0.85; s.y0 = 0.3; s.y1 = 0.95; s.rMin = 0.015; s.rMax = 0.045;
        s.gainMin = 0.15; s.gainMax = 0.5;
        bokeh(p, rng, s, {kGold, kCream});
        break;
    }
    default: // a cool sun with a halo and faint rays
        p.rayFan(0.42, 0.3, makeRays(rng, 60, 0, kTwoPi, 0.002, 0.01, 0.2, 0.5), kWhite, kIce, 2, 0.6, 0.03);
        p.halo(0.42, 0.3, 0.03, 0.4, kWhite, kIce, 2.6);
        p.ring(0.42, 0.3, 0.24, 0.018, kIce, 0.4, false);
        p.glow(0.42, 0.3, 0.45, 0.45, 0, kIce, kBlue, 4.0, 0.25);
        break;
    }

    toneMap(canvas, exposure, gamma);
    return canvas;
}

} // namespace resgen
