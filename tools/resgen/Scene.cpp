/*
 * Paints a procedural landscape in unit coordinates, u to the right and v downwards, so its shapes
 * keep their place at different sizes. Each pixel's colour is built back to front: a layer
 * function takes the colour so far and lays its shape over it, with coverage taken from an
 * approximate signed distance. The order of the layers therefore decides what hides what. Flowers
 * are then painted onto the finished canvas, and a last pass darkens the corners and clamps the
 * colours.
 */
#include "tools/resgen/Scene.h"

#include "tools/resgen/DetMath.h"

#include <algorithm>
#include <cmath>

namespace resgen {

namespace {

// The sky glow, the sun's disc and the glitter on the lake all follow this point. The light on the
// clouds, balloon and cabin has its own fixed direction and must be changed by hand if the sun
// moves.
constexpr double kSunX = 0.76, kSunY = 0.19;
constexpr double kShore = 0.585;  // where the far hills meet the lake
constexpr double kHorizon = 0.56; // the sky's lowest point behind the mountains

// Coverage of a shape by its signed distance (negative inside), antialiased over one pixel.
inline double cover(double sd, double pixel) { return clamp01(0.5 - sd / pixel); }

inline Rgb over(const Rgb& under, const Rgb& top, double alpha) { return lerp(under, top, alpha); }

Rgb skyAt(double u, double v)
{
    // Below the horizon t stays at 1, so the sky keeps its lowest colour there. At v = 0.28, t is
    // 0.5, which is 83% of the way from the top colour to the middle one.
    const double t = clamp01(v / kHorizon);
    const Rgb top{0.14, 0.33, 0.68}, middle{0.42, 0.62, 0.86}, low{0.82, 0.86, 0.88};
    Rgb c = t < 0.6 ? lerp(top, middle, t / 0.6) : lerp(middle, low, (t - 0.6) / 0.4);
    const double dx = u - kSunX, dy = v - kSunY;
    // The squared distance makes both glows below Gaussian: a tight one of strength 0.7 and a wide
    // one of 0.6.
    const double d2 = dx * dx + dy * dy;
    // Warm air round the sun and along the horizon.
    c = c + Rgb{0.55, 0.42, 0.2} * (0.7 * dexp(-d2 / 0.012)) + Rgb{0.3, 0.18, 0.04} * (0.6 * dexp(-d2 / 0.1));
    c = c + Rgb{0.12, 0.06, -0.02} * smoothstep(0.35, 1.0, t);
    return c;
}

// Far mountain ridge and the nearer wooded hills, as heights (v of the top edge).
double mountainTop(double u) { return 0.44 - 0.12 * (fbm(u * 3.2, 0.7, 5, 11) - 0.5) - 0.04 * dsin(u * 4.0 + 1.0); }
// As v grows downwards, a higher noise value gives a smaller v and so a taller hill.
double hillTop(double u) { return 0.535 - 0.07 * (fbm(u * 5.5, 3.1, 4, 23) - 0.45) + 0.02 * dsin(u * 7.0); }
// Shared by the lake, the meadow and the flowers, so that they agree on where the grass begins.
double nearShore(double u) { return 0.78 + 0.025 * dsin(u * 5.0 + 0.4) + 0.02 * (fbm(u * 9.0, 7.7, 3, 31) - 0.5); }

Rgb cloudsOver(const Rgb& sky, double u, double v)
{
    // Clouds are at full strength from v = 0.12 to 0.3 and fade out by 0.02 above and 0.47 below.
    const double band = smoothstep(0.02, 0.12, v) * (1.0 - smoothstep(0.3, 0.47, v));
    if (band <= 0.0)
        return sky;
    // The larger factor on v squeezes the noise vertically, which draws the clouds out sideways.
    const double d = fbm(u * 3.5, v * 9.0, 5, 41);
    const double density = smoothstep(0.5, 0.7, d) * band;
    if (density <= 0.0)
        return sky;
    // Lit from above and from the sun's side: compare with the density a step towards the sun.
    const double towards = fbm((u + 0.012) * 3.5, (v - 0.01) * 9.0, 5, 41);
    // Equal densities give a middling 0.55; a density 0.05 lower towards the sun already gives
    // full light. A denser neighbour there puts this point in shade.
    const double lit = clamp01(0.55 + (d - towards) * 9.0);
    const Rgb shade{0.62, 0.66, 0.76}, bright{1.0, 0.98, 0.94};
    return over(sky, lerp(shade, bright, lit), density * 0.92);
}

// A striped hot-air balloon: red, orange and yellow gores, shaded as a sphere.
Rgb balloonOver(const Rgb& under, double u, double v, double pixel)
{
    const double bx = 0.44, by = 0.27, r = 0.07;
    const double dx = u - bx, dy = v - by;
    // Skips pixels the balloon can't reach. The lower limit is larger because the basket ends 1.81
    // r below the centre.
    if (std::abs(dx) > r * 1.2 || dy < -r * 1.2 || dy > r * 1.9)
        return under;
    Rgb c = under;
    // Ropes and basket below the envelope.
    const double neckY = by + r * 1.12, basketY = by + r * 1.55;
    if (dy > 0) {
        for (int side = -1; side <= 1; side += 2) {
            const double x0 = bx + side * r * 0.28, x1 = bx + side * r * 0.16;
            // Runs from 0 at the neck to 1 at the basket, while each rope moves inwards from 0.28
            // r to 0.16 r.
            const double t = (v - neckY) / (basketY - neckY);
            if (t >= 0.0 && t <= 1.0) {
                const double rx = mix(x0, x1, t);
                // The half-width is given in pixels, so the ropes stay about as thin, and still
                // visible, at any picture size.
                c = over(c, {0.25, 0.18, 0.12}, cover(std::abs(u - rx) - pixel * 0.35, pixel));
            }
        }
        const double bw = r * 0.2, bh = r * 0.26;
        // The larger of the two axis distances is negative only inside both spans, which makes a
        // box. The other boxes in this scene are built the same way.
        const double sdBox = std::max(std::abs(u - bx) - bw, std::abs(v - (basketY + bh * 0.5)) - bh * 0.5);
        const double grain = 0.85 + 0.15 * valueNoise(u * 900.0, v * 300.0, 51);
        c = over(c, Rgb{0.45, 0.28, 0.14} * grain, cover(sdBox, pixel));
    }
    // The envelope: a circle above its middle, narrowing to the neck below.
    double halfWidth;
    if (dy <= 0.0)
        halfWidth = std::sqrt(std::max(0.0, r * r - dy * dy));
    else {
        const double t = clamp01(dy / (neckY - by));
        // The width factor falls from 1 at the middle to 0.3 at the neck; halfway down it is 0.65.
        halfWidth = r * mix(1.0, 0.3, t * t * (3.0 - 2.0 * t) * 0.9 + t * 0.1);
        if (dy > neckY - by)
            halfWidth = -1.0;
    }
    // Below the neck only the ropes and basket remain. Leaving here also keeps a zero width out of
    // the division below.
    if (halfWidth <= 0.0)
        return c;
    // The lower part measures sideways only, an approximation that is enough for a one-pixel soft
    // edge.
    const double sd = dy < 0.0 ? std::sqrt(dx * dx + dy * dy) - r : std::abs(dx) - halfWidth;
    const double a = cover(sd, pixel);
    if (a <= 0.0)
        return c;
    // Edge pixels can lie slightly outside the outline, so the ratio is held to the range the
    // square roots need.
    const double across = clampTo(dx / halfWidth, -1.0, 1.0);
    // The angle round the sphere, not the flat distance, sets the gore, so gores look narrower
    // towards the sides. The centre gives 3.5, the edges 0 and 7.
    const double gore = datan2(across, std::sqrt(std::max(0.0, 1.0 - across * across))) / (kPi / 2.0) * 3.5 + 3.5; // 7 gores across
    static const Rgb gores[] = {{0.85, 0.1, 0.08}, {0.97, 0.5, 0.08}, {0.98, 0.82, 0.15}};
    // The right edge gives exactly 7, which the clamp puts back into the last gore. Taken modulo
    // 3, the seven run red, orange, yellow twice and end on red.
    const int gi = std::clamp(static_cast<int>(std::floor(gore)), 0, 6);
    // Soft seams between gores.
    const double seam = smoothstep(0.0, 0.08, gore - std::floor(gore)) * smoothstep(0.0, 0.08, std::ceil(gore) - gore);
    Rgb base = gores[gi % 3] * (0.82 + 0.18 * seam);
    // Sphere-like shading lit from the sun (upper right).
    const double nz = std::sqrt(std::max(0.0, 1.0 - across * across));
    const double vertical = clampTo(dy / r, -1.0, 1.0);
    const double light = clamp01(0.3 + 0.5 * (0.6 * across + 0.5 * nz - 0.3 * vertical));
    base = base * (0.45 + 0.75 * light);
    // A small highlight up and to the right of the centre, which fades to nothing at a distance of
    // 1 / 4.5, about 0.22.
    const double sheen = dpow(clamp01(1.0 - std::sqrt((across - 0.45) * (across - 0.45) + (vertical + 0.5) * (vertical + 0.5)) * 4.5), 3.0);
    base = base + Rgb{1, 0.95, 0.85} * (0.2 * sheen);
    return over(c, base, a);
}

// A small red cabin on the far shore, with a dark roof and a lit window.
Rgb cabinOver(const Rgb& under, double u, double v, double pixel)
{
    const double cx = 0.63, ground = 0.573, w = 0.028, h = 0.022;
    if (std::abs(u - cx) > w * 1.5 || v < ground - h * 2.4 || v > ground + 0.002)
        return under;
    Rgb c = under;
    const double sdWall = std::max(std::abs(u - cx) - w, std::max(ground - h - v, v - ground));
    // The right half is brighter because the sun stands to the right of the cabin.
    const double sunSide = u > cx ? 1.0 : 0.78;
    c = over(c, Rgb{0.72, 0.13, 0.08} * sunSide, cover(sdWall, pixel));
    const double sdWindow = std::max(std::abs(u - (cx + w * 0.45)) - w * 0.22, std::abs(v - (ground - h * 0.55)) - h * 0.22);
    c = over(c, {0.98, 0.86, 0.5}, cover(sdWindow, pixel));
    const double sdDoor = std::max(std::abs(u - (cx - w * 0.4)) - w * 0.18, std::max(ground - h * 0.7 - v, v - ground));
    c = over(c, {0.93, 0.9, 0.85}, cover(sdDoor, pixel));
    // Roof: a triangle above the walls, slightly overhanging.
    const double roofBase = ground - h, roofTop = ground - h * 2.1, roofHalf = w * 1.25;
    // 0 at the ridge and 1 at the eaves. The test below lets t run a little past both ends so that
    // the edges can be antialiased.
    const double t = (v - roofTop) / (roofBase - roofTop);
    if (t >= -0.05 && t <= 1.05) {
        const double sdRoof = std::max(std::abs(u - cx) - roofHalf * clamp01(t), std::max(roofTop - v, v - roofBase - 0.002));
        c = over(c, u > cx ? Rgb{0.36, 0.2, 0.16} : Rgb{0.26, 0.14, 0.11}, cover(sdRoof, pixel));
    }
    return c;
}

// A sailboat on the lake: white hull, orange mainsail, white jib.
Rgb boatOver(const Rgb& under, double u, double v, double pixel)
{
    const double bx = 0.44, water = 0.672;
    if (std::abs(u - bx) > 0.06 || v < water - 0.1 || v > water + 0.02)
        return under;
    Rgb c = under;
    // Hull: a trapezoid, wider at the deck.
    const double hullTop = water - 0.008, hullBottom = water + 0.004;
    // 0 at the deck and 1 at the keel line, so the half-width shrinks from 0.04 to 0.03.
    const double ht = clamp01((v - hullTop) / (hullBottom - hullTop));
    const double hullHalf = mix(0.04, 0.03, ht);
    const double sdHull = std::max(std::abs(u - bx) - hullHalf, std::max(hullTop - v, v - hullBottom));
    c = over(c, v < hullTop + 0.003 ? Rgb{0.5, 0.3, 0.18} : Rgb{0.95, 0.95, 0.93}, cover(sdHull, pixel));
    // Mast.
    const double mastX = bx + 0.004;
    const double sdMast = std::max(std::abs(u - mastX) - pixel * 0.6, std::max(water - 0.095 - v, v - hullTop));
    c = over(c, {0.3, 0.25, 0.2}, cover(sdMast, pixel));
    // Mainsail: a right triangle aft of the mast; jib: a smaller one ahead of it.
    {
        const double top = water - 0.09, foot = hullTop - 0.004;
        const double t = (v - top) / (foot - top);
        if (t >= 0.0 && t <= 1.0) {
            // The sail starts as a point at the top and widens to 0.034 at its foot. The upright
            // edge stays beside the mast, and the jib mirrors this on the other side.
            const double left = mastX - 0.002 - 0.034 * t, right = mastX - 0.002;
            const double sdMain = std::max(left - u, u - right);
            c = over(c, Rgb{0.98, 0.45, 0.12} * (0.8 + 0.2 * t), cover(sdMain, pixel));
        }
    }
    {
        const double top = water - 0.075, foot = hullTop - 0.004;
        const double t = (v - top) / (foot - top);
        if (t >= 0.0 && t <= 1.0) {
            const double left = mastX + 0.002, right = left + 0.024 * t;
            const double sdJib = std::max(left - u, u - right);
            c = over(c, Rgb{0.97, 0.96, 0.92} * (0.85 + 0.15 * t), cover(sdJib, pixel));
        }
    }
    return c;
}

// A tree at the left edge: a trunk and a noisy canopy.
Rgb treeOver(const Rgb& under, double u, double v, double pixel)
{
    if (u > 0.34 || v > 0.9)
        return under;
    Rgb c = under;
    const double trunkX = 0.075 + 0.01 * dsin(v * 9.0);
    const double trunkHalf = 0.016 + 0.01 * smoothstep(0.6, 0.88, v);
    const double sdTrunk = std::max(std::abs(u - trunkX) - trunkHalf, std::max(0.3 - v, v - 0.86));
    // Spares the bark noise for pixels that the trunk doesn't touch.
    if (sdTrunk < pixel) {
        const double bark = 0.75 + 0.25 * fbm(u * 300.0, v * 40.0, 3, 61);
        const double side = clamp01(0.5 + (u - trunkX) / trunkHalf * 0.5);
        c = over(c, Rgb{0.3, 0.2, 0.12} * (bark * (0.7 + 0.5 * side)), cover(sdTrunk, pixel));
    }
    // Canopy: an irregular blob whose edge is pushed in and out by noise.
    const double cx = 0.1, cy = 0.3;
    const double dx = (u - cx) / 0.22, dy = (v - cy) / 0.2;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < 1.4) {
        const double edge = 0.95 + 0.35 * (fbm(u * 14.0, v * 14.0, 4, 71) - 0.5) * 2.0;
        // The distance d is in units of the canopy's radii; multiplying by the vertical radius
        // brings it back to picture fractions, which cover() compares with the pixel size.
        const double sd = (d - edge) * 0.2;
        const double a = cover(sd, pixel);
        if (a > 0.0) {
            const double leaf = fbm(u * 60.0, v * 60.0, 3, 73);
            const double lightSide = clamp01(0.5 + dx * 0.35 - dy * 0.3);
            const Rgb dark{0.08, 0.18, 0.07}, mid{0.2, 0.38, 0.13}, bright{0.5, 0.66, 0.22};
            // Leaf noise and light side both at 0.5 give k = 0.5, exactly the middle green.
            const double k = clamp01(leaf * 0.8 + lightSide * 0.6 - 0.2);
            const Rgb foliage = k < 0.5 ? lerp(dark, mid, k * 2.0) : lerp(mid, bright, (k - 0.5) * 2.0);
            c = over(c, foliage, a);
        }
    }
    return c;
}

Rgb backgroundAt(double u, double v, double pixel)
{
    // Clouds come before the disc, so the sun is drawn over them.
    Rgb c = cloudsOver(skyAt(u, v), u, v);
    // The sun disc.
    const double sunD = std::sqrt((u - kSunX) * (u - kSunX) + (v - kSunY) * (v - kSunY));
    c = over(c, {1.0, 1.0, 0.97}, cover(sunD - 0.026, pixel * 1.5));
    // Plain distance rather than its square gives a sharp peak at the centre. The sum can exceed 1
    // here and is only clamped in renderSample().
    c = c + Rgb{1.0, 0.9, 0.65} * (0.5 * dexp(-sunD / 0.02));
    c = balloonOver(c, u, v, pixel);

    // Far mountains in blue haze, paler towards their foot.
    const double mTop = mountainTop(u);
    // Above this line the coverage would be zero, so the noise isn't computed. The hills, lake and
    // meadow use the same test.
    if (v > mTop - pixel) {
        const double haze = smoothstep(mTop, kHorizon + 0.02, v);
        const double rock = 0.9 + 0.1 * fbm(u * 30.0, v * 30.0, 3, 13);
        const Rgb mountain = Rgb{0.38, 0.45, 0.62} * rock;
        c = over(c, lerp(mountain, {0.7, 0.76, 0.84}, haze * 0.6), cover(mTop - v, pixel));
    }
    // Wooded hills.
    const double hTop = hillTop(u);
    if (v > hTop - pixel) {
        const double trees = fbm(u * 90.0, v * 70.0, 3, 29);
        const double sunlit = 0.75 + 0.35 * smoothstep(0.2, 0.9, u);
        const Rgb hill = Rgb{0.16, 0.3, 0.15} * ((0.65 + 0.55 * trees) * sunlit);
        c = over(c, hill, cover(hTop - v, pixel));
    }
    // Drawn after the hills it stands against and before the lake.
    c = cabinOver(c, u, v, pixel);

    // The lake between the far shore and the meadow.
    const double near = nearShore(u);
    if (v > kShore - pixel) {
        // The ripple distortion grows from zero at the far shore, so the reflection meets the land
        // without a jagged seam.
        const double wobble = 0.006 * (fbm(u * 40.0, v * 220.0, 2, 35) - 0.5) * smoothstep(kShore, kShore + 0.05, v);
        // Reflects v about the shore line: water at 0.685 shows what lies at 0.485, before the
        // wobble.
        const double mirrorV = 2.0 * kShore - v + wobble;
        Rgb reflected = skyAt(u, std::max(0.0, mirrorV));
        // Hills and mountains mirrored in the water near the far shore.
        reflected = lerp(reflected, {0.4, 0.48, 0.62}, smoothstep(-0.006, 0.006, mirrorV - mountainTop(u)));
        reflected = lerp(reflected, {0.1, 0.2, 0.12}, smoothstep(-0.004, 0.004, mirrorV - hillTop(u)));
        const double ripple = fbm(u * 8.0, v * 160.0, 3, 37);
        Rgb water = lerp(reflected, {0.08, 0.26, 0.36}, 0.55 + 0.2 * smoothstep(kShore, near, v));
        water = water * (0.85 + 0.3 * ripple);
        // Sun glitter in a column under the sun.
        const double column = dexp(-((u - kSunX) * (u - kSunX)) / 0.0018);
        // The hash works on fixed cells of 1/700 by 1/1400 of the side, so the sparkles keep their
        // places at any size. Only hashes above 0.72 begin to shine.
        const double sparkle = smoothstep(0.72, 0.95, hash01(static_cast<std::uint64_t>(u * 700.0),
                                                             static_cast<std::uint64_t>(v * 1400.0), 39));
        water = water + Rgb{1.0, 0.9, 0.7} * (column * (0.25 * ripple + 0.9 * sparkle));
        // Water needs to be below the far shore and above the meadow, so the meadow's coverage is
        // taken out.
        c = over(c, water, cover(kShore - v, pixel) * (1.0 - cover(near - v, pixel)));
    }
    c = boatOver(c, u, v, pixel);

    // The meadow in front.
    if (v > near - pixel) {
        const double depth = clamp01((v - near) / (1.0 - near));
        // The frequency across falls from 312 at the shore to 52 at the bottom edge, which makes
        // the blades broader towards the viewer.
        const double blades = fbm(u * 260.0 * (1.2 - depth), v * 40.0, 3, 43);
        const double patches = fbm(u * 6.0, v * 6.0, 3, 47);
        const Rgb far{0.52, 0.64, 0.24}, close{0.2, 0.38, 0.1};
        Rgb grass = lerp(far, close, depth) * (0.7 + 0.45 * blades) * (0.85 + 0.3 * patches);
        grass = grass + Rgb{0.08, 0.05, 0.0} * (1.0 - depth);
        c = over(c, grass, cover(near - v, pixel));
    }
    // Last of the layers, since the tree stands in front of the lake and the meadow.
    c = treeOver(c, u, v, pixel);
    return c;
}

// Flowers scattered over the meadow, larger and denser towards the bottom.
void paintFlowers(Canvas& canvas)
{
    const int n = canvas.width();
    const double pixel = 1.0 / n;
    static const Rgb petals[] = {
        {0.86, 0.1, 0.07}, {0.98, 0.5, 0.1}, {0.98, 0.84, 0.16}, {0.58, 0.32, 0.78}, {0.96, 0.95, 0.92}, {0.95, 0.5, 0.66},
    };
    // The fixed seed repeats the same flowers on each run. Adding, removing or reordering a draw
    // in the loop changes the flowers that follow.
    Rng rng(0xF10E55ull);
    for (int i = 0; i < 900; ++i) {
        const double k = rng.uniform();
        const double u = rng.uniform();
        const double top = nearShore(u) + 0.012;
        // Squaring pushes flowers downwards: k = 0.5 lands three quarters of the way to the bottom
        // edge.
        const double v = mix(top, 1.0, 1.0 - (1.0 - k) * (1.0 - k));
        const double depth = clamp01((v - top) / (1.0 - top));
        const double r = 0.0025 + 0.011 * depth * depth + 0.002 * rng.uniform();
        // Poppies lead; the other colours mix in.
        const int kind = rng.uniform() < 0.4 ? 0 : rng.below(6);
        const Rgb petal = petals[kind] * (0.85 + 0.2 * rng.uniform());
        // The petals don't reach beyond r, so two extra pixels leave room for the soft edge.
        const double reach = r + pixel * 2.0;
        const int x0 = std::max(0, static_cast<int>((u - reach) * n)), x1 = std::min(n - 1, static_cast<int>((u + reach) * n) + 1);
        const int y0 = std::max(0, static_cast<int>((v - reach) * n)), y1 = std::min(n - 1, static_cast<int>((v + reach) * n) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = (x + 0.5) / n, py = (y + 0.5) / n;
                const double dx = px - u, dy = (py - v) * 1.25; // seen slightly from above
                const double d = std::sqrt(dx * dx + dy * dy);
                // Five petals: the radius swells and dips around the centre.
                const double ang = datan2(dy, dx);
                // The radius swings between 0.64 r and r five times round. Adding i turns each
                // flower differently without another random draw.
                const double lobes = 0.82 + 0.18 * dcos(5.0 * ang + i);
                const double a = cover(d - r * lobes, pixel);
                if (a <= 0.0)
                    continue;
                const double shade = 0.75 + 0.35 * clamp01(0.5 - dy / r * 0.5);
                Rgb col = petal * shade;
                const double heart = cover(d - r * 0.28, pixel);
                // The violet and off-white flowers get a yellow heart, the others a dark one.
                col = lerp(col, kind == 4 || kind == 3 ? Rgb{0.95, 0.78, 0.15} : Rgb{0.15, 0.08, 0.04}, heart);
                const Rgb under = canvas.at(x, y);
                canvas.set(x, y, over(under, col, a));
            }
    }
}

} // namespace

Canvas renderSample(int size)
{
    Canvas canvas(size, size);
    const double pixel = 1.0 / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres; paintFlowers() uses the same positions, so both passes line
            // up.
            const double u = (x + 0.5) / size, v = (y + 0.5) / size;
            canvas.set(x, y, backgroundAt(u, v, pixel));
        }
    // Needs the finished background, which it blends into, and comes before the vignette so that
    // the flowers darken with the rest.
    paintFlowers(canvas);
    // A light vignette, as a lens gives.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5) / size - 0.5, dy = (y + 0.5) / size - 0.5;
            // 1 at the centre and 0.825 in the corners, where the squared distance is 0.5.
            const double k = 1.0 - 0.35 * (dx * dx + dy * dy);
            const Rgb c = canvas.at(x, y) * k;
            canvas.set(x, y, {clamp01(c.r), clamp01(c.g), clamp01(c.b)});
        }
    return canvas;
}

} // namespace resgen
