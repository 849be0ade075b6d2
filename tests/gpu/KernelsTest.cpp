// The kernels' arithmetic, and the vector forms against the plain references.
#include "platform/gpu/Kernels.h"
#include "platform/gpu/kernels/Isa.h"
#include "resources/Resources.h"
#include "tests/gpu/GpuTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace gpu::kernels;
using gputest::channelOf;

std::uint32_t rgba(int r, int g, int b, int a)
{
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16) | (std::uint32_t(a) << 24);
}

int maxDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(channelOf(a[i], c) - channelOf(b[i], c)));
    return worst;
}

// Runs every test body once per instruction set the CPU has.
class EachIsa : public ::testing::TestWithParam<Isa> {
protected:
    void SetUp() override
    {
        forceIsa(GetParam());
        if (activeIsa() != GetParam())
            GTEST_SKIP() << isaName(GetParam()) << " is not available here";
    }
    void TearDown() override { useBestIsa(); }
};

INSTANTIATE_TEST_SUITE_P(Kernels, EachIsa, ::testing::Values(Isa::Scalar, Isa::Sse2, Isa::Avx2, Isa::Avx512),
                         [](const auto& info) { return std::string(isaName(info.param)); });

// Every kernel calls through the table of the chosen instruction set: forcing one
// must switch all of them to that set's forms (the vector forms agree with each other
// closely enough that the output tests above would not notice a kernel left behind),
// and a set the CPU lacks falls back to the best it has.
TEST(Isa, ChoosingAnInstructionSetSwitchesEveryKernel)
{
    namespace in = gpu::kernels::internal;
    const Isa best = in::bestIsa();
    for (Isa isa : {Isa::Scalar, Isa::Sse2, Isa::Avx2, Isa::Avx512}) {
        forceIsa(isa);
        const Isa expected = std::min(isa, best);
        ASSERT_EQ(activeIsa(), expected) << isaName(isa);
        const in::Forms& forms = in::activeForms();
        EXPECT_EQ(forms.screenBlend, in::screenBlendForm(expected)) << isaName(isa);
        EXPECT_EQ(forms.toDisplay, in::toDisplayForm(expected)) << isaName(isa);
        EXPECT_EQ(forms.hueRotation, in::hueRotationForm(expected)) << isaName(isa);
        EXPECT_EQ(forms.lookup, in::lookupForm(expected)) << isaName(isa);
        EXPECT_EQ(forms.sampleRows, in::sampleRowsForm(expected)) << isaName(isa);
    }
    useBestIsa();
    EXPECT_EQ(activeIsa(), best);
#if defined(__x86_64__)
    // Each set up to AVX2 has forms of its own for every kernel; AVX-512 only for the lookup.
    for (auto [lower, higher] : {std::pair{Isa::Scalar, Isa::Sse2}, std::pair{Isa::Sse2, Isa::Avx2}}) {
        if (higher > best)
            break;
        EXPECT_NE(in::screenBlendForm(lower), in::screenBlendForm(higher)) << isaName(higher);
        EXPECT_NE(in::toDisplayForm(lower), in::toDisplayForm(higher)) << isaName(higher);
        EXPECT_NE(in::hueRotationForm(lower), in::hueRotationForm(higher)) << isaName(higher);
        EXPECT_NE(in::lookupForm(lower), in::lookupForm(higher)) << isaName(higher);
        EXPECT_NE(in::sampleRowsForm(lower), in::sampleRowsForm(higher)) << isaName(higher);
    }
    if (best == Isa::Avx512) {
        EXPECT_NE(in::lookupForm(Isa::Avx2), in::lookupForm(Isa::Avx512));
    }
#endif
}

// The fast lookup of one pixel, run as 27 copies of it: the vector loops take
// pixels in groups (16, 8, 2) and leave the rest to narrower code, and every one of
// those paths must give the same answer.
std::uint32_t lookupOne(std::uint32_t in, std::uint32_t inOr, const std::uint32_t* table)
{
    const std::vector<std::uint32_t> ins(27, in);
    std::vector<std::uint32_t> outs(ins.size());
    lookup(ins.data(), inOr, table, 512, 0, outs.data(), int(ins.size()));
    for (std::uint32_t o : outs)
        EXPECT_EQ(o, outs[0]) << "one pixel, several paths";
    return outs[0];
}

