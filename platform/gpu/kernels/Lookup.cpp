// Colour lookup through a table image of 8 x 8 tiles of 64 x 64 texels. The blue
// level picks two neighbouring tiles (63 b, rounded down and up), red and green the
// position inside each; the two bilinear samples are mixed by blue's fraction.
// lookupReference does this in double precision on normalised coordinates, for a
// table of any size; the fast forms, for the 512 x 512 tables in use, compute the
// same weights as exact integers (below), round the exact result, and so give the
// same output in every form, within one level of the reference.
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
// interpolation is a multiply-add of interleaved bytes, green runs in floats, where
// every intermediate is an exact integer, and blue in double.
void lookupSse2(const std::uint32_t* in, std::uint32_t inOr, const std::uint32_t* table, int stride,
                std::uint32_t* out, int count)
{
    const LevelSplit& ls = levelSplit();
    const __m128i zero = _mm_setzero_si128();
    constexpr double toLevel = 1.0 / (255.0 * 255.0 * 255.0);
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
        // Blue in double: s1 (255 - fb) + s2 fb is exact there, and the scaling's
        // error is far below the distance of any v / 255^3 from a half level.
        const __m128d wb0 = _mm_set1_pd(double(255 - fb) * toLevel), wb1 = _mm_set1_pd(double(fb) * toLevel);
        auto mix = [&](__m128 a, __m128 b) {
            return _mm_cvtpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(a), wb0), _mm_mul_pd(_mm_cvtps_pd(b), wb1)));
        };
        const __m128i q = _mm_unpacklo_epi64(mix(s1, s2), mix(_mm_movehl_ps(s1, s1), _mm_movehl_ps(s2, s2)));
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(q, q), zero);
        out[i] = (std::uint32_t(_mm_cvtsi128_si32(packed)) & 0x00FFFFFFu) | (p & 0xFF000000u);
    }
}

#endif

#if SUNVALE_GPU_X86
// The vector forms below read the neighbourhood table (built further down): entry
// (x, y) holds the texels (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1) channel by
// channel, each byte offset by -128 so that the unsigned-by-signed byte multiply-add
// applies the x weights (up to 255) without overflow: w0 (t0 - 128) + w1 (t1 - 128)
// = w0 t0 + w1 t1 - 128 * 255. The offset carries through the y and blue steps as
// -128 * 255^3, which the rounding adds back.
//
// Every step is exact integer arithmetic, so the vector forms give the scalar form's
// output bit for bit: x by bytes into 16 bits, y by 16-bit pairs into 32 bits, blue
// by 32-bit multiplies; the sum fits 32 bits with the offset (|v| <= 128 * 255^3 <
// 2^31). The last step rounds v / 255^3 to the nearest level; there are no halves
// (255^3 is odd), so that is floor((v + 128 * 255^3 + (255^3 - 1) / 2) / 255^3), and
// for every such dividend X (below 2^32) the quotient is X M >> 52 with
// M = ceil(2^52 / 255^3): that is exact while (M 255^3 - 2^52) X < 2^52, and
// M 255^3 - 2^52 = 950879 keeps it so up to X = 255^4 + 255^3 / 2.
constexpr std::uint32_t kRoundingBias = 128u * 16581375u + 8290687u;
constexpr std::uint32_t kLevelMultiplier = 271605921u; // ceil(2^52 / 255^3)
constexpr int kLevelShift = 52;

// Entries are 16 bytes: byte offsets into the table.
constexpr int kEntryBytes = 16;

// The 32-bit quotients of eight dividends, one per lane (see above).
__attribute__((target("avx2"))) inline __m256i roundLevels(__m256i v)
{
    const __m256i multiplier = _mm256_set1_epi32(int(kLevelMultiplier));
    const __m256i x = _mm256_add_epi32(v, _mm256_set1_epi32(int(kRoundingBias)));
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, multiplier), kLevelShift);
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), multiplier), kLevelShift - 32);
    return _mm256_blend_epi32(even, odd, 0xAA);
}

__attribute__((target("avx2"))) inline __m256i loadTwo(const std::uint8_t* a, const std::uint8_t* b)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(a))),
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(b)), 1);
}

