// Colour lookup through a table image of 8 x 8 tiles of 64 x 64 texels. The blue
// level picks two neighbouring tiles (63 b, rounded down and up), red and green the
// position inside each; the two bilinear samples are mixed by blue's fraction.
// lookupReference does this in double precision on normalised coordinates, for a
// table of any size; the fast forms, for the 512 x 512 tables in use, compute the
// same weights as exact integers (below) and keep the output within one level of the
// reference.
#include "platform/gpu/kernels/Isa.h"

#include <array>
#include <cstring>

namespace gpu::kernels {

using internal::channel;
using internal::quantise;

namespace {

// With a 512 x 512 table the reference's sample positions land on texel centres: the
// position inside a tile is 63 * v for a channel value v, so with v = n / 255 the
// texel is floor(63 n / 255) and the weight of the next one (63 n mod 255) / 255.
// Those are exact integers; the top value n = 255 is expressed as texel 62 with full
// weight on 63 so that the pair read never leaves the tile.

struct LevelSplit {
    std::array<std::uint8_t, 256> index;
    std::array<std::uint8_t, 256> weight; // of the upper neighbour, out of 255
};

const LevelSplit& levelSplit()
{
    static const LevelSplit split = [] {
        LevelSplit s{};
        for (int n = 0; n < 256; ++n) {
            int i = (63 * n) / 255, f = (63 * n) % 255;
            if (i == 63) {
                i = 62;
                f = 255;
            }
            s.index[n] = std::uint8_t(i);
            s.weight[n] = std::uint8_t(f);
        }
        return s;
    }();
    return split;
}

inline const std::uint32_t* tileTexel(const std::uint32_t* table, int stride, int tile, int x, int y)
{
    return table + std::ptrdiff_t((tile >> 3) * 64 + y) * stride + (tile & 7) * 64 + x;
}

// The fixed-point scalar form, used for the few pixels the vector loops leave over.
void lookupFixedScalar(const std::uint32_t* in, std::uint32_t inOr, const std::uint32_t* table, int stride,
                       std::uint32_t* out, int count)
{
    const LevelSplit& ls = levelSplit();
    constexpr double inv = 1.0 / (255.0 * 255.0 * 255.0);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = in[i] | inOr;
        const int r = int(channel(p, 0)), g = int(channel(p, 1)), b = int(channel(p, 2));
        const int xi = ls.index[r], fx = ls.weight[r], yi = ls.index[g], fy = ls.weight[g];
        const int bi = ls.index[b], fb = ls.weight[b];
        const std::uint32_t* t1 = tileTexel(table, stride, bi, xi, yi);
        const std::uint32_t* t2 = tileTexel(table, stride, bi + 1, xi, yi);
        std::uint32_t o = p & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            auto lerpX = [&](const std::uint32_t* t) {
                return std::int64_t(channel(t[0], c)) * (255 - fx) + std::int64_t(channel(t[1], c)) * fx;
            };
            const std::int64_t s1 = lerpX(t1) * (255 - fy) + lerpX(t1 + stride) * fy;
            const std::int64_t s2 = lerpX(t2) * (255 - fy) + lerpX(t2 + stride) * fy;
            const std::int64_t v = s1 * (255 - fb) + s2 * fb;
            o |= std::uint32_t(std::llround(double(v) * inv)) << (8 * c);
        }
        out[i] = o;
    }
}