// Tolerances against the references. The blend is exact integer arithmetic (0). The
// lookup forms round exact integer results too (and agree with each other on every
// colour, tested below), but the reference samples at normalised coordinates in
// double (1). The hue forms fold the opacity and the 1/255 scaling into the matrix,
// which moves results by a few float ulps: again only values next to an edge can
// change level (1). Resampling weights are single precision (1).
TEST_P(EachIsa, VectorFormsMatchTheReferencesOnRandomData)
{
    constexpr int n = 4099; // not a multiple of any vector width: tails are covered
    const auto a = gputest::randomPixels(n, 1), b = gputest::randomPixels(n, 2);
    std::vector<std::uint32_t> fast(n), ref(n);

    for (std::uint32_t aOr : {0u, 0xFF000000u}) {
        screenBlend(a.data(), aOr, b.data(), 0, fast.data(), n);
        screenBlendReference(a.data(), aOr, b.data(), 0, ref.data(), n);
        EXPECT_EQ(maxDifference(fast, ref), 0) << "blend";
    }

    const QImage table = gputest::randomImage(512, 512, 3);
    const auto* t = reinterpret_cast<const std::uint32_t*>(table.constBits());
    lookup(a.data(), 0, t, 512, 0, fast.data(), n);
    lookupReference(a.data(), 0, t, 512, 512, 512, 0, ref.data(), n);
    EXPECT_LE(maxDifference(fast, ref), 1) << "lookup";

    const std::pair<float, float> hues[] = {{1.0f, 1.0f}, {2.0f, 1.0f}, {0.37f, 0.8f}, {1.6f, 0.25f}, {0.0f, 0.0f}};
    for (auto [hue, opacity] : hues) {
        hueRotation(a.data(), fast.data(), n, hue, opacity);
        hueRotationReference(a.data(), ref.data(), n, hue, opacity);
        EXPECT_LE(maxDifference(fast, ref), 1) << "hue " << hue << " opacity " << opacity;
    }

    const QImage src = gputest::randomImage(97, 61, 4);
    const auto* s = reinterpret_cast<const std::uint32_t*>(src.constBits());
    const SampleMap maps[] = {
        stretchMap(97, 61, 301, 173),          // up
        stretchMap(97, 61, 40, 25),            // down
        {1.0, 13.0, 1.0, 7.0},                 // whole-pixel shift (a crop)
        {0.75, 3.25, 1.0, 2.5},                // fractional crop
    };
    for (const SampleMap& m : maps) {
        constexpr int w = 83, h = 37;
        std::vector<std::uint32_t> f(w * h), r(w * h);
        sampleRows(s, 97, 61, 97, 0, m, 0, h, f.data(), w, w);
        sampleRowsReference(s, 97, 61, 97, 0, m, 0, h, r.data(), w, w);
        EXPECT_LE(maxDifference(f, r), 1) << "sample map ax " << m.ax << " bx " << m.bx;
        // Bands of any height give the rows the whole does (the pipeline splits
        // frames into bands across threads; rows kept between outputs must not leak).
        std::vector<std::uint32_t> banded(w * h);
        for (int y0 = 0; y0 < h; y0 += 5)
            sampleRows(s, 97, 61, 97, 0, m, y0, std::min(h, y0 + 5), banded.data() + y0 * w, w, w);
        EXPECT_EQ(maxDifference(banded, f), 0) << "banded, sample map ax " << m.ax;
    }

    // A crop whose vertical scale is a hair under 1 (the tablet's: 0.8697917 of 960
    // rows onto 835) picks whole rows; the fast form must copy exactly those.
    {
        constexpr int w = 83, h = 60;
        const double ay = double(0.8697917f) * 960.0 / 835.0;
        const SampleMap hairOff{1.0, 5.0, ay, 0.5 * ay - 0.5};
        std::vector<std::uint32_t> f(w * h), r(w * h);
        sampleRows(s, 97, 61, 97, 0xFF000000u, hairOff, 0, h, f.data(), w, w);
        sampleRowsReference(s, 97, 61, 97, 0xFF000000u, hairOff, 0, h, r.data(), w, w);
        EXPECT_EQ(maxDifference(f, r), 0) << "hair-off crop";
    }
}