// Pixels k and k + 4 of a group of eight, one in each 128-bit lane: their two
// entries, the x, y and blue steps, and the levels (R, G, B and an unused fourth).
template <int K>
__attribute__((target("avx2"))) inline __m256i levelsOfPair(const std::uint8_t* table, const std::uint32_t* first,
                                                            const std::uint32_t* second, __m256i wx, __m256i wy,
                                                            __m256i wb0, __m256i wb1)
{
    constexpr int spread = K * 0x55; // lane element K to all four
    const __m256i t1 = loadTwo(table + first[K], table + first[K + 4]);
    const __m256i t2 = loadTwo(table + second[K], table + second[K + 4]);
    const __m256i wxk = _mm256_shuffle_epi32(wx, spread), wyk = _mm256_shuffle_epi32(wy, spread);
    const __m256i s1 = _mm256_madd_epi16(_mm256_maddubs_epi16(wxk, t1), wyk);
    const __m256i s2 = _mm256_madd_epi16(_mm256_maddubs_epi16(wxk, t2), wyk);
    const __m256i v = _mm256_add_epi32(_mm256_mullo_epi32(s1, _mm256_shuffle_epi32(wb0, spread)),
                                       _mm256_mullo_epi32(s2, _mm256_shuffle_epi32(wb1, spread)));
    return roundLevels(v);
}

// Level n, in 16-bit lanes: texel pair floor(63 n / 255) and the upper texel's weight
// (63 n mod 255), the top level kept on the last pair with full weight (as
// levelSplit). x / 255 for x <= 63 * 255 is (x * 32897) >> 23 exactly.
__attribute__((target("avx2"))) inline void splitLevels(__m256i n, __m256i& index, __m256i& weight)
{
    const __m256i x = _mm256_mullo_epi16(n, _mm256_set1_epi16(63));
    index = _mm256_min_epu16(_mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(short(32897))), 7),
                             _mm256_set1_epi16(62));
    weight = _mm256_sub_epi16(x, _mm256_mullo_epi16(index, _mm256_set1_epi16(255)));
}

// Eight pixels at a time, in two steps. The first splits the levels of all three
// channels into texel and weight in 16-bit lanes at once (red and blue in one vector,
// green in another) and forms the weights and the entries' byte offsets in vectors;
// the second loads the entries and interpolates, each pair of pixels k, k + 4 taking
// its weights by an in-lane shuffle, so that the levels come out of the packing in
// pixel order. The loop runs the first step one group ahead of the second: the
// entries' addresses are then ready when their loads issue, rather than at the end of
// a long chain of dependent steps.
struct alignas(32) GroupAvx2 {
    __m256i p, wx, wy, wb0, wb1;
    std::uint32_t first[8], second[8];
};

__attribute__((target("avx2"), always_inline)) inline void prepareGroupAvx2(const std::uint32_t* in, __m256i vor,
                                                                           GroupAvx2& g)
{
    const __m256i lowBytes = _mm256_set1_epi32(0x00FF00FF);
    const __m256i full16 = _mm256_set1_epi16(255), one16 = _mm256_set1_epi16(1);
    // (255 - f, f) as bytes, from the 16-bit 255 (f + 1) in the low word, twice.
    const __m256i twiceLowWord
        = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12,
                           13, 12, 13);
    const __m256i p = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), vor);
    __m256i rbIndex, rbWeight, gIndex, gWeight;
    splitLevels(_mm256_and_si256(p, lowBytes), rbIndex, rbWeight);                      // red low, blue high
    splitLevels(_mm256_and_si256(_mm256_srli_epi32(p, 8), lowBytes), gIndex, gWeight); // green low
    g.p = p;
    // Bytes (255 - fx, fx) twice for the byte multiply-add, 16-bit (255 - fy, fy) for
    // the row step, 32-bit 255 - fb and fb for the blue step.
    g.wx = _mm256_shuffle_epi8(_mm256_mullo_epi16(_mm256_add_epi16(rbWeight, one16), full16), twiceLowWord);
    g.wy = _mm256_blend_epi16(_mm256_sub_epi16(full16, gWeight), _mm256_slli_epi32(gWeight, 16), 0xAA);
    g.wb1 = _mm256_srli_epi32(rbWeight, 16);
    g.wb0 = _mm256_sub_epi32(_mm256_set1_epi32(255), g.wb1);
    // Entry (x, y) of tile b: tile row b / 8 at 512 * 64 entries, tile column b % 8 at
    // 64, row y at 512, column x, that is 64 b + 512 y + x + (512 * 64 - 512) (b / 8)
    // entries; rbIndex holds x | b << 16, gIndex y in its low half.
    const __m256i tileRow = _mm256_and_si256(rbIndex, _mm256_set1_epi32(int(0xFFF80000u))); // (b / 8) << 19
    const __m256i offset = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(rbIndex, _mm256_set1_epi32(kEntryBytes | (64 * kEntryBytes) << 16)),
                         _mm256_madd_epi16(gIndex, _mm256_set1_epi32(512 * kEntryBytes))),
        _mm256_sub_epi32(tileRow, _mm256_srli_epi32(tileRow, 6)));
    // From tile b to b + 1: the next tile of the row, or the first of the next row.
    const __m256i lastColumn = _mm256_set1_epi32(7 << 16);
    const __m256i step = _mm256_blendv_epi8(_mm256_set1_epi32(64 * kEntryBytes),
                                            _mm256_set1_epi32((512 * 64 - 7 * 64) * kEntryBytes),
                                            _mm256_cmpeq_epi32(_mm256_and_si256(rbIndex, lastColumn), lastColumn));
    _mm256_store_si256(reinterpret_cast<__m256i*>(g.first), offset);
    _mm256_store_si256(reinterpret_cast<__m256i*>(g.second), _mm256_add_epi32(offset, step));
}