#if SUNVALE_GPU_X86
// One pixel per 128-bit vector: each texel pair (x, x + 1) is one 64-bit load; the red
// interpolation is a multiply-add of interleaved bytes, green and blue run in floats,
// where every intermediate up to the green step is an exact integer.
void lookupSse2(const std::uint32_t* in, std::uint32_t inOr, const std::uint32_t* table, int stride,
                std::uint32_t* out, int count)
{
    const LevelSplit& ls = levelSplit();
    const __m128i zero = _mm_setzero_si128();
    const __m128 scale = _mm_set1_ps(float(1.0 / (255.0 * 255.0 * 255.0)));
    auto lerpX = [&](const std::uint32_t* t, __m128i w) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t));
        const __m128i il = _mm_unpacklo_epi8(_mm_unpacklo_epi8(v, _mm_srli_epi64(v, 32)), zero);
        return _mm_cvtepi32_ps(_mm_madd_epi16(il, w));
    };
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = in[i] | inOr;
        const int r = int(p & 0xFF), g = int((p >> 8) & 0xFF), b = int((p >> 16) & 0xFF);
        const int xi = ls.index[r], fx = ls.weight[r], yi = ls.index[g], fy = ls.weight[g];
        const int bi = ls.index[b], fb = ls.weight[b];
        const std::uint32_t* t1 = tileTexel(table, stride, bi, xi, yi);
        const std::uint32_t* t2 = tileTexel(table, stride, bi + 1, xi, yi);
        const __m128i wx = _mm_set1_epi32(int((std::uint32_t(fx) << 16) | std::uint32_t(255 - fx)));
        const __m128 wy0 = _mm_set1_ps(float(255 - fy)), wy1 = _mm_set1_ps(float(fy));
        const __m128 s1 = _mm_add_ps(_mm_mul_ps(lerpX(t1, wx), wy0), _mm_mul_ps(lerpX(t1 + stride, wx), wy1));
        const __m128 s2 = _mm_add_ps(_mm_mul_ps(lerpX(t2, wx), wy0), _mm_mul_ps(lerpX(t2 + stride, wx), wy1));
        const __m128 v = _mm_mul_ps(
            _mm_add_ps(_mm_mul_ps(s1, _mm_set1_ps(float(255 - fb))), _mm_mul_ps(s2, _mm_set1_ps(float(fb)))), scale);
        const __m128i q = _mm_cvtps_epi32(v);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(q, q), zero);
        out[i] = (std::uint32_t(_mm_cvtsi128_si32(packed)) & 0x00FFFFFFu) | (p & 0xFF000000u);
    }
}

#endif

// Per-level tables for the neighbourhood form: red gives the column and the x weights
// as unsigned bytes (w0, w1) repeated, green the row offset and the y weights as
// 16-bit pairs (255 - fy, fy), blue the two tiles' offsets and the blue weights.
struct alignas(16) LevelVectors {
    std::uint8_t wx[256][16];
    std::int16_t wy[256][8];
    // Blue weights with the final 1 / 255^3 folded in.
    float wb0[256][4];
    float wb1[256][4];
    // Byte offsets into the neighbourhood table (16 bytes an entry).
    std::ptrdiff_t column[256];
    std::ptrdiff_t rowOffset[256];
    std::ptrdiff_t tile1[256];
    std::ptrdiff_t tile2[256];
};

const LevelVectors& levelVectors()
{
    static const LevelVectors* vectors = [] {
        auto* v = new LevelVectors{};
        const LevelSplit& ls = levelSplit();
        constexpr double toLevel = 1.0 / (255.0 * 255.0 * 255.0);
        for (int n = 0; n < 256; ++n) {
            const int i = ls.index[n], f = ls.weight[n];
            for (int k = 0; k < 8; ++k) {
                v->wx[n][2 * k] = std::uint8_t(255 - f);
                v->wx[n][2 * k + 1] = std::uint8_t(f);
            }
            for (int k = 0; k < 4; ++k) {
                v->wy[n][2 * k] = std::int16_t(255 - f);
                v->wy[n][2 * k + 1] = std::int16_t(f);
                v->wb0[n][k] = float((255 - f) * toLevel);
                v->wb1[n][k] = float(f * toLevel);
            }
            auto tileOffset = [](int t) { return std::ptrdiff_t((t >> 3) * 64 * 512 + (t & 7) * 64) * 16; };
            v->column[n] = std::ptrdiff_t(i) * 16;
            v->rowOffset[n] = std::ptrdiff_t(i) * 512 * 16;
            v->tile1[n] = tileOffset(i);
            v->tile2[n] = tileOffset(i + 1);
        }
        return v;
    }();
    return *vectors;
}