// The preview's frames go to the window as premultiplied 0xAARRGGBB words, the format
// Qt itself converts to before drawing. The fast forms round exactly like the
// reference; Qt's own conversion rounds a few products the other way (1).
// Which bands of a sampling may be read straight from the source's rows: exactly
// those whose rows sampleRows would copy.
TEST(SampledRows, CopiesAreRecognisedAndMatchTheSampling)
{
    const double ay = double(0.8697917f) * 960.0 / 835.0; // the tablet's crop
    struct Case {
        const char* what;
        SampleMap map;
        int y0, y1;
        bool copies;
        int firstRow, column;
    } cases[] = {
        {"whole-pixel crop", {1.0, 13.0, 1.0, 7.0}, 0, 20, true, 7, 13},
        {"hair-off crop, one band", {1.0, 5.0, ay, 0.5 * ay - 0.5}, 30, 42, true, 30, 5},
        {"fractional rows", {1.0, 13.0, 1.0, 7.5}, 0, 20, false, 0, 0},
        {"fractional columns", {1.0, 13.5, 1.0, 7.0}, 0, 20, false, 0, 0},
        {"enlarging", stretchMap(97, 61, 194, 122), 0, 20, false, 0, 0},
        {"rows past the source's last", {1.0, 0.0, 1.0, 50.0}, 0, 20, false, 0, 0},
    };
    const QImage src = gputest::randomImage(97, 61, 9);
    const auto* s = reinterpret_cast<const std::uint32_t*>(src.constBits());
    constexpr int w = 60;
    for (const Case& c : cases) {
        int first = -1, column = -1;
        ASSERT_EQ(sampledRowsAreCopies(c.map, 97, 61, w, c.y0, c.y1, first, column), c.copies) << c.what;
        if (!c.copies)
            continue;
        EXPECT_EQ(first, c.firstRow) << c.what;
        EXPECT_EQ(column, c.column) << c.what;
        std::vector<std::uint32_t> sampled(std::size_t(w) * std::size_t(c.y1 - c.y0));
        sampleRows(s, 97, 61, 97, 0, c.map, c.y0, c.y1, sampled.data(), w, w);
        for (int y = 0; y < c.y1 - c.y0; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(sampled[std::size_t(y * w + x)], s[(first + y) * 97 + column + x]) << c.what;
    }
}

TEST_P(EachIsa, DisplayFormatIsQtsPremultipliedArgbAndReportsOpacity)
{
    constexpr int n = 4099;
    auto in = gputest::randomPixels(n, 6);
    for (int a : {0, 1, 127, 128, 254, 255})
        for (int c : {0, 1, 127, 128, 254, 255})
            in.push_back(rgba(c, 255 - c, c / 2, a));
    const int count = int(in.size());
    std::vector<std::uint32_t> fast(in.size()), ref(in.size());
    EXPECT_FALSE(toDisplay(in.data(), 0, fast.data(), count));
    EXPECT_FALSE(toDisplayReference(in.data(), 0, ref.data(), count));
    EXPECT_EQ(maxDifference(fast, ref), 0);

    QImage rgbaImage(reinterpret_cast<const uchar*>(in.data()), count, 1, count * 4, QImage::Format_RGBA8888);
    const QImage qt = rgbaImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto* q = reinterpret_cast<const std::uint32_t*>(qt.constBits());
    EXPECT_LE(maxDifference(fast, std::vector<std::uint32_t>(q, q + count)), 1) << "as Qt converts";

    // Read as opaque, every pixel only swaps red and blue, and the result says so.
    EXPECT_TRUE(toDisplay(in.data(), 0xFF000000u, fast.data(), count));
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = in[std::size_t(i)];
        ASSERT_EQ(fast[std::size_t(i)], 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu))
            << "pixel " << i;
    }
    // One translucent pixel anywhere, the last one included, makes the run translucent.
    for (int at : {0, 7, count - 1}) {
        std::vector<std::uint32_t> opaque(in.size(), rgba(9, 8, 7, 255));
        opaque[std::size_t(at)] = rgba(255, 128, 0, 128);
        EXPECT_FALSE(toDisplay(opaque.data(), 0, fast.data(), count)) << at;
        EXPECT_EQ(fast[std::size_t(at)], 0x80804000u) << at;
        EXPECT_TRUE(toDisplay(opaque.data(), 0, fast.data(), at)) << "before " << at;
    }
}