__attribute__((target("avx2"), always_inline)) inline void finishGroupAvx2(GroupAvx2& g, const std::uint8_t* table,
                                                                          std::uint32_t* out)
{
    // The offsets are read back one by one as plain loads, cheaper than extracting
    // them from the vectors (which the compiler would otherwise do).
    asm("" : "+m"(g.first), "+m"(g.second));
    const __m256i l0 = levelsOfPair<0>(table, g.first, g.second, g.wx, g.wy, g.wb0, g.wb1);
    const __m256i l1 = levelsOfPair<1>(table, g.first, g.second, g.wx, g.wy, g.wb0, g.wb1);
    const __m256i l2 = levelsOfPair<2>(table, g.first, g.second, g.wx, g.wy, g.wb0, g.wb1);
    const __m256i l3 = levelsOfPair<3>(table, g.first, g.second, g.wx, g.wy, g.wb0, g.wb1);
    // Lanes: pixels 0 1 | 4 5 and 2 3 | 6 7 as 16 bits, then 0 1 2 3 | 4 5 6 7.
    const __m256i levels = _mm256_packus_epi16(_mm256_packs_epi32(l0, l1), _mm256_packs_epi32(l2, l3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_blendv_epi8(levels, g.p, _mm256_set1_epi32(int(0xFF000000u))));
}

__attribute__((target("avx2"))) void lookupEightAvx2(const std::uint32_t* in, std::uint32_t inOr,
                                                      const std::uint8_t* table, std::uint32_t* out, int count)
{
    const __m256i vor = _mm256_set1_epi32(int(inOr));
    GroupAvx2 groups[2];
    const int whole = count / 8;
    if (whole > 0)
        prepareGroupAvx2(in, vor, groups[0]);
    for (int k = 0; k < whole; ++k) {
        if (k + 1 < whole)
            prepareGroupAvx2(in + 8 * (k + 1), vor, groups[(k + 1) & 1]);
        finishGroupAvx2(groups[k & 1], table, out + 8 * k);
    }
    if (const int rest = count - 8 * whole; rest > 0) {
        // The last few pixels run through the same code from a padded copy.
        alignas(32) std::uint32_t tailIn[8] = {}, tailOut[8];
        std::memcpy(tailIn, in + 8 * whole, std::size_t(rest) * 4);
        prepareGroupAvx2(tailIn, vor, groups[0]);
        finishGroupAvx2(groups[0], table, tailOut);
        std::memcpy(out + 8 * whole, tailOut, std::size_t(rest) * 4);
    }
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

// roundLevels for sixteen lanes.
__attribute__((target("avx512f,avx512bw"))) inline __m512i roundLevels16(__m512i v)
{
    const __m512i multiplier = _mm512_set1_epi32(int(kLevelMultiplier));
    const __m512i x = _mm512_add_epi32(v, _mm512_set1_epi32(int(kRoundingBias)));
    const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(x, multiplier), kLevelShift);
    const __m512i odd = _mm512_srli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(x, 32), multiplier), kLevelShift - 32);
    return _mm512_mask_blend_epi32(__mmask16(0xAAAA), even, odd);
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
        const __m512i wb0 = _mm512_sub_epi32(full, fb), wb1 = fb;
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
            const __m512i v = _mm512_add_epi32(_mm512_mullo_epi32(s1, _mm512_permutexvar_epi32(pick[k], wb0)),
                                               _mm512_mullo_epi32(s2, _mm512_permutexvar_epi32(pick[k], wb1)));
            levels[k] = roundLevels16(v);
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