#if SUNVALE_GPU_X86
// Texels are stored offset by -128 so that the unsigned-by-signed byte multiply-add
// applies the x weights (up to 255) without overflow: w0 (t0 - 128) + w1 (t1 - 128)
// = w0 t0 + w1 t1 - 128 * 255. The offset carries through the y and blue steps and
// comes out as exactly -128 at the end.
__attribute__((target("avx2"))) void lookupNeighbourhoods(const std::uint32_t* in, std::uint32_t inOr,
                                                           const std::uint8_t* table, std::uint32_t* out,
                                                           int count)
{
    const LevelVectors& lv = levelVectors();
    const __m128 offset = _mm_set1_ps(128.0f);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = in[i] | inOr;
        const unsigned r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
        const std::uint8_t* base = table + lv.column[r] + lv.rowOffset[g];
        const __m128i wx = _mm_load_si128(reinterpret_cast<const __m128i*>(lv.wx[r]));
        const __m128i wy = _mm_load_si128(reinterpret_cast<const __m128i*>(lv.wy[g]));
        const __m128i t1 = _mm_load_si128(reinterpret_cast<const __m128i*>(base + lv.tile1[b]));
        const __m128i t2 = _mm_load_si128(reinterpret_cast<const __m128i*>(base + lv.tile2[b]));
        const __m128i s1 = _mm_madd_epi16(_mm_maddubs_epi16(wx, t1), wy);
        const __m128i s2 = _mm_madd_epi16(_mm_maddubs_epi16(wx, t2), wy);
        __m128 v = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(s1), _mm_load_ps(lv.wb0[b])),
                              _mm_mul_ps(_mm_cvtepi32_ps(s2), _mm_load_ps(lv.wb1[b])));
        v = _mm_add_ps(v, offset);
        const __m128i o = _mm_cvtps_epi32(v);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(o, o), o);
        out[i] = (std::uint32_t(_mm_cvtsi128_si32(packed)) & 0x00FFFFFFu) | (p & 0xFF000000u);
    }
}

__attribute__((target("avx2"))) inline __m256i loadTwo(const void* a, const void* b)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(static_cast<const __m128i*>(a))),
                                   _mm_load_si128(static_cast<const __m128i*>(b)), 1);
}

__attribute__((target("avx2"))) inline __m256 loadTwoPs(const float* a, const float* b)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(a)), _mm_load_ps(b), 1);
}

// Two pixels at a time, one in each 128-bit lane.
__attribute__((target("avx2"))) void lookupNeighbourhoodsWide(const std::uint32_t* in, std::uint32_t inOr,
                                                               const std::uint8_t* table, std::uint32_t* out,
                                                               int count)
{
    const LevelVectors& lv = levelVectors();
    const __m256 offset = _mm256_set1_ps(128.0f);
    const std::uint8_t* q = table;
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const std::uint32_t p0 = in[i] | inOr, p1 = in[i + 1] | inOr;
        const unsigned r0 = p0 & 0xFF, g0 = (p0 >> 8) & 0xFF, b0 = (p0 >> 16) & 0xFF;
        const unsigned r1 = p1 & 0xFF, g1 = (p1 >> 8) & 0xFF, b1 = (p1 >> 16) & 0xFF;
        const std::uint8_t* base0 = q + lv.column[r0] + lv.rowOffset[g0];
        const std::uint8_t* base1 = q + lv.column[r1] + lv.rowOffset[g1];
        const __m256i wx = loadTwo(lv.wx[r0], lv.wx[r1]);
        const __m256i wy = loadTwo(lv.wy[g0], lv.wy[g1]);
        const __m256i t1 = loadTwo(base0 + lv.tile1[b0], base1 + lv.tile1[b1]);
        const __m256i t2 = loadTwo(base0 + lv.tile2[b0], base1 + lv.tile2[b1]);
        const __m256i s1 = _mm256_madd_epi16(_mm256_maddubs_epi16(wx, t1), wy);
        const __m256i s2 = _mm256_madd_epi16(_mm256_maddubs_epi16(wx, t2), wy);
        __m256 v = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(s1), loadTwoPs(lv.wb0[b0], lv.wb0[b1])),
                                 _mm256_mul_ps(_mm256_cvtepi32_ps(s2), loadTwoPs(lv.wb1[b0], lv.wb1[b1])));
        v = _mm256_add_ps(v, offset);
        const __m256i o = _mm256_cvtps_epi32(v);
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(o, o), o);
        out[i] = (std::uint32_t(_mm256_extract_epi32(packed, 0)) & 0x00FFFFFFu) | (p0 & 0xFF000000u);
        out[i + 1] = (std::uint32_t(_mm256_extract_epi32(packed, 4)) & 0x00FFFFFFu) | (p1 & 0xFF000000u);
    }
    lookupNeighbourhoods(in + i, inOr, table, out + i, count - i);
}