TEST_P(EachIsa, IdentityTableReturnsTheInputAndKeepsAlpha)
{
    const QImage table = gputest::identityTable();
    const auto* t = reinterpret_cast<const std::uint32_t*>(table.constBits());
    auto in = gputest::randomPixels(5000, 5);
    // Extremes of every channel, with alpha values that must pass through unchanged.
    for (int v : {0, 1, 127, 128, 254, 255})
        in.push_back(rgba(v, 255 - v, v, v));
    std::vector<std::uint32_t> out(in.size());
    lookup(in.data(), 0, t, 512, 0, out.data(), int(in.size()));
    for (std::size_t i = 0; i < in.size(); ++i) {
        for (int c = 0; c < 3; ++c)
            ASSERT_LE(std::abs(channelOf(out[i], c) - channelOf(in[i], c)), 1) << "pixel " << i << " channel " << c;
        ASSERT_EQ(channelOf(out[i], 3), channelOf(in[i], 3)) << "alpha of pixel " << i;
    }
    // Without an alpha channel the input reads as opaque.
    const std::uint32_t noAlpha = rgba(10, 20, 30, 0);
    std::uint32_t o = 0;
    o = lookupOne(noAlpha, 0xFF000000u, t);
    EXPECT_EQ(channelOf(o, 3), 255);
}

TEST_P(EachIsa, BlueLevelsPickTheirTiles)
{
    // Tile 31 black, tile 32 white, every other tile red: any red shows a wrong tile.
    const QImage table = gputest::flatTileTable([](int tile) {
        return tile == 31 ? qRgba(0, 0, 0, 255) : tile == 32 ? qRgba(255, 255, 255, 255) : qRgba(255, 0, 0, 255);
    });
    const auto* t = reinterpret_cast<const std::uint32_t*>(table.constBits());
    // 63 * 127 / 255 = 31 + 96/255 and 63 * 128 / 255 = 31 + 159/255: the two 8-bit
    // blues either side of one half.
    struct Case {
        int blue;
        int grey;
    };
    for (const Case c : {Case{127, 96}, Case{128, 159}}) {
        for (int r : {0, 100, 255}) {
            const std::uint32_t in = rgba(r, 255 - r, c.blue, 255);
            std::uint32_t o = 0, ref = 0;
            o = lookupOne(in, 0, t);
            lookupReference(&in, 0, t, 512, 512, 512, 0, &ref, 1);
            EXPECT_EQ(o, rgba(c.grey, c.grey, c.grey, 255)) << "blue " << c.blue << " red " << r;
            EXPECT_EQ(ref, o);
        }
    }

    // Blue 1.0 reads the bottom-right tile only.
    const QImage marked = gputest::flatTileTable([](int tile) { return qRgba(tile * 4, 255 - tile * 4, tile, 255); });
    const auto* m = reinterpret_cast<const std::uint32_t*>(marked.constBits());
    for (int r : {0, 200, 255}) {
        const std::uint32_t in = rgba(r, r / 2, 255, 255);
        std::uint32_t o = 0, ref = 0;
        o = lookupOne(in, 0, m);
        lookupReference(&in, 0, m, 512, 512, 512, 0, &ref, 1);
        EXPECT_EQ(o, rgba(252, 3, 63, 255));
        EXPECT_EQ(ref, o);
    }
}

TEST_P(EachIsa, RedAndGreenAtFullLevelStayInsideTheirTile)
{
    // Every tile's last column and row are blue; the first column and row of every
    // tile (the neighbour of a last one) are green. Reading past a tile's edge would
    // bring in green.
    QImage table = gputest::flatTileTable([](int) { return qRgba(128, 128, 128, 255); });
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            if (x % 64 == 0 || y % 64 == 0)
                table.setPixel(x, y, qRgba(0, 255, 0, 255));
            if (x % 64 == 63 || y % 64 == 63)
                table.setPixel(x, y, qRgba(0, 0, 255, 255));
        }
    const auto* t = reinterpret_cast<const std::uint32_t*>(table.constBits());
    for (int b : {0, 77, 200, 255}) {
        for (const std::uint32_t in : {rgba(255, 255, b, 255), rgba(255, 170, b, 255), rgba(170, 255, b, 255)}) {
            std::uint32_t o = 0;
            o = lookupOne(in, 0, t);
            EXPECT_EQ(channelOf(o, 1), 0) << "green bled in for input " << std::hex << in;
            EXPECT_EQ(channelOf(o, 2), 255);
        }
    }
}