// Level n: texel pair floor(63 n / 255) and the upper texel's weight (63 n mod 255),
// the top level kept on the last pair with full weight (as levelSplit); eight at a
// time. x / 255 for x <= 63 * 255 is (x * 32897) >> 23 exactly.
__attribute__((target("avx2"))) inline void splitLevels(__m256i n, __m256i& index, __m256i& weight)
{
    const __m256i x = _mm256_sub_epi32(_mm256_slli_epi32(n, 6), n);
    index = _mm256_min_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(32897)), 23),
                             _mm256_set1_epi32(62));
    weight = _mm256_sub_epi32(x, _mm256_sub_epi32(_mm256_slli_epi32(index, 8), index));
}

// The first entry of tile t in the 512-wide grid of entries.
__attribute__((target("avx2"))) inline __m256i tileEntry(__m256i t)
{
    return _mm256_add_epi32(_mm256_slli_epi32(_mm256_srli_epi32(t, 3), 15),
                            _mm256_slli_epi32(_mm256_and_si256(t, _mm256_set1_epi32(7)), 6));
}

// Eight pixels at a time. The per-pixel scalar work of the two-pixel form (level
// tables, addresses, weight loads and inserts) is what bounds it, so levels,
// weights and entry offsets are computed for eight pixels in vectors; only the two
// entries per pixel are loaded one by one, and each pair of pixels takes its
// weights from the vectors by a lane permute. The arithmetic is the two-pixel
// form's, step for step.
__attribute__((target("avx2"))) void lookupEightAvx2(const std::uint32_t* in, std::uint32_t inOr,
                                                      const std::uint8_t* table, std::uint32_t* out, int count)
{
    const __m256i byteMask = _mm256_set1_epi32(0xFF), vor = _mm256_set1_epi32(int(inOr));
    const __m256i full = _mm256_set1_epi32(255), one = _mm256_set1_epi32(1);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF), alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256 toLevel = _mm256_set1_ps(float(1.0 / (255.0 * 255.0 * 255.0)));
    const __m256 offset = _mm256_set1_ps(128.0f);
    const __m256i pick[4] = {_mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3),
                             _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5), _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7)};
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    alignas(32) std::int32_t first[8], second[8];
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i p = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), vor);
        __m256i xi, fx, yi, fy, bi, fb;
        splitLevels(_mm256_and_si256(p, byteMask), xi, fx);
        splitLevels(_mm256_and_si256(_mm256_srli_epi32(p, 8), byteMask), yi, fy);
        splitLevels(_mm256_and_si256(_mm256_srli_epi32(p, 16), byteMask), bi, fb);
        // Bytes (255 - fx, fx) twice, for the unsigned-by-signed byte multiply-add;
        // 16-bit (255 - fy, fy) for the row step; the blue weights with 1 / 255^3.
        const __m256i wx16 = _mm256_or_si256(_mm256_sub_epi32(full, fx), _mm256_slli_epi32(fx, 8));
        const __m256i wx = _mm256_or_si256(wx16, _mm256_slli_epi32(wx16, 16));
        const __m256i wy = _mm256_or_si256(_mm256_sub_epi32(full, fy), _mm256_slli_epi32(fy, 16));
        const __m256 wb0 = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(full, fb)), toLevel);
        const __m256 wb1 = _mm256_mul_ps(_mm256_cvtepi32_ps(fb), toLevel);
        // Byte offsets of the entries of texel (x, y) in the pixel's two tiles.
        const __m256i inTile = _mm256_add_epi32(_mm256_slli_epi32(yi, 9), xi);
        _mm256_store_si256(reinterpret_cast<__m256i*>(first),
                           _mm256_slli_epi32(_mm256_add_epi32(tileEntry(bi), inTile), 4));
        _mm256_store_si256(reinterpret_cast<__m256i*>(second),
                           _mm256_slli_epi32(_mm256_add_epi32(tileEntry(_mm256_add_epi32(bi, one)), inTile), 4));
        __m256i levels[4];
        for (int k = 0; k < 4; ++k) {
            const __m256i t1 = loadTwo(table + first[2 * k], table + first[2 * k + 1]);
            const __m256i t2 = loadTwo(table + second[2 * k], table + second[2 * k + 1]);
            const __m256i wxk = _mm256_permutevar8x32_epi32(wx, pick[k]);
            const __m256i wyk = _mm256_permutevar8x32_epi32(wy, pick[k]);
            const __m256i s1 = _mm256_madd_epi16(_mm256_maddubs_epi16(wxk, t1), wyk);
            const __m256i s2 = _mm256_madd_epi16(_mm256_maddubs_epi16(wxk, t2), wyk);
            const __m256 v = _mm256_add_ps(
                _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(s1), _mm256_permutevar8x32_ps(wb0, pick[k])),
                              _mm256_mul_ps(_mm256_cvtepi32_ps(s2), _mm256_permutevar8x32_ps(wb1, pick[k]))),
                offset);
            levels[k] = _mm256_cvtps_epi32(v); // pixel 2k in the low lane, 2k + 1 in the high
        }
        // Lanes hold pixels 0 2 4 6 and 1 3 5 7 after packing.
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(levels[0], levels[1]),
                                                   _mm256_packs_epi32(levels[2], levels[3]));
        const __m256i o = _mm256_or_si256(_mm256_and_si256(_mm256_permutevar8x32_epi32(packed, order), colour),
                                          _mm256_and_si256(p, alpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), o);
    }
    lookupNeighbourhoodsWide(in + i, inOr, table, out + i, count - i);
}

// GCC 12's AVX-512 intrinsics pass an undefined vector as the unused merge source,
// which its own uninitialised-use warning then flags in every caller.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Sixteen pixels at a time in 512-bit vectors: the eight-pixel form's steps with
// four pixels to a vector, one in each 128-bit lane, so every arithmetic step covers
// twice the pixels. The rest of a row goes to the eight-pixel form.
__attribute__((target("avx512f,avx512bw"))) inline void splitLevels16(__m512i n, __m512i& index, __m512i& weight)
{
    const __m512i x = _mm512_sub_epi32(_mm512_slli_epi32(n, 6), n);
    index = _mm512_min_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(x, _mm512_set1_epi32(32897)), 23),
                             _mm512_set1_epi32(62));
    weight = _mm512_sub_epi32(x, _mm512_sub_epi32(_mm512_slli_epi32(index, 8), index));
}

__attribute__((target("avx512f,avx512bw"))) inline __m512i tileEntry16(__m512i t)
{
    return _mm512_add_epi32(_mm512_slli_epi32(_mm512_srli_epi32(t, 3), 15),
                            _mm512_slli_epi32(_mm512_and_si512(t, _mm512_set1_epi32(7)), 6));
}

// The entries at four byte offsets, one to a lane.
__attribute__((target("avx512f,avx512bw"))) inline __m512i loadFour(const std::uint8_t* table,
                                                                    const std::int32_t* offsets)
{
    auto entry = [&](int k) { return _mm_load_si128(reinterpret_cast<const __m128i*>(table + offsets[k])); };
    __m512i v = _mm512_castsi128_si512(entry(0));
    v = _mm512_inserti32x4(v, entry(1), 1);
    v = _mm512_inserti32x4(v, entry(2), 2);
    return _mm512_inserti32x4(v, entry(3), 3);
}