TEST_P(EachIsa, HueAndOpacityCases)
{
    struct Case {
        const char* what;
        std::uint32_t in;
        float hue, opacity;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"hue 1, opacity 1 is the colour with alpha 1", rgba(12, 200, 99, 0), 1.0f, 1.0f, rgba(12, 200, 99, 255)},
        {"hue 2 turns red to (-1/3, 2/3, 2/3), clamped", rgba(255, 0, 0, 255), 2.0f, 1.0f, rgba(0, 170, 170, 255)},
        {"hue 0 is the same half turn", rgba(255, 0, 0, 255), 0.0f, 1.0f, rgba(0, 170, 170, 255)},
        {"opacity 0 is transparent black", rgba(255, 255, 255, 255), 1.3f, 0.0f, rgba(0, 0, 0, 0)},
        {"opacity premultiplies and becomes alpha", rgba(255, 255, 255, 17), 1.0f, 0.5f, rgba(128, 128, 128, 128)},
        {"grey is on the axis and does not turn", rgba(90, 90, 90, 255), 1.7f, 1.0f, rgba(90, 90, 90, 255)},
    };
    for (const Case& c : cases) {
        std::uint32_t fast = 0, ref = 0;
        hueRotation(&c.in, &fast, 1, c.hue, c.opacity);
        hueRotationReference(&c.in, &ref, 1, c.hue, c.opacity);
        EXPECT_EQ(ref, c.expected) << c.what;
        EXPECT_EQ(fast, c.expected) << c.what;
    }
}

TEST_P(EachIsa, ScreenBlendCases)
{
    const auto photos = gputest::randomPixels(257, 9);
    std::vector<std::uint32_t> white(photos.size(), 0xFFFFFFFFu), black(photos.size(), rgba(0, 0, 0, 0));
    std::vector<std::uint32_t> out(photos.size());

    screenBlend(white.data(), 0, photos.data(), 0, out.data(), int(out.size()));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint32_t p) { return p == 0xFFFFFFFFu; }))
        << "white light gives white";

    screenBlend(black.data(), 0, photos.data(), 0, out.data(), int(out.size()));
    EXPECT_EQ(out, photos) << "transparent black light gives the photo";

    // 1 - (1 - 0.5)(1 - 0.5) = 0.75 at 8 bits: 255 - round(127 * 127 / 255) = 192.
    const std::uint32_t half = rgba(128, 128, 128, 128), other = rgba(128, 0, 255, 128);
    std::uint32_t o = 0;
    screenBlend(&half, 0, &other, 0, &o, 1);
    EXPECT_EQ(o, rgba(192, 128, 255, 192));
}

// Every one of the 2^24 colours, through an identity, a built-in filter and a random
// table: each vector form gives exactly the scalar form's output. The inputs carry
// varying alpha (which must be kept), and the count leaves tails for the narrower
// loops.
TEST(Kernels, EveryFormGivesTheScalarOutputForEveryColour)
{
    constexpr int kColours = 1 << 24, kCount = kColours + 5;
    std::vector<std::uint32_t> in(kCount), expected(kCount), out(kCount);
    for (int c = 0; c < kCount; ++c)
        in[std::size_t(c)] = std::uint32_t(c % kColours) | (std::uint32_t(c * 151u) << 24);
    const QImage filter
        = QImage(resourcePath(QStringLiteral("lookup9.png"))).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(filter.size(), QSize(512, 512));
    const std::pair<const char*, QImage> tables[] = {
        {"identity", gputest::identityTable()}, {"lookup9", filter}, {"random", gputest::randomImage(512, 512, 11)}};
    for (const auto& [name, image] : tables) {
        const LookupTable table(reinterpret_cast<const std::uint32_t*>(image.constBits()),
                                int(image.bytesPerLine() / 4));
        forceIsa(Isa::Scalar);
        lookup(in.data(), 0, table, expected.data(), kCount);
        for (Isa isa : {Isa::Sse2, Isa::Avx2, Isa::Avx512}) {
            forceIsa(isa);
            if (activeIsa() != isa)
                continue;
            lookup(in.data(), 0, table, out.data(), kCount);
            int wrong = 0;
            for (int c = 0; c < kCount; ++c) {
                if (out[std::size_t(c)] != expected[std::size_t(c)] && wrong++ < 3)
                    ADD_FAILURE() << name << " " << isaName(isa) << ": colour " << std::hex << in[std::size_t(c)]
                                  << " gives " << out[std::size_t(c)] << ", scalar " << expected[std::size_t(c)];
            }
            EXPECT_EQ(wrong, 0) << name << " " << isaName(isa);
        }
    }
    useBestIsa();
}

} // namespace