__attribute__((target("avx512f,avx512bw"))) void lookupSixteenAvx512(const std::uint32_t* in, std::uint32_t inOr,
                                                                     const std::uint8_t* table, std::uint32_t* out,
                                                                     int count)
{
    const __m512i byteMask = _mm512_set1_epi32(0xFF), vor = _mm512_set1_epi32(int(inOr));
    const __m512i full = _mm512_set1_epi32(255), one = _mm512_set1_epi32(1);
    const __m512i colour = _mm512_set1_epi32(0x00FFFFFF), alpha = _mm512_set1_epi32(int(0xFF000000u));
    const __m512 toLevel = _mm512_set1_ps(float(1.0 / (255.0 * 255.0 * 255.0)));
    const __m512 offset = _mm512_set1_ps(128.0f);
    // pick[k] spreads pixel 4k + j's value over lane j.
    __m512i pick[4];
    for (int k = 0; k < 4; ++k) {
        const int b = 4 * k;
        pick[k] = _mm512_setr_epi32(b, b, b, b, b + 1, b + 1, b + 1, b + 1, b + 2, b + 2, b + 2, b + 2, b + 3,
                                    b + 3, b + 3, b + 3);
    }
    // After packing, lane j holds pixels j, 4 + j, 8 + j, 12 + j.
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    alignas(64) std::int32_t first[16], second[16];
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i p = _mm512_or_si512(_mm512_loadu_si512(in + i), vor);
        __m512i xi, fx, yi, fy, bi, fb;
        splitLevels16(_mm512_and_si512(p, byteMask), xi, fx);
        splitLevels16(_mm512_and_si512(_mm512_srli_epi32(p, 8), byteMask), yi, fy);
        splitLevels16(_mm512_and_si512(_mm512_srli_epi32(p, 16), byteMask), bi, fb);
        const __m512i wx16 = _mm512_or_si512(_mm512_sub_epi32(full, fx), _mm512_slli_epi32(fx, 8));
        const __m512i wx = _mm512_or_si512(wx16, _mm512_slli_epi32(wx16, 16));
        const __m512i wy = _mm512_or_si512(_mm512_sub_epi32(full, fy), _mm512_slli_epi32(fy, 16));
        const __m512 wb0 = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_sub_epi32(full, fb)), toLevel);
        const __m512 wb1 = _mm512_mul_ps(_mm512_cvtepi32_ps(fb), toLevel);
        const __m512i inTile = _mm512_add_epi32(_mm512_slli_epi32(yi, 9), xi);
        _mm512_store_si512(first, _mm512_slli_epi32(_mm512_add_epi32(tileEntry16(bi), inTile), 4));
        _mm512_store_si512(second,
                           _mm512_slli_epi32(_mm512_add_epi32(tileEntry16(_mm512_add_epi32(bi, one)), inTile), 4));
        __m512i levels[4];
        for (int k = 0; k < 4; ++k) {
            const __m512i t1 = loadFour(table, first + 4 * k);
            const __m512i t2 = loadFour(table, second + 4 * k);
            const __m512i wxk = _mm512_permutexvar_epi32(pick[k], wx);
            const __m512i wyk = _mm512_permutexvar_epi32(pick[k], wy);
            const __m512i s1 = _mm512_madd_epi16(_mm512_maddubs_epi16(wxk, t1), wyk);
            const __m512i s2 = _mm512_madd_epi16(_mm512_maddubs_epi16(wxk, t2), wyk);
            const __m512 v = _mm512_add_ps(
                _mm512_add_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(s1), _mm512_permutexvar_ps(pick[k], wb0)),
                              _mm512_mul_ps(_mm512_cvtepi32_ps(s2), _mm512_permutexvar_ps(pick[k], wb1))),
                offset);
            levels[k] = _mm512_cvtps_epi32(v);
        }
        const __m512i packed = _mm512_packus_epi16(_mm512_packs_epi32(levels[0], levels[1]),
                                                   _mm512_packs_epi32(levels[2], levels[3]));
        const __m512i o = _mm512_or_si512(_mm512_and_si512(_mm512_permutexvar_epi32(order, packed), colour),
                                          _mm512_and_si512(p, alpha));
        _mm512_storeu_si512(out + i, o);
    }
    lookupEightAvx2(in + i, inOr, table, out + i, count - i);
}
#pragma GCC diagnostic pop
#endif

// The neighbourhood table the two widest forms read.
//
// Entry (x, y): the texels (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1), edges
// clamped, channel by channel, each byte offset by -128.
void neighbourhoodEntry(const std::uint32_t* row0, const std::uint32_t* row1, int x, std::uint8_t* e)
{
    const int x1 = std::min(x + 1, 511);
    const std::uint32_t t[4] = {row0[x], row0[x1], row1[x], row1[x1]};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            e[4 * c + k] = std::uint8_t(channel(t[k], c) ^ 0x80u);
}

void buildNeighbourhoodsScalar(const std::uint32_t* texels, int stride, std::uint8_t* out, int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* row0 = texels + std::ptrdiff_t(y) * stride;
        const std::uint32_t* row1 = texels + std::ptrdiff_t(std::min(y + 1, 511)) * stride;
        for (int x = 0; x < 512; ++x)
            neighbourhoodEntry(row0, row1, x, out + (std::size_t(y) * 512 + std::size_t(x)) * 16);
    }
}

#if SUNVALE_GPU_X86
__attribute__((target("avx2"))) void buildNeighbourhoodsShuffled(const std::uint32_t* texels, int stride,
                                                                  std::uint8_t* out, int y0, int y1)
{
    const __m128i order = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m128i flip = _mm_set1_epi8(char(0x80));
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* row0 = texels + std::ptrdiff_t(y) * stride;
        const std::uint32_t* row1 = texels + std::ptrdiff_t(std::min(y + 1, 511)) * stride;
        std::uint8_t* e = out + std::size_t(y) * 512 * 16;
        for (int x = 0; x < 511; ++x) {
            const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + x)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + x)));
            _mm_store_si128(reinterpret_cast<__m128i*>(e + std::size_t(x) * 16),
                            _mm_xor_si128(_mm_shuffle_epi8(v, order), flip));
        }
        neighbourhoodEntry(row0, row1, 511, e + 511 * 16);
    }
}
#endif

// Entry rows [y0, y1).
void buildNeighbourhoods(const std::uint32_t* texels, int stride, std::uint8_t* out, int y0, int y1)
{
#if SUNVALE_GPU_X86
    if (internal::cpuHasAvx2())
        return buildNeighbourhoodsShuffled(texels, stride, out, y0, y1);
#endif
    buildNeighbourhoodsScalar(texels, stride, out, y0, y1);
}

// The forms as the table holds them: the two widest read the prepared
// neighbourhoods, the others the texels.
#if SUNVALE_GPU_X86
void lookupWithAvx512(const std::uint32_t* in, std::uint32_t inOr, const LookupTable& table, std::uint32_t* out,
                      int count)
{
    lookupSixteenAvx512(in, inOr, table.neighbourhoods(), out, count);
}

void lookupWithAvx2(const std::uint32_t* in, std::uint32_t inOr, const LookupTable& table, std::uint32_t* out,
                    int count)
{
    lookupEightAvx2(in, inOr, table.neighbourhoods(), out, count);
}

void lookupWithSse2(const std::uint32_t* in, std::uint32_t inOr, const LookupTable& table, std::uint32_t* out,
                    int count)
{
    lookupSse2(in, inOr, table.texels(), table.stride(), out, count);
}
#endif

void lookupWithScalar(const std::uint32_t* in, std::uint32_t inOr, const LookupTable& table, std::uint32_t* out,
                      int count)
{
    lookupFixedScalar(in, inOr, table.texels(), table.stride(), out, count);
}

} // namespace

struct LookupTable::Prepared {
    struct alignas(16) Entry {
        std::uint8_t bytes[16];
    };
    // Left uninitialised: every entry is written by the build, and zeroing 4 MB first
    // cost as much as the build itself.
    std::unique_ptr<Entry[]> entries = std::make_unique_for_overwrite<Entry[]>(512 * 512);
};

LookupTable::LookupTable(const std::uint32_t* texels, int stride) : m_texels(texels), m_stride(stride) {}

LookupTable::~LookupTable() = default;

void LookupTable::prepare(const ParallelFor& run) const
{
    std::call_once(m_once, [&] {
        auto prepared = std::make_unique<Prepared>();
        std::uint8_t* out = prepared->entries[0].bytes;
        constexpr int kParts = 16, kRows = 512 / kParts;
        run(kParts, [&](int part) {
            buildNeighbourhoods(m_texels, m_stride, out, part * kRows, (part + 1) * kRows);
        });
        m_prepared = std::move(prepared);
    });
}

const std::uint8_t* LookupTable::neighbourhoods() const
{
    prepare([](int parts, const std::function<void(int)>& part) {
        for (int i = 0; i < parts; ++i)
            part(i);
    });
    return m_prepared->entries[0].bytes;
}

namespace internal {

LookupFn lookupForm(Isa isa)
{
    switch (isa) {
#if SUNVALE_GPU_X86
    case Isa::Avx512:
        return lookupWithAvx512;
    case Isa::Avx2:
        return lookupWithAvx2;
    case Isa::Sse2:
        return lookupWithSse2;
#endif
    default:
        return lookupWithScalar;
    }
}

} // namespace internal

void lookup(const std::uint32_t* in, std::uint32_t inOr, const LookupTable& table, std::uint32_t* out, int count)
{
    internal::activeForms().lookup(in, inOr, table, out, count);
}

void lookup(const std::uint32_t* in, std::uint32_t inOr, const std::uint32_t* table, int tableStride,
            std::uint32_t tableOr, std::uint32_t* out, int count)
{
    (void)tableOr; // the table's alpha is never read: the output keeps the input's
    const LookupTable prepared(table, tableStride);
    lookup(in, inOr, prepared, out, count);
}

// The reference, in double on normalised coordinates, for a table of any size.
void lookupReference(const std::uint32_t* in, std::uint32_t inOr, const std::uint32_t* table, int tableWidth,
                     int tableHeight, int tableStride, std::uint32_t tableOr, std::uint32_t* out, int count)
{
    // Bilinear sample of the table at normalised (u, v), edges clamped, per channel.
    auto sample = [&](double u, double v, double* rgb) {
        const double px = std::clamp(u * tableWidth - 0.5, 0.0, double(tableWidth - 1));
        const double py = std::clamp(v * tableHeight - 0.5, 0.0, double(tableHeight - 1));
        const int x0 = int(std::floor(px)), y0 = int(std::floor(py));
        const int x1 = std::min(x0 + 1, tableWidth - 1), y1 = std::min(y0 + 1, tableHeight - 1);
        const double fx = px - x0, fy = py - y0;
        const std::uint32_t* r0 = table + std::ptrdiff_t(y0) * tableStride;
        const std::uint32_t* r1 = table + std::ptrdiff_t(y1) * tableStride;
        for (int c = 0; c < 3; ++c) {
            const double t00 = channel(r0[x0] | tableOr, c) / 255.0, t01 = channel(r0[x1] | tableOr, c) / 255.0;
            const double t10 = channel(r1[x0] | tableOr, c) / 255.0, t11 = channel(r1[x1] | tableOr, c) / 255.0;
            rgb[c] = (t00 * (1 - fx) + t01 * fx) * (1 - fy) + (t10 * (1 - fx) + t11 * fx) * fy;
        }
    };
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = in[i] | inOr;
        const double r = channel(p, 0) / 255.0, g = channel(p, 1) / 255.0, b = channel(p, 2) / 255.0;
        const double beta = b * 63.0;
        const double l1 = std::floor(beta), l2 = std::ceil(beta);
        const double row1 = std::floor(l1 / 8.0), col1 = l1 - 8.0 * row1;
        const double row2 = std::floor(l2 / 8.0), col2 = l2 - 8.0 * row2;
        const double x1 = col1 * 0.125 + 0.5 / 512.0 + (0.125 - 1.0 / 512.0) * r;
        const double y1 = row1 * 0.125 + 0.5 / 512.0 + (0.125 - 1.0 / 512.0) * g;
        const double x2 = col2 * 0.125 + 0.5 / 512.0 + (0.125 - 1.0 / 512.0) * r;
        const double y2 = row2 * 0.125 + 0.5 / 512.0 + (0.125 - 1.0 / 512.0) * g;
        double s1[3], s2[3];
        sample(x1, y1, s1);
        sample(x2, y2, s2);
        const double f = beta - std::floor(beta);
        std::uint32_t o = p & 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            o |= quantise(s1[c] + (s2[c] - s1[c]) * f) << (8 * c);
        out[i] = o;
    }
}

} // namespace gpu::kernels
