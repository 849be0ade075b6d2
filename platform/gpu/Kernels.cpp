/*
 * Runs per-pixel image operations over rows of packed 32-bit pixels: a screen blend,
 * premultiplying with a red and blue swap for display, a hue rotation, a colour lookup through a
 * tiled 512 x 512 table, and bilinear resampling. The public functions at the end read the active
 * instruction set and hand the row to a matching form. A wide form handles whole vectors and
 * passes the leftover pixels down to a narrower one, so the narrow forms must follow the same
 * layout and weights. The reference functions compute the same operations in plain floating point.
 * Lookup tables are built on first use and then shared, while column tables and scratch rows
 * belong to each thread.
 */
#include "platform/gpu/Kernels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
// Set on x86 alone. A name that is not defined counts as 0 in #if, so elsewhere the vector code
// drops out and the scalar branches remain.
#define SUNVALE_GPU_X86 1
#include <immintrin.h>
#endif

// The vector forms are written with intrinsics: SSE2 is part of every x86-64 CPU, the
// AVX2 functions carry a target attribute and are only called after a CPU check, so
// the binary runs anywhere while using wide vectors where they exist.

namespace gpu::kernels {

namespace {

// Held in double and narrowed where it is used, so the rounding to float happens once, in
// hueMatrix.
constexpr double kPi = 3.14159265358979323846;

// Channel 0 is the lowest byte. The kernels treat 0, 1, 2 as red, green, blue and 3 as alpha. c
// must stay within 0..3, because a shift by 32 or more is undefined on a 32-bit value.
inline std::uint32_t channel(std::uint32_t p, int c) { return (p >> (8 * c)) & 0xFFu; }

// Round to the nearest 8-bit level after clamping to 0..1.
inline std::uint32_t quantise(float v)
{
    // The clamp has to come before the conversion: turning a negative float into an unsigned
    // integer is undefined, and a value above 1 would spill into the next channel when the caller
    // shifts it into place.
    v = std::clamp(v, 0.0f, 1.0f);
    // For v = 0.5 this gives 127.5 + 0.5 = 128, so halves go up.
    return std::uint32_t(std::floor(v * 255.0f + 0.5f));
}

// The same rounding in double, picked by the argument type. The lookup, display and sampling
// references compute in double and land here, while the blend and hue code uses the float form.
inline std::uint32_t quantise(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    return std::uint32_t(std::floor(v * 255.0 + 0.5));
}

// ---------------------------------------------------------------------------
// Instruction set choice

bool cpuHasAvx2()
{
#if SUNVALE_GPU_X86
    // A function-local static is initialised once, even with several threads arriving together, so
    // the processor is queried on the first call and the answer is reused afterwards.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// AVX-512 with byte and word instructions (the multiply-adds on bytes); the run-time
// check also asks whether the system saves the wide registers.
bool cpuHasAvx512()
{
#if SUNVALE_GPU_X86
    static const bool has = [] {
        __builtin_cpu_init();
        // AVX2 is required as well because the sixteen-pixel lookup finishes its rows in the
        // eight-pixel AVX2 form, and the other kernels run their AVX2 code at the AVX-512 level.
        return cpuHasAvx2() && __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// Tests the widest set first and falls back step by step. On x86 the floor is SSE2, so the scalar
// level is reached there only through forceIsa.
Isa bestIsa()
{
#if SUNVALE_GPU_X86
    if (cpuHasAvx512())
        return Isa::Avx512;
    return cpuHasAvx2() ? Isa::Avx2 : Isa::Sse2;
#else
    return Isa::Scalar;
#endif
}

// Holds the forced level as an integer, or -1 when nothing is forced and activeIsa should ask
// bestIsa. Every thread shares it.
std::atomic<int> g_isa{-1};

// ---------------------------------------------------------------------------
// Screen blend

// Exact in integers: 1 - (1 - a)(1 - b) at 8 bits is 255 - round((255 - a)(255 - b) / 255),
// and the division rounds exactly with the shift form below (no ties occur).
inline std::uint32_t screenByte(std::uint32_t a, std::uint32_t b)
{
    // For a = b = 128: 127 * 127 + 128 = 16257, adding 16257 >> 8 = 63 gives 16320, and 16320 >> 8
    // = 63, so the result is 192. The largest sum is 65153 + 254 = 65407, which still fits 16
    // bits; the vector forms depend on that.
    std::uint32_t p = (255 - a) * (255 - b) + 128;
    p = (p + (p >> 8)) >> 8;
    return 255 - p;
}

// Blends all four channels, alpha included. The Or masks are applied to each pixel before the
// blend, so a mask of 0xFF000000 makes that input count as opaque, and one opaque input is enough
// to make the output opaque.
void screenBlendScalar(const std::uint32_t* a, std::uint32_t aOr, const std::uint32_t* b, std::uint32_t bOr,
                       std::uint32_t* out, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t pa = a[i] | aOr, pb = b[i] | bOr;
        std::uint32_t o = 0;
        for (int c = 0; c < 4; ++c)
            o |= screenByte(channel(pa, c), channel(pb, c)) << (8 * c);
        out[i] = o;
    }
}

#if SUNVALE_GPU_X86
void screenBlendSse2(const std::uint32_t* a, std::uint32_t aOr, const std::uint32_t* b, std::uint32_t bOr,
                     std::uint32_t* out, int count)
{
    // The masks are repeated over the whole vector so that they can be ORed in right after each
    // load, as the scalar form does per pixel.
    const __m128i ao = _mm_set1_epi32(int(aOr)), bo = _mm_set1_epi32(int(bOr));
    const __m128i ones = _mm_set1_epi8(-1), zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // XOR with all ones turns each byte x into 255 - x, so the rest of the loop works directly
        // on the inverted factors of the screen formula.
        const __m128i na = _mm_xor_si128(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), ao), ones);
        const __m128i nb = _mm_xor_si128(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), bo), ones);
        // Bytes are widened to 16 bits against zero. A product is at most 255 * 255 = 65025, so
        // the low half kept by mullo is the whole product when read as unsigned.
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(na, zero), _mm_unpacklo_epi8(nb, zero));
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(na, zero), _mm_unpackhi_epi8(nb, zero));
        lo = _mm_add_epi16(lo, half);
        hi = _mm_add_epi16(hi, half);
        // The shifts must be logical: sums run up to 65407, and an arithmetic shift would treat
        // those above 32767 as negative.
        lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        // After the shift each word is at most 255, so the saturating pack changes nothing. The
        // last XOR is the outer 255 - p of the formula.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(_mm_packus_epi16(lo, hi), ones));
    }
    // Up to three pixels remain. The scalar form does the same integer arithmetic, so the bytes do
    // not depend on where in a row a pixel falls.
    screenBlendScalar(a + i, aOr, b + i, bOr, out + i, count - i);
}

__attribute__((target("avx2"))) void screenBlendAvx2(const std::uint32_t* a, std::uint32_t aOr,
                                                      const std::uint32_t* b, std::uint32_t bOr,
                                                      std::uint32_t* out, int count)
{
    const __m256i ao = _mm256_set1_epi32(int(aOr)), bo = _mm256_set1_epi32(int(bOr));
    // The rounding constant and the 16-bit bounds are those of the SSE2 form; only the vector
    // width differs.
    const __m256i ones = _mm256_set1_epi8(-1), zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i na = _mm256_xor_si256(
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)), ao), ones);
        const __m256i nb = _mm256_xor_si256(
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)), bo), ones);
        __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(na, zero), _mm256_unpacklo_epi8(nb, zero));
        __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(na, zero), _mm256_unpackhi_epi8(nb, zero));
        lo = _mm256_add_epi16(lo, half);
        hi = _mm256_add_epi16(hi, half);
        lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
        hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
        // Unpack and pack both work within 128-bit lanes, so the pixel order is kept.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_xor_si256(_mm256_packus_epi16(lo, hi), ones));
    }
    // Up to seven pixels are left. SSE2 takes four of them if it can and passes the last few on to
    // the scalar loop.
    screenBlendSse2(a + i, aOr, b + i, bOr, out + i, count - i);
}
#endif

// ---------------------------------------------------------------------------
// Display format

// c * a / 255 rounded to nearest, exactly (the same shift form as the blend).
inline std::uint32_t premultiplyByte(std::uint32_t c, std::uint32_t a)
{
    // For c = 200 and a = 128: 25600 + 128 = 25728, plus 25728 >> 8 = 100 gives 25828, and 25828
    // >> 8 = 100, the nearest level to 100.39. The sum stays below 65536 here too, so the vector
    // versions can work in 16-bit words.
    std::uint32_t p = c * a + 128;
    return (p + (p >> 8)) >> 8;
}

// Multiplies colour by alpha, swaps red and blue, and reports whether every pixel was opaque. The
// mask is applied first, so an inOr covering the alpha byte makes the row opaque whatever it
// stored.
bool toDisplayScalar(const std::uint32_t* in, std::uint32_t inOr, std::uint32_t* out, int count)
{
    // Starting from 255 and ANDing keeps 255 only while each alpha has all its bits set. An empty
    // row therefore reports true, which lets a vector caller combine an empty tail with its own
    // result.
    std::uint32_t alphas = 0xFFu;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = in[i] | inOr;
        const std::uint32_t a = p >> 24;
        alphas &= a;
        // Multiplying by 255 and dividing by 255 leaves a level unchanged, so an opaque pixel
        // needs only the swap: green and alpha stay under 0xFF00FF00 while the other two bytes
        // change places.
        if (a == 0xFFu) {
            out[i] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
            continue;
        }
        // Channel 0 is written at bit 16 and channel 2 at bit 0, which makes the swap part of the
        // reassembly. Alpha is stored as it came.
        out[i] = (a << 24) | (premultiplyByte(channel(p, 0), a) << 16) | (premultiplyByte(channel(p, 1), a) << 8)
                 | premultiplyByte(channel(p, 2), a);
    }
    return alphas == 0xFFu;
}

#if SUNVALE_GPU_X86
// R and B trade places; G and A stay.
inline __m128i swapRedBlueSse2(__m128i v)
{
    // The 32-bit shifts would drag neighbouring bytes along, so red is isolated before it moves up
    // and blue after it moves down.
    const __m128i ga = _mm_set1_epi32(int(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
    return _mm_or_si128(_mm_and_si128(v, ga),
                        _mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, low), 16), _mm_and_si128(_mm_srli_epi32(v, 16), low)));
}

bool toDisplaySse2(const std::uint32_t* in, std::uint32_t inOr, std::uint32_t* out, int count)
{
    const __m128i vo = _mm_set1_epi32(int(inOr)), zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    // Collects the AND of all pixels seen by the vector loop. Only its alpha bytes matter: they
    // start at 255 and lose a bit as soon as one pixel lacks it.
    __m128i alphas = alphaMask;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), vo);
        alphas = _mm_and_si128(alphas, v);
        __m128i r = v;
        // The comparison sets all four bytes of a pixel whose alpha is 255, so a mask of 0xFFFF
        // means the whole group is opaque and the multiply can be skipped. One translucent pixel
        // sends all four through it, which leaves the opaque ones unchanged.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, alphaMask), alphaMask)) != 0xFFFF) {
            __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
            // Each half holds two pixels as 16-bit channels with alpha in words 3 and 7. The
            // selector 0xFF copies word 3 of each four-word half over that half, giving every
            // channel its own pixel's alpha as multiplier.
            const __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF);
            const __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF);
            lo = _mm_add_epi16(_mm_mullo_epi16(lo, alo), half);
            hi = _mm_add_epi16(_mm_mullo_epi16(hi, ahi), half);
            lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
            // Alpha itself is kept, not multiplied by itself.
            r = _mm_or_si128(_mm_andnot_si128(alphaMask, _mm_packus_epi16(lo, hi)), _mm_and_si128(v, alphaMask));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), swapRedBlueSse2(r));
    }
    // The tail is converted in a statement of its own, so the leftover pixels are written even
    // when the vector part has already found a translucent one.
    const bool tail = toDisplayScalar(in + i, inOr, out + i, count - i);
    return tail && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaMask)) == 0xFFFF;
}

__attribute__((target("avx2"))) bool toDisplayAvx2(const std::uint32_t* in, std::uint32_t inOr,
                                                   std::uint32_t* out, int count)
{
    const __m256i vo = _mm256_set1_epi32(int(inOr)), zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128);
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    // Picks bytes 2, 1, 0, 3 of each pixel, which trades red and blue in one step. The byte
    // shuffle cannot cross a 128-bit lane, so the index pattern is written twice.
    const __m256i swap = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4,
                                          7, 10, 9, 8, 11, 14, 13, 12, 15);
    // Bytes 6 and 7 are the alpha word of a lane's first pixel, 14 and 15 that of its second. One
    // shuffle thus replaces the two word shuffles of the SSE2 form.
    const __m256i alphaLanes = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7,
                                                6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    __m256i alphas = alphaMask;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), vo);
        alphas = _mm256_and_si256(alphas, v);
        __m256i r = v;
        // The byte mask now has 32 bits, so all pixels opaque reads as -1 in a signed int.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(v, alphaMask), alphaMask)) != -1) {
            __m256i lo = _mm256_unpacklo_epi8(v, zero), hi = _mm256_unpackhi_epi8(v, zero);
            lo = _mm256_add_epi16(_mm256_mullo_epi16(lo, _mm256_shuffle_epi8(lo, alphaLanes)), half);
            hi = _mm256_add_epi16(_mm256_mullo_epi16(hi, _mm256_shuffle_epi8(hi, alphaLanes)), half);
            lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
            hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
            r = _mm256_or_si256(_mm256_andnot_si256(alphaMask, _mm256_packus_epi16(lo, hi)),
                                _mm256_and_si256(v, alphaMask));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_shuffle_epi8(r, swap));
    }
    // The SSE2 call converts up to seven pixels and reports on them alone; the vector part's own
    // alphas are joined in below.
    const bool tail = toDisplaySse2(in + i, inOr, out + i, count - i);
    return tail && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, alphaMask)) == -1;
}
#endif

// ---------------------------------------------------------------------------
// Hue rotation

struct HueMatrix {
    // These are the first row of a 3 x 3 matrix. The other two rows are the same numbers moved
    // round, (m2, m0, m1) for green and (m1, m2, m0) for blue, so three values describe it all.
    float m0, m1, m2;
};

// Builds a rotation about the grey axis. A hueAdjust of 1 gives angle 0 and the identity (1, 0,
// 0); 0 and 2 give minus and plus half a turn. At 2 the cosine is -1, so the row is about (-1/3,
// 2/3, 2/3).
HueMatrix hueMatrix(float hueAdjust)
{
    const float t = (hueAdjust - 1.0f) * float(kPi);
    const float c = std::cos(t), s = std::sin(t);
    // With k defined this way the three entries add up to c + 3k = 1, so a grey pixel keeps its
    // level at any angle.
    const float k = (1.0f - c) / 3.0f;
    // The sine part enters with opposite signs in m1 and m2, so it cancels in the row sum and only
    // sets the direction of the turn.
    const float q = s * std::sqrt(1.0f / 3.0f);
    return {c + k, k - q, k + q};
}

// The fast forms work on 0..255 values directly: the matrix is scaled by the opacity
// once, which moves a result by far less than a level except next to a rounding edge.
struct HueCoefficients {
    // The first matrix row times the opacity, applied straight to levels of 0..255.
    float k0, k1, k2;
    // The output alpha, already shifted to the top byte so that it can be ORed into a finished
    // pixel.
    std::uint32_t alpha;
};

// Done once per call rather than per pixel, since it needs a sine and a cosine. The opacity has
// two uses: it scales the colour, which makes the output premultiplied, and it becomes the
// output's alpha.
HueCoefficients hueCoefficients(float hueAdjust, float opacity)
{
    const HueMatrix m = hueMatrix(hueAdjust);
    return {m.m0 * opacity, m.m1 * opacity, m.m2 * opacity, quantise(opacity) << 24};
}

// Takes a level on the 0..255 scale, unlike quantise. A rotation can push a channel below 0 or
// above 255, so it is clamped before the conversion; adding 0.5 and truncating then rounds to
// nearest.
inline std::uint32_t hueLevel(float v)
{
    v = std::clamp(v, 0.0f, 255.0f);
    return std::uint32_t(v + 0.5f);
}

// The input's alpha byte is not read: each output pixel gets the alpha stored in k.
void hueRotationScalar(const std::uint32_t* in, std::uint32_t* out, int count, const HueCoefficients& k)
{
    for (int i = 0; i < count; ++i) {
        const float r = float(channel(in[i], 0)), g = float(channel(in[i], 1)), b = float(channel(in[i], 2));
        // Red, green and blue use the same three coefficients, each shifted one place from the row
        // before. A change to this order must be made in the SSE2 and AVX2 loops as well, since
        // they share rows with this one.
        const std::uint32_t R = hueLevel(r * k.k0 + g * k.k1 + b * k.k2);
        const std::uint32_t G = hueLevel(r * k.k2 + g * k.k0 + b * k.k1);
        const std::uint32_t B = hueLevel(r * k.k1 + g * k.k2 + b * k.k0);
        out[i] = R | (G << 8) | (B << 16) | k.alpha;
    }
}

#if SUNVALE_GPU_X86
void hueRotationSse2(const std::uint32_t* in, std::uint32_t* out, int count, const HueCoefficients& k)
{
    // The mask isolates one byte per 32-bit pixel after a shift, so each channel of four pixels
    // ends up in a vector of its own.
    const __m128i mask = _mm_set1_epi32(0xFF), alpha = _mm_set1_epi32(int(k.alpha));
    const __m128 k0 = _mm_set1_ps(k.k0), k1 = _mm_set1_ps(k.k1), k2 = _mm_set1_ps(k.k2);
    const __m128 lo = _mm_setzero_ps(), hi = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // The conversion is from signed integers, which is fine because the masked values are
        // 0..255.
        const __m128 r = _mm_cvtepi32_ps(_mm_and_si128(v, mask));
        const __m128 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 8), mask));
        const __m128 b = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 16), mask));
        __m128 R = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r, k0), _mm_mul_ps(g, k1)), _mm_mul_ps(b, k2));
        __m128 G = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r, k2), _mm_mul_ps(g, k0)), _mm_mul_ps(b, k1));
        __m128 B = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r, k1), _mm_mul_ps(g, k2)), _mm_mul_ps(b, k0));
        // Limits each channel to 0..255 before the half is added. Without the upper limit a large
        // value would run into the neighbouring channel once it is shifted and ORed in.
        R = _mm_add_ps(_mm_min_ps(_mm_max_ps(R, lo), hi), half);
        G = _mm_add_ps(_mm_min_ps(_mm_max_ps(G, lo), hi), half);
        B = _mm_add_ps(_mm_min_ps(_mm_max_ps(B, lo), hi), half);
        // The conversion with truncation matches the scalar cast, so the half added above makes
        // both round the same way.
        const __m128i o = _mm_or_si128(
            _mm_or_si128(_mm_cvttps_epi32(R), _mm_slli_epi32(_mm_cvttps_epi32(G), 8)),
            _mm_or_si128(_mm_slli_epi32(_mm_cvttps_epi32(B), 16), alpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), o);
    }
    // Passes on the same coefficients, so the last pixels get the same matrix and alpha as the
    // rest of the row.
    hueRotationScalar(in + i, out + i, count - i, k);
}

__attribute__((target("avx2"))) void hueRotationAvx2(const std::uint32_t* in, std::uint32_t* out, int count,
                                                      const HueCoefficients& k)
{
    const __m256i mask = _mm256_set1_epi32(0xFF), alpha = _mm256_set1_epi32(int(k.alpha));
    // The products are added in the order of the scalar form and stay separate from the additions,
    // which keeps the rounding steps alike across the widths.
    const __m256 k0 = _mm256_set1_ps(k.k0), k1 = _mm256_set1_ps(k.k1), k2 = _mm256_set1_ps(k.k2);
    const __m256 lo = _mm256_setzero_ps(), hi = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256 r = _mm256_cvtepi32_ps(_mm256_and_si256(v, mask));
        const __m256 g = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(v, 8), mask));
        const __m256 b = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(v, 16), mask));
        __m256 R = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(r, k0), _mm256_mul_ps(g, k1)), _mm256_mul_ps(b, k2));
        __m256 G = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(r, k2), _mm256_mul_ps(g, k0)), _mm256_mul_ps(b, k1));
        __m256 B = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(r, k1), _mm256_mul_ps(g, k2)), _mm256_mul_ps(b, k0));
        R = _mm256_add_ps(_mm256_min_ps(_mm256_max_ps(R, lo), hi), half);
        G = _mm256_add_ps(_mm256_min_ps(_mm256_max_ps(G, lo), hi), half);
        B = _mm256_add_ps(_mm256_min_ps(_mm256_max_ps(B, lo), hi), half);
        const __m256i o = _mm256_or_si256(
            _mm256_or_si256(_mm256_cvttps_epi32(R), _mm256_slli_epi32(_mm256_cvttps_epi32(G), 8)),
            _mm256_or_si256(_mm256_slli_epi32(_mm256_cvttps_epi32(B), 16), alpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), o);
    }
    // Up to seven pixels go down to the SSE2 form and from there to the scalar one.
    hueRotationSse2(in + i, out + i, count - i, k);
}
#endif

// ---------------------------------------------------------------------------
// Colour lookup
//
// With a 512 x 512 table the stated sample position lands on texel centres: the
// position inside a tile is 63 * v for a channel value v, so with v = n / 255 the
// texel is floor(63 n / 255) and the weight of the next one (63 n mod 255) / 255.
// Those are exact integers; the top value n = 255 is expressed as texel 62 with full
// weight on 63 so that the pair read never leaves the tile.

struct LevelSplit {
    // The lower texel of the pair, 0..62, so that index + 1 stays within the 64 texels of a tile.
    std::array<std::uint8_t, 256> index;
    std::array<std::uint8_t, 256> weight; // of the upper neighbour, out of 255
};

// Serves all three channels: red and green use it for the position inside a tile, blue for the
// pair of tiles. It is built on the first call and read-only after that.
const LevelSplit& levelSplit()
{
    static const LevelSplit split = [] {
        LevelSplit s{};
        for (int n = 0; n < 256; ++n) {
            // For n = 128, 63 * 128 = 8064, which is 31 * 255 + 159: texel 31, with weight 159 of
            // 255 on texel 32.
            int i = (63 * n) / 255, f = (63 * n) % 255;
            // Only n = 255 gets here, with remainder 0. Moving to 62 with full weight on 63 gives
            // the same value without reading index 64, which belongs to the next tile or lies past
            // the table.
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

// The 64 tiles stand eight to a row, so tile >> 3 is the tile row and tile & 7 the tile column.
// Tile 31 begins at texel (448, 192). The row number is widened before the multiplication by
// stride, so the offset is computed in pointer width.
inline const std::uint32_t* tileTexel(const std::uint32_t* table, int stride, int tile, int x, int y)
{
    return table + std::ptrdiff_t((tile >> 3) * 64 + y) * stride + (tile & 7) * 64 + x;
}

// The fixed-point scalar form, used for the few pixels the vector loops leave over.
void lookupFixedScalar(const std::uint32_t* in, std::uint32_t inOr, const std::uint32_t* table, int stride,
                       std::uint32_t* out, int count)
{
    const LevelSplit& ls = levelSplit();
    // Each of the three interpolations uses weights that add up to 255, so the sum carries a
    // factor of 255 cubed, taken out once at the end.
    constexpr double inv = 1.0 / (255.0 * 255.0 * 255.0);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = in[i] | inOr;
        const int r = int(channel(p, 0)), g = int(channel(p, 1)), b = int(channel(p, 2));
        const int xi = ls.index[r], fx = ls.weight[r], yi = ls.index[g], fy = ls.weight[g];
        const int bi = ls.index[b], fb = ls.weight[b];
        // Blue selects two consecutive tiles. The texel position inside them is the same, so only
        // the tile number differs between the two reads.
        const std::uint32_t* t1 = tileTexel(table, stride, bi, xi, yi);
        const std::uint32_t* t2 = tileTexel(table, stride, bi + 1, xi, yi);
        // The output starts with the input's alpha, after inOr; the table supplies only the three
        // colour bytes.
        std::uint32_t o = p & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            auto lerpX = [&](const std::uint32_t* t) {
                // The sum can reach 255 to the fourth power, 4228250625, once all three axes are
                // applied. That is beyond a signed 32-bit integer, so 64 bits are used from the
                // start.
                return std::int64_t(channel(t[0], c)) * (255 - fx) + std::int64_t(channel(t[1], c)) * fx;
            };
            const std::int64_t s1 = lerpX(t1) * (255 - fy) + lerpX(t1 + stride) * fy;
            const std::int64_t s2 = lerpX(t2) * (255 - fy) + lerpX(t2 + stride) * fy;
            const std::int64_t v = s1 * (255 - fb) + s2 * fb;
            // Everything up to here is an exact integer, so the only rounding is this last one to
            // the nearest level.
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
    // Shifting the pair down by 32 bits and interleaving sets the two texels' bytes of each
    // channel side by side. The multiply-add then gives t0 * (255 - fx) + t1 * fx for all four
    // channels at once.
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
        // The low half of each 32-bit element holds the left texel's weight and the high half the
        // right one's, matching the order of the interleaved bytes.
        const __m128i wx = _mm_set1_epi32(int((std::uint32_t(fx) << 16) | std::uint32_t(255 - fx)));
        const __m128 wy0 = _mm_set1_ps(float(255 - fy)), wy1 = _mm_set1_ps(float(fy));
        // These sums are at most 255 cubed, 16581375, which is below 2 to the 24th, the limit up
        // to which a float holds every integer.
        const __m128 s1 = _mm_add_ps(_mm_mul_ps(lerpX(t1, wx), wy0), _mm_mul_ps(lerpX(t1 + stride, wx), wy1));
        const __m128 s2 = _mm_add_ps(_mm_mul_ps(lerpX(t2, wx), wy0), _mm_mul_ps(lerpX(t2 + stride, wx), wy1));
        const __m128 v = _mm_mul_ps(
            _mm_add_ps(_mm_mul_ps(s1, _mm_set1_ps(float(255 - fb))), _mm_mul_ps(s2, _mm_set1_ps(float(fb)))), scale);
        // Rounds by the processor's current mode, which is to nearest unless the program changes
        // it.
        const __m128i q = _mm_cvtps_epi32(v);
        // Two packs bring the four levels into the low 32 bits. The interpolated alpha byte is
        // then masked off and replaced by the input's.
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(q, q), zero);
        out[i] = (std::uint32_t(_mm_cvtsi128_si32(packed)) & 0x00FFFFFFu) | (p & 0xFF000000u);
    }
}

#endif

// Per-level tables for the neighbourhood form: red gives the column and the x weights
// as unsigned bytes (w0, w1) repeated, green the row offset and the y weights as
// 16-bit pairs (255 - fy, fy), blue the two tiles' offsets and the blue weights.
struct alignas(16) LevelVectors {
    // Each row is 16 bytes, and so is each row of the next three arrays. With the struct aligned
    // to 16 every row starts on a 16-byte boundary, which the aligned loads in the lookups
    // require.
    std::uint8_t wx[256][16];
    std::int16_t wy[256][8];
    // Blue weights with the final 1 / 255^3 folded in.
    float wb0[256][4];
    // One value repeated four times, so that a plain load supplies the weight for all channels of
    // a pixel. wb0 belongs to the tile at index and wb1 to the one after it.
    float wb1[256][4];
    // Byte offsets into the neighbourhood table (16 bytes an entry).
    std::ptrdiff_t column[256];
    // A row of the neighbourhood table is 512 entries of 16 bytes, so one step in y is 8192 bytes.
    std::ptrdiff_t rowOffset[256];
    std::ptrdiff_t tile1[256];
    // The tile after tile1's. It exists for every level, because index stops at 62.
    std::ptrdiff_t tile2[256];
};

// Expands levelSplit into values that can be loaded directly, indexed by channel level. The object
// is created on first use and lives until the process ends, so the returned reference stays valid.
const LevelVectors& levelVectors()
{
    static const LevelVectors* vectors = [] {
        auto* v = new LevelVectors{};
        const LevelSplit& ls = levelSplit();
        constexpr double toLevel = 1.0 / (255.0 * 255.0 * 255.0);
        for (int n = 0; n < 256; ++n) {
            const int i = ls.index[n], f = ls.weight[n];
            // Eight (255 - f, f) pairs fill the 16 bytes, one pair for each pair of horizontal
            // neighbours in an entry: two rows for each of four channels.
            for (int k = 0; k < 8; ++k) {
                v->wx[n][2 * k] = std::uint8_t(255 - f);
                v->wx[n][2 * k + 1] = std::uint8_t(f);
            }
            for (int k = 0; k < 4; ++k) {
                v->wy[n][2 * k] = std::int16_t(255 - f);
                v->wy[n][2 * k + 1] = std::int16_t(f);
                // The factor is multiplied in double and narrowed once, so the stored weight is
                // rounded a single time.
                v->wb0[n][k] = float((255 - f) * toLevel);
                v->wb1[n][k] = float(f * toLevel);
            }
            // The address rule of tileTexel for a fixed stride of 512, times 16 bytes an entry.
            // Tile 31 starts at (3 * 64 * 512 + 7 * 64) * 16 = 1580032.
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
    // The table must be the full 512 x 512 grid written by buildNeighbourhoods, starting on a
    // 16-byte boundary. One pixel then needs just two entry loads, because an entry holds all four
    // bilinear neighbours.
    const LevelVectors& lv = levelVectors();
    const __m128 offset = _mm_set1_ps(128.0f);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = in[i] | inOr;
        const unsigned r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
        // Column and row are the same in both tiles, so they are added once and only the tile
        // offset differs between the two loads below.
        const std::uint8_t* base = table + lv.column[r] + lv.rowOffset[g];
        const __m128i wx = _mm_load_si128(reinterpret_cast<const __m128i*>(lv.wx[r]));
        const __m128i wy = _mm_load_si128(reinterpret_cast<const __m128i*>(lv.wy[g]));
        const __m128i t1 = _mm_load_si128(reinterpret_cast<const __m128i*>(base + lv.tile1[b]));
        const __m128i t2 = _mm_load_si128(reinterpret_cast<const __m128i*>(base + lv.tile2[b]));
        // The byte step mixes left and right and gives two words per channel, upper and lower row.
        // Their range is -128 * 255 = -32640 to 127 * 255 = 32385, so the 16-bit saturation does
        // not come into play. The word step then mixes the rows into one 32-bit sum per channel.
        const __m128i s1 = _mm_madd_epi16(_mm_maddubs_epi16(wx, t1), wy);
        const __m128i s2 = _mm_madd_epi16(_mm_maddubs_epi16(wx, t2), wy);
        __m128 v = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(s1), _mm_load_ps(lv.wb0[b])),
                              _mm_mul_ps(_mm_cvtepi32_ps(s2), _mm_load_ps(lv.wb1[b])));
        v = _mm_add_ps(v, offset);
        const __m128i o = _mm_cvtps_epi32(v);
        // Saturation limits the levels to 0..255. The low 32 bits are the pixel, with its alpha
        // byte still to be replaced.
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(o, o), o);
        out[i] = (std::uint32_t(_mm_cvtsi128_si32(packed)) & 0x00FFFFFFu) | (p & 0xFF000000u);
    }
}

__attribute__((target("avx2"))) inline __m256i loadTwo(const void* a, const void* b)
{
    // a goes to the low lane and b to the high one. Both addresses must be 16-byte aligned, or the
    // load faults.
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(static_cast<const __m128i*>(a))),
                                   _mm_load_si128(static_cast<const __m128i*>(b)), 1);
}

__attribute__((target("avx2"))) inline __m256 loadTwoPs(const float* a, const float* b)
{
    // The float counterpart of loadTwo, under the same alignment rule.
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
    // Each lane follows the one-pixel form on its own: none of the arithmetic steps crosses from
    // one lane to the other.
    for (; i + 2 <= count; i += 2) {
        const std::uint32_t p0 = in[i] | inOr, p1 = in[i + 1] | inOr;
        const unsigned r0 = p0 & 0xFF, g0 = (p0 >> 8) & 0xFF, b0 = (p0 >> 16) & 0xFF;
        const unsigned r1 = p1 & 0xFF, g1 = (p1 >> 8) & 0xFF, b1 = (p1 >> 16) & 0xFF;
        const std::uint8_t* base0 = q + lv.column[r0] + lv.rowOffset[g0];
        const std::uint8_t* base1 = q + lv.column[r1] + lv.rowOffset[g1];
        // Red, green and blue of the two pixels are independent, so each lane gets its weights
        // from its own pixel's levels.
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
        // Packing works within lanes, so the first pixel is element 0 and the second is element 4,
        // the start of the high lane.
        out[i] = (std::uint32_t(_mm256_extract_epi32(packed, 0)) & 0x00FFFFFFu) | (p0 & 0xFF000000u);
        out[i + 1] = (std::uint32_t(_mm256_extract_epi32(packed, 4)) & 0x00FFFFFFu) | (p1 & 0xFF000000u);
    }
    // An odd count leaves one pixel over for the one-pixel form.
    lookupNeighbourhoods(in + i, inOr, table, out + i, count - i);
}

// Level n: texel pair floor(63 n / 255) and the upper texel's weight (63 n mod 255),
// the top level kept on the last pair with full weight (as levelSplit); eight at a
// time. x / 255 for x <= 63 * 255 is (x * 32897) >> 23 exactly.
__attribute__((target("avx2"))) inline void splitLevels(__m256i n, __m256i& index, __m256i& weight)
{
    // 64n - n gives 63n with a shift and a subtraction.
    const __m256i x = _mm256_sub_epi32(_mm256_slli_epi32(n, 6), n);
    // The minimum only acts at n = 255, where the quotient is 63. The product is at most 16065 *
    // 32897, which stays under 2 to the 31st.
    index = _mm256_min_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(32897)), 23),
                             _mm256_set1_epi32(62));
    // Subtracts 255 * index, formed as 256 * index - index. For n = 128 that is 8064 - 7905 = 159;
    // for n = 255 it is 16065 - 15810 = 255, the full weight on the upper texel, with no special
    // case.
    weight = _mm256_sub_epi32(x, _mm256_sub_epi32(_mm256_slli_epi32(index, 8), index));
}

// The first entry of tile t in the 512-wide grid of entries.
__attribute__((target("avx2"))) inline __m256i tileEntry(__m256i t)
{
    // The shift by 15 multiplies the tile row by 64 * 512 entries and the shift by 6 multiplies
    // the tile column by 64. The result counts entries, so callers still scale it by 16 to get
    // bytes.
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
    // pick[k] repeats the value of pixel 2k over the low lane and that of 2k + 1 over the high
    // lane, the layout in which loadTwo places their entries.
    const __m256i pick[4] = {_mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3),
                             _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5), _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7)};
    // Undoes the even and odd split that packing leaves behind: elements 0, 4, 1, 5 and so on are
    // pixels 0, 1, 2, 3.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // Aligned to 32 bytes because the offsets are written with aligned stores.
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
        // Copies the weight pair into the upper half of each 32-bit element. The later permute
        // repeats that element across a lane, which fills all 16 bytes with the pair.
        const __m256i wx = _mm256_or_si256(wx16, _mm256_slli_epi32(wx16, 16));
        const __m256i wy = _mm256_or_si256(_mm256_sub_epi32(full, fy), _mm256_slli_epi32(fy, 16));
        const __m256 wb0 = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(full, fb)), toLevel);
        const __m256 wb1 = _mm256_mul_ps(_mm256_cvtepi32_ps(fb), toLevel);
        // Byte offsets of the entries of texel (x, y) in the pixel's two tiles.
        const __m256i inTile = _mm256_add_epi32(_mm256_slli_epi32(yi, 9), xi);
        // The shift by 4 turns entry numbers into bytes. The grid takes 4 MB in all, so 32-bit
        // offsets are enough.
        _mm256_store_si256(reinterpret_cast<__m256i*>(first),
                           _mm256_slli_epi32(_mm256_add_epi32(tileEntry(bi), inTile), 4));
        // Adding one to the blue index selects the next tile and keeps the position inside it. The
        // index is at most 62, so the result is at most 63.
        _mm256_store_si256(reinterpret_cast<__m256i*>(second),
                           _mm256_slli_epi32(_mm256_add_epi32(tileEntry(_mm256_add_epi32(bi, one)), inTile), 4));
        __m256i levels[4];
        for (int k = 0; k < 4; ++k) {
            // The aligned loads hold because the table starts on a 16-byte boundary and every
            // offset is a multiple of 16.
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
        // The permute puts the pixels back in row order, then the alpha bytes are cleared and
        // filled from the masked input.
        const __m256i o = _mm256_or_si256(_mm256_and_si256(_mm256_permutevar8x32_epi32(packed, order), colour),
                                          _mm256_and_si256(p, alpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), o);
    }
    // Up to seven pixels remain for the two-pixel form, which reads the same table.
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
    // The arithmetic of splitLevels on sixteen levels, including the cap at 62 that puts the top
    // level on the last pair with full weight.
    const __m512i x = _mm512_sub_epi32(_mm512_slli_epi32(n, 6), n);
    index = _mm512_min_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(x, _mm512_set1_epi32(32897)), 23),
                             _mm512_set1_epi32(62));
    weight = _mm512_sub_epi32(x, _mm512_sub_epi32(_mm512_slli_epi32(index, 8), index));
}

__attribute__((target("avx512f,avx512bw"))) inline __m512i tileEntry16(__m512i t)
{
    // The entry number of a tile's first texel, with the same shifts as tileEntry; the two have to
    // agree, as both address one table layout.
    return _mm512_add_epi32(_mm512_slli_epi32(_mm512_srli_epi32(t, 3), 15),
                            _mm512_slli_epi32(_mm512_and_si512(t, _mm512_set1_epi32(7)), 6));
}

// The entries at four byte offsets, one to a lane.
__attribute__((target("avx512f,avx512bw"))) inline __m512i loadFour(const std::uint8_t* table,
                                                                    const std::int32_t* offsets)
{
    // Each entry is 16 bytes on a 16-byte boundary, so the four pieces can be loaded aligned even
    // though their addresses are unrelated.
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
    // For k = 1 the indices are four 4s, four 5s, four 6s and four 7s: one pixel per lane, in the
    // order in which loadFour receives the offsets.
    for (int k = 0; k < 4; ++k) {
        const int b = 4 * k;
        pick[k] = _mm512_setr_epi32(b, b, b, b, b + 1, b + 1, b + 1, b + 1, b + 2, b + 2, b + 2, b + 2, b + 3,
                                    b + 3, b + 3, b + 3);
    }
    // After packing, lane j holds pixels j, 4 + j, 8 + j, 12 + j.
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    // Aligned to 64 bytes for the 512-bit aligned stores of the offsets.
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
        // Entry number inside the tile grid: 512 entries a row, so y is shifted by 9. The shift by
        // 4 in the two stores below converts to bytes.
        const __m512i inTile = _mm512_add_epi32(_mm512_slli_epi32(yi, 9), xi);
        _mm512_store_si512(first, _mm512_slli_epi32(_mm512_add_epi32(tileEntry16(bi), inTile), 4));
        _mm512_store_si512(second,
                           _mm512_slli_epi32(_mm512_add_epi32(tileEntry16(_mm512_add_epi32(bi, one)), inTile), 4));
        __m512i levels[4];
        for (int k = 0; k < 4; ++k) {
            // Pixels 4k to 4k + 3 go through together, so each pass takes four consecutive offsets
            // from both lists.
            const __m512i t1 = loadFour(table, first + 4 * k);
            const __m512i t2 = loadFour(table, second + 4 * k);
            // The 512-bit permute takes the index vector first, the reverse of the 256-bit one in
            // the eight-pixel form.
            const __m512i wxk = _mm512_permutexvar_epi32(pick[k], wx);
            const __m512i wyk = _mm512_permutexvar_epi32(pick[k], wy);
            const __m512i s1 = _mm512_madd_epi16(_mm512_maddubs_epi16(wxk, t1), wyk);
            const __m512i s2 = _mm512_madd_epi16(_mm512_maddubs_epi16(wxk, t2), wyk);
            const __m512 v = _mm512_add_ps(
                _mm512_add_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(s1), _mm512_permutexvar_ps(pick[k], wb0)),
                              _mm512_mul_ps(_mm512_cvtepi32_ps(s2), _mm512_permutexvar_ps(pick[k], wb1))),
                offset);
            // Each lane now holds one pixel's four channels as 32-bit levels, ready for the two
            // packs that narrow sixteen pixels to bytes.
            levels[k] = _mm512_cvtps_epi32(v);
        }
        const __m512i packed = _mm512_packus_epi16(_mm512_packs_epi32(levels[0], levels[1]),
                                                   _mm512_packs_epi32(levels[2], levels[3]));
        const __m512i o = _mm512_or_si512(_mm512_and_si512(_mm512_permutexvar_epi32(order, packed), colour),
                                          _mm512_and_si512(p, alpha));
        _mm512_storeu_si512(out + i, o);
    }
    // Up to fifteen pixels remain. They pass through the eight, two and one pixel forms in turn,
    // all of them reading the same neighbourhood table.
    lookupEightAvx2(in + i, inOr, table, out + i, count - i);
}
#pragma GCC diagnostic pop
#endif

// ---------------------------------------------------------------------------
// Bilinear sampling

struct Axis {
    // Two neighbouring source positions, equal to each other at the far edge.
    int i0, i1;
    // The share of i1 in the result, from 0 up to 1; i0 gets the rest.
    float f;
};

inline Axis axisAt(double pos, int size)
{
    pos = std::clamp(pos, 0.0, double(size - 1));
    const int i0 = int(std::floor(pos));
    return {i0, std::min(i0 + 1, size - 1), float(pos - i0)};
}

// The comparison is exact: a scale even slightly off 1 would shift the position along the row, so
// it does not count as a plain shift.
bool isWholePixelShift(double a, double b) { return a == 1.0 && b == std::floor(b); }

// The output's columns are source columns, all inside the source (a crop's map).
bool wholeColumns(const SampleMap& map, int srcWidth, int outWidth)
{
    // Checking the first and the last column is enough, since the step is exactly 1. Callers can
    // then read from int(map.bx) onwards with no clamping.
    return isWholePixelShift(map.ax, map.bx) && map.bx >= 0 && map.bx + outWidth - 1 <= srcWidth - 1;
}

void copyRowOr(const std::uint32_t* src, std::uint32_t srcOr, std::uint32_t* out, int count)
{
    // With no bits to add, the row is copied as a block. The two rows must not overlap, as memcpy
    // requires.
    if (srcOr == 0) {
        std::memcpy(out, src, std::size_t(count) * 4);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = src[i] | srcOr;
}

using VerticalFn = void (*)(const std::uint32_t*, const std::uint32_t*, std::uint32_t, float, float*, int);
using HorizontalFn = void (*)(const float*, const Axis*, std::uint32_t*, int);

// First of the two interpolation passes. It mixes two source rows into four floats per pixel,
// unrounded, so that rounding to bytes happens only after the columns are mixed too.
void verticalScalar(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t srcOr, float fy,
                    float* out, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t a = top[i] | srcOr, b = bottom[i] | srcOr;
        for (int c = 0; c < 4; ++c) {
            const float va = float(channel(a, c)), vb = float(channel(b, c));
            // Written as a step away from va, so a weight of 0 returns the top row's level
            // exactly.
            out[4 * i + c] = va + (vb - va) * fy;
        }
    }
}

// Second pass. The column indices count pixels from the start of row, which may hold only a part
// of the source row, so the caller has to make them relative first.
void horizontalScalar(const float* row, const Axis* cols, std::uint32_t* out, int count)
{
    for (int x = 0; x < count; ++x) {
        const float* p0 = row + 4 * cols[x].i0;
        const float* p1 = row + 4 * cols[x].i1;
        std::uint32_t o = 0;
        for (int c = 0; c < 4; ++c) {
            const float v = p0[c] + (p1[c] - p0[c]) * cols[x].f;
            // The sum is limited to 0..255 before the half is added, so a small float overshoot
            // cannot carry into the next channel.
            o |= std::uint32_t(std::clamp(v, 0.0f, 255.0f) + 0.5f) << (8 * c);
        }
        out[x] = o;
    }
}

#if SUNVALE_GPU_X86
void verticalSse2(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t srcOr, float fy, float* out,
                  int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128 w = _mm_set1_ps(fy);
    for (int i = 0; i < count; ++i) {
        // One pixel at a time: a pixel's four channels fill one float vector, so nothing is left
        // over and no tail call is needed.
        const __m128i a = _mm_cvtsi32_si128(int(top[i] | srcOr)), b = _mm_cvtsi32_si128(int(bottom[i] | srcOr));
        const __m128 va = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(a, zero), zero));
        const __m128 vb = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(b, zero), zero));
        _mm_storeu_ps(out + 4 * i, _mm_add_ps(va, _mm_mul_ps(_mm_sub_ps(vb, va), w)));
    }
}

void horizontalSse2(const float* row, const Axis* cols, std::uint32_t* out, int count)
{
    const __m128 lo = _mm_setzero_ps(), hi = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    const __m128i zero = _mm_setzero_si128();
    for (int x = 0; x < count; ++x) {
        // The two columns can lie anywhere in the row, hence two separate unaligned loads of one
        // pixel each.
        const __m128 p0 = _mm_loadu_ps(row + 4 * cols[x].i0);
        const __m128 p1 = _mm_loadu_ps(row + 4 * cols[x].i1);
        __m128 v = _mm_add_ps(p0, _mm_mul_ps(_mm_sub_ps(p1, p0), _mm_set1_ps(cols[x].f)));
        v = _mm_add_ps(_mm_min_ps(_mm_max_ps(v, lo), hi), half);
        // Truncates after the added half, as the scalar form does, and then packs the four levels
        // into the low 32 bits.
        const __m128i q = _mm_cvttps_epi32(v);
        out[x] = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(q, q), zero)));
    }
}

__attribute__((target("avx2"))) void verticalAvx2(const std::uint32_t* top, const std::uint32_t* bottom,
                                                   std::uint32_t srcOr, float fy, float* out, int count)
{
    // The same single-precision steps as the narrower forms (no fused multiply-add),
    // four pixels at a time.
    const __m128i vo = _mm_set1_epi32(int(srcOr));
    const __m256 w = _mm256_set1_ps(fy);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i)), vo);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i)), vo);
        // The widening takes the low eight bytes, which are two pixels. The other two are brought
        // down by the 8-byte shift in the next line.
        const __m256 a0 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(a));
        const __m256 a1 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(a, 8)));
        const __m256 b0 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(b));
        const __m256 b1 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(b, 8)));
        _mm256_storeu_ps(out + 4 * i, _mm256_add_ps(a0, _mm256_mul_ps(_mm256_sub_ps(b0, a0), w)));
        _mm256_storeu_ps(out + 4 * i + 8, _mm256_add_ps(a1, _mm256_mul_ps(_mm256_sub_ps(b1, a1), w)));
    }
    // The output offset is four floats per pixel, so it has to move by 4i while the sources move
    // by i.
    verticalSse2(top + i, bottom + i, srcOr, fy, out + 4 * i, count - i);
}

// Fixed-point bilinear sampling for the preview's stretches. Levels are carried as
// 16-bit values with 7 fraction bits (level * 128, at most 32640) and weights as Q15,
// so one rounding multiply (a + (b - a) * w) per axis handles sixteen channels at a
// time; each step rounds to 1/256 of a level, far inside the tolerance of the float
// forms. The axis with more work goes second: enlarging rows are interpolated once
// per source row and kept, shrinking ones once per output row.
constexpr int kQ15One = 32768;

// Converts a weight of 0..1 into 15 fraction bits, so 0.25 becomes 8192. A weight of 1 would be
// 32768, one more than a signed 16-bit value can hold, so it is capped at 32767.
inline std::int16_t weightQ15(float f)
{
    return std::int16_t(std::min(32767, int(std::lround(double(f) * kQ15One))));
}

// Adds half a unit before the shift, the rounding of the vector instruction mulhrs, so tail pixels
// match the vector loop. From 0 to 32640 at weight 8192 it gives 8160, which is level 63.75.
inline std::int16_t lerpQ7(int a, int b, int w)
{
    return std::int16_t(a + (((b - a) * w + (1 << 14)) >> 15));
}

// Rows of bytes to Q7 levels, blended with weight w (Q15) towards `bottom`.
__attribute__((target("avx2"))) void blendRowsQ7(const std::uint32_t* top, const std::uint32_t* bottom,
                                                  std::uint32_t srcOr, std::int16_t w, std::int16_t* out, int count)
{
    const __m128i vo = _mm_set1_epi32(int(srcOr));
    // One weight serves the whole row, since all its pixels lie between the same two source rows.
    const __m256i vw = _mm256_set1_epi16(w);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // A level shifted by 7 is at most 32640, so it fits a signed word, and so does the
        // difference of any two such levels in the blend below.
        const __m256i t = _mm256_slli_epi16(
            _mm256_cvtepu8_epi16(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i)), vo)), 7);
        const __m256i b = _mm256_slli_epi16(
            _mm256_cvtepu8_epi16(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i)), vo)), 7);
        // mulhrs multiplies by the Q15 weight and rounds back to Q7. With weight 0 the result is
        // the top row unchanged, which is how a single row is converted.
        const __m256i r = _mm256_add_epi16(t, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, t), vw));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), r);
    }
    // Up to three pixels are finished one by one with the rounding of the vector loop.
    for (; i < count; ++i) {
        const std::uint32_t a = top[i] | srcOr, b = bottom[i] | srcOr;
        for (int c = 0; c < 4; ++c)
            out[4 * i + c] = lerpQ7(int(channel(a, c)) << 7, int(channel(b, c)) << 7, w);
    }
}

// The columns of an output row: each pixel's left texel (relative to the part of the
// source row read) and, per group of four pixels, their weights laid out as the
// vector loop pairs them: x and x + 2 in the low lane, x + 1 and x + 3 in the high.
struct FixedColumns {
    // Counted from lo, because the scratch row starts at source column lo.
    std::vector<int> left;
    std::vector<std::int16_t> weights; // 16 per group of four pixels
    // The first and last source columns that the output row touches; columns outside are not
    // converted.
    int lo = 0, hi = 0;
    // The map and the two widths below record what the tables were built for.
    double ax = 0, bx = 0;
    // Widths of -1 match no real request, so the first call to prepare does build the tables.
    int srcWidth = -1, outWidth = -1;

    // Fills the tables, or keeps them when neither the horizontal map nor a width has changed. The
    // vertical part of the map plays no role, so bands of one picture can share the result.
    void prepare(const SampleMap& map, int srcW, int outW)
    {
        if (ax == map.ax && bx == map.bx && srcWidth == srcW && outWidth == outW)
            return;
        std::vector<Axis> axes(static_cast<std::size_t>(outW));
        // The range starts inside out, so the first column sets both ends and later ones can only
        // widen it.
        lo = srcW - 1;
        hi = 0;
        for (int x = 0; x < outW; ++x) {
            axes[std::size_t(x)] = axisAt(map.ax * x + map.bx, srcW);
            lo = std::min(lo, axes[std::size_t(x)].i0);
            hi = std::max(hi, axes[std::size_t(x)].i1);
        }
        // Rounded up to whole groups: 10 output pixels take 3 groups. The unused places keep
        // offset 0 and weight 0.
        const int groups = (outW + 3) / 4;
        left.assign(std::size_t(groups) * 4, 0);
        weights.assign(std::size_t(groups) * 16, 0);
        for (int x = 0; x < outW; ++x) {
            // At the right edge i1 = i0 and the weight is 0: the texel past it is
            // read with no weight.
            left[std::size_t(x)] = axes[std::size_t(x)].i0 - lo;
            const int g = x / 4, k = x % 4;
            // Pixels 0, 1, 2, 3 of a group go to slots 0, 8, 4, 12. horizontalQ7 must pair its
            // loads in the same way, and its tail repeats this formula.
            const int slot = (k & 1) * 8 + (k >> 1) * 4; // x, x+2 low lane; x+1, x+3 high
            // The weight is written four times, once for each channel of the pixel.
            for (int c = 0; c < 4; ++c)
                weights[std::size_t(g) * 16 + std::size_t(slot + c)] = weightQ15(axes[std::size_t(x)].f);
        }
        ax = map.ax;
        bx = map.bx;
        srcWidth = srcW;
        outWidth = outW;
    }
};

// A Q7 row (four channels a pixel, with one readable pixel past its used part)
// sampled at the columns, into Q7.
__attribute__((target("avx2"))) void horizontalQ7(const std::int16_t* row, const FixedColumns& cols,
                                                   std::int16_t* out, int count)
{
    const int* left = cols.left.data();
    const std::int16_t* w = cols.weights.data();
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        // Each load takes two neighbouring pixels, the left texel and the one after it. The right
        // texel is therefore always left + 1, and that is why the row needs a readable pixel past
        // its end.
        const __m256i a = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * left[x]))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * left[x + 1])), 1);
        const __m256i b = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * left[x + 2]))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * left[x + 3])), 1);
        // The low halves of the loads are the left texels and the high halves the right ones, in
        // the order x, x + 2, x + 1, x + 3 that the weights are stored in.
        const __m256i p0 = _mm256_unpacklo_epi64(a, b), p1 = _mm256_unpackhi_epi64(a, b);
        const __m256i vw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 4 * x));
        const __m256i r = _mm256_add_epi16(p0, _mm256_mulhrs_epi16(_mm256_sub_epi16(p1, p0), vw));
        // The selector 0xD8 swaps the two middle pixels, turning x, x + 2, x + 1, x + 3 back into
        // row order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), _mm256_permute4x64_epi64(r, 0xD8));
    }
    // The leftover pixels find their weight by the slot rule of prepare; all four channel copies
    // are equal, so the first one is enough.
    for (; x < count; ++x) {
        const int k = x % 4, slot = (k & 1) * 8 + (k >> 1) * 4;
        const int wx = w[std::size_t(x / 4) * 16 + std::size_t(slot)];
        const std::int16_t* p = row + 4 * left[x];
        for (int c = 0; c < 4; ++c)
            out[4 * x + c] = lerpQ7(p[c], p[4 + c], wx);
    }
}

__attribute__((target("avx2"))) inline __m256i mixQ7ToLevels(const std::int16_t* t, const std::int16_t* b, __m256i vw)
{
    const __m256i vt = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i r = _mm256_add_epi16(vt, _mm256_mulhrs_epi16(_mm256_sub_epi16(vb, vt), vw));
    // Adding 64, half of 128, before the shift rounds Q7 to the nearest level. The blend stays
    // between its two inputs, so the sum is at most 32704 and fits a signed word.
    return _mm256_srli_epi16(_mm256_add_epi16(r, _mm256_set1_epi16(64)), 7);
}

// Two Q7 rows blended with weight w (Q15), rounded to bytes.
__attribute__((target("avx2"))) void verticalQ7ToBytes(const std::int16_t* top, const std::int16_t* bottom,
                                                        std::int16_t w, std::uint32_t* out, int count)
{
    // A weight of 0 makes this a plain conversion from Q7 to bytes, which the shrinking path uses
    // by passing one row twice.
    const __m256i vw = _mm256_set1_epi16(w);
    int i = 0;
    // Eight pixels are 32 words, so each pass loads two vectors from each row.
    for (; i + 8 <= count; i += 8) {
        const __m256i lo = mixQ7ToLevels(top + 4 * i, bottom + 4 * i, vw);
        const __m256i hi = mixQ7ToLevels(top + 4 * i + 16, bottom + 4 * i + 16, vw);
        // The pack interleaves the lanes of its two inputs; the permute with 0xD8 puts the four
        // pixel pairs back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8));
    }
    // Up to seven pixels are rounded with the same half of 64 as in mixQ7ToLevels.
    for (; i < count; ++i) {
        std::uint32_t v = 0;
        for (int c = 0; c < 4; ++c)
            v |= std::uint32_t((lerpQ7(top[4 * i + c], bottom[4 * i + c], w) + 64) >> 7) << (8 * c);
        out[i] = v;
    }
}

// Writes output rows y0 to y1 - 1, the first of them at out. Widths and heights must be positive;
// sampleRows sends empty requests and whole-column maps elsewhere.
void sampleRowsFixedAvx2(const std::uint32_t* src, int srcWidth, int srcHeight, int srcStride, std::uint32_t srcOr,
                         const SampleMap& map, int y0, int y1, std::uint32_t* out, int outStride, int outWidth)
{
    // One copy per thread, so bands running in parallel do not share scratch memory, and a thread
    // that takes several bands of one picture keeps its column table.
    thread_local FixedColumns cols;
    cols.prepare(map, srcWidth, outWidth);
    const int lo = cols.lo, span = cols.hi - cols.lo + 1;
    // Q7 rows, each with one pixel of zeros past its end for the right edge's read.
    thread_local std::vector<std::int16_t> line, rowA, rowB;
    // At a vertical scale of 1 or more, successive output rows mostly need different source rows,
    // so there would be little to gain from keeping sampled rows.
    if (map.ay >= 1.0) {
        // Shrinking (or equal) rows: blend the two source rows, then sample columns.
        line.assign(std::size_t(span + 1) * 4, 0);
        // The row from horizontalQ7 holds four words a pixel, with room for eight pixels beyond
        // the output width.
        rowA.resize(std::size_t(outWidth + 8) * 4);
        for (int y = y0; y < y1; ++y) {
            const Axis ay = axisAt(map.ay * y + map.by, srcHeight);
            // Only the columns from lo on are read, span of them. The extra pixel at the end of
            // line is not written here and keeps the zeros from the assign above.
            blendRowsQ7(src + std::ptrdiff_t(ay.i0) * srcStride + lo, src + std::ptrdiff_t(ay.i1) * srcStride + lo,
                        srcOr, weightQ15(ay.f), line.data(), span);
            horizontalQ7(line.data(), cols, rowA.data(), outWidth);
            // The rows are already mixed, so the same row is passed twice with weight 0 and only
            // the rounding to bytes remains.
            verticalQ7ToBytes(rowA.data(), rowA.data(), 0, out + std::ptrdiff_t(y - y0) * outStride, outWidth);
        }
        return;
    }
    // Enlarging rows: each source row is sampled across once and kept while the
    // output rows between it and the next use it.
    line.assign(std::size_t(span + 1) * 4, 0);
    rowA.resize(std::size_t(outWidth + 8) * 4);
    rowB.resize(std::size_t(outWidth + 8) * 4);
    // The source row numbers now held in rowA and rowB; -1 means the slot is empty. They start
    // empty on each call, since the buffers may hold another picture's rows.
    int haveA = -1, haveB = -1;
    // The sampled row `sy`, made if needed in the slot that does not hold `keep`.
    auto sampled = [&](int sy, int keep) -> const std::int16_t* {
        if (sy == haveA)
            return rowA.data();
        if (sy == haveB)
            return rowB.data();
        // The other row of the pair must survive. Going from rows (3, 4) to (4, 5), row 4 is found
        // in its slot, and row 5 then replaces row 3.
        const bool intoA = haveA != keep;
        std::vector<std::int16_t>& slot = intoA ? rowA : rowB;
        const std::uint32_t* r = src + std::ptrdiff_t(sy) * srcStride + lo;
        // Blending a row with itself at weight 0 only converts it to Q7, with srcOr applied.
        blendRowsQ7(r, r, srcOr, 0, line.data(), span);
        horizontalQ7(line.data(), cols, slot.data(), outWidth);
        (intoA ? haveA : haveB) = sy;
        return slot.data();
    };
    for (int y = y0; y < y1; ++y) {
        const Axis ay = axisAt(map.ay * y + map.by, srcHeight);
        const std::int16_t w = weightQ15(ay.f);
        // The lower row is named as the one to keep, so if it is already sampled, making the upper
        // row does not overwrite it.
        const std::int16_t* top = sampled(ay.i0, ay.i1);
        // With weight 0 the lower row has no effect, so it is neither sampled nor allowed to push
        // out a kept row.
        const std::int16_t* bottom = w == 0 ? top : sampled(ay.i1, ay.i0);
        verticalQ7ToBytes(top, bottom, w, out + std::ptrdiff_t(y - y0) * outStride, outWidth);
    }
}

#endif

// The float sampler shared by the scalar, SSE2 and AVX2 levels, which differ only in the two pass
// functions handed in. Output row y0 goes to the start of out.
void sampleRowsWith(VerticalFn vertical, HorizontalFn horizontal, const std::uint32_t* src, int srcWidth,
                    int srcHeight, int srcStride, std::uint32_t srcOr, const SampleMap& map, int y0, int y1,
                    std::uint32_t* out, int outStride, int outWidth)
{
    // Empty sizes are turned away first, because axisAt needs at least one source column and row.
    if (outWidth <= 0 || y1 <= y0 || srcWidth <= 0 || srcHeight <= 0)
        return;
    const bool shiftX = wholeColumns(map, srcWidth, outWidth);
    // The column table depends only on the map and the widths: bands of the same
    // picture reuse it.
    struct Columns {
        // The indices kept here are relative to lo, as the horizontal pass expects.
        std::vector<Axis> axes;
        int lo = 0, hi = 0;
        double ax = 0, bx = 0;
        // Negative widths cannot match a request that passed the size check, so a new thread
        // builds its table on first use.
        int srcWidth = -1, outWidth = -1;
    };
    thread_local Columns columns;
    thread_local std::vector<float> row;
    std::vector<Axis>& cols = columns.axes;
    // A whole-column map reads no column table, so it neither builds one nor disturbs the one kept
    // for another map.
    if (!shiftX && (columns.ax != map.ax || columns.bx != map.bx || columns.srcWidth != srcWidth ||
                    columns.outWidth != outWidth)) {
        cols.resize(std::size_t(outWidth));
        // The bounds start crossed and are widened by each column, which leaves the smallest range
        // that covers every read.
        int lo = srcWidth - 1, hi = 0;
        for (int x = 0; x < outWidth; ++x) {
            cols[x] = axisAt(map.ax * x + map.bx, srcWidth);
            lo = std::min(lo, cols[x].i0);
            hi = std::max(hi, cols[x].i1);
        }
        // Column indices relative to the part of the row that is read.
        for (int x = 0; x < outWidth; ++x) {
            cols[x].i0 -= lo;
            cols[x].i1 -= lo;
        }
        columns.lo = lo;
        columns.hi = hi;
        columns.ax = map.ax;
        columns.bx = map.bx;
        columns.srcWidth = srcWidth;
        columns.outWidth = outWidth;
    }
    const int lo = shiftX ? 0 : columns.lo, hi = shiftX ? srcWidth - 1 : columns.hi;
    // The mixed row covers only the columns from lo to hi, at four floats each.
    if (!shiftX)
        row.resize(std::size_t(hi - lo + 1) * 4);
    for (int y = y0; y < y1; ++y) {
        // Positions are computed from the absolute row y, not counted from y0, so splitting a
        // picture into bands does not change its pixels.
        const Axis ay = axisAt(map.ay * y + map.by, srcHeight);
        const std::uint32_t* top = src + std::ptrdiff_t(ay.i0) * srcStride;
        const std::uint32_t* bottom = src + std::ptrdiff_t(ay.i1) * srcStride;
        std::uint32_t* o = out + std::ptrdiff_t(y - y0) * outStride;
        // Whole columns and a row weight this close to 0 or 1 round to one of the
        // two rows, whatever the levels (255 / 1024 is well under half a level): a
        // copy, as with crops whose scale is a hair off 1.
        constexpr float kSnap = 1.0f / 1024.0f;
        if (shiftX && (ay.f < kSnap || ay.f > 1.0f - kSnap)) {
            // Near 0 the upper row is taken and near 1 the lower one, with srcOr still applied by
            // the copy.
            copyRowOr((ay.f < kSnap ? top : bottom) + int(map.bx), srcOr, o, outWidth);
            continue;
        }
        if (shiftX) {
            // Whole columns: only the vertical weight matters.
            thread_local std::vector<float> line;
            line.resize(std::size_t(outWidth) * 4);
            // No column mixing is needed, so the vertical pass starts at the first wanted source
            // column and its output is rounded directly.
            vertical(top + int(map.bx), bottom + int(map.bx), srcOr, ay.f, line.data(), outWidth);
            for (int x = 0; x < outWidth; ++x) {
                std::uint32_t v = 0;
                for (int c = 0; c < 4; ++c)
                    v |= std::uint32_t(std::clamp(line[4 * x + c], 0.0f, 255.0f) + 0.5f) << (8 * c);
                o[x] = v;
            }
            continue;
        }
        // Rows are mixed first, over the needed columns only, then sampled across. The source
        // pointers start at lo, to match the indices that had lo subtracted.
        vertical(top + lo, bottom + lo, srcOr, ay.f, row.data(), hi - lo + 1);
        horizontal(row.data(), cols.data(), o, outWidth);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Public entry points

Isa activeIsa()
{
    // Relaxed order is enough: the value stands alone, and no other data is made visible through
    // it.
    const int forced = g_isa.load(std::memory_order_relaxed);
    if (forced < 0)
        return bestIsa();
    return Isa(forced);
}

// Lets a caller choose a lower level than the processor offers. It relies on the enumerators
// rising from scalar to AVX-512.
void forceIsa(Isa isa)
{
#if !SUNVALE_GPU_X86
    isa = Isa::Scalar;
#endif
    // A request at or above the best level returns to automatic choice, so a level the processor
    // lacks cannot be stored. On a processor with AVX2 alone, asking for AVX-512 leaves AVX2
    // active.
    if (isa >= bestIsa()) {
        useBestIsa();
        return;
    }
    g_isa.store(int(isa));
}

void useBestIsa()
{
    // Any negative value means automatic, and activeIsa tests for just that.
    g_isa.store(-1);
}

// Returns string literals, so the pointers stay valid and must not be freed.
const char* isaName(Isa isa)
{
    switch (isa) {
    case Isa::Scalar:
        return "scalar";
    case Isa::Sse2:
        return "sse2";
    case Isa::Avx2:
        return "avx2";
    case Isa::Avx512:
        return "avx512";
    }
    // Reached for a value that none of the cases matches.
    return "?";
}

// The level is read once per call, so one row is not split between two choices. AVX-512 shares the
// AVX2 code, and the scalar level runs the float reference, while screenBlendScalar serves as the
// tail of the vector forms.
void screenBlend(const std::uint32_t* a, std::uint32_t aOr, const std::uint32_t* b, std::uint32_t bOr,
                 std::uint32_t* out, int count)
{
    switch (activeIsa()) {
#if SUNVALE_GPU_X86
    case Isa::Avx512:
    case Isa::Avx2:
        return screenBlendAvx2(a, aOr, b, bOr, out, count);
    case Isa::Sse2:
        return screenBlendSse2(a, aOr, b, bOr, out, count);
#endif
    default:
        return screenBlendReference(a, aOr, b, bOr, out, count);
    }
}

// The screen formula in floats on a 0..1 scale, for all four channels. The masks are applied
// first, as in the integer forms.
void screenBlendReference(const std::uint32_t* a, std::uint32_t aOr, const std::uint32_t* b, std::uint32_t bOr,
                          std::uint32_t* out, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t pa = a[i] | aOr, pb = b[i] | bOr;
        std::uint32_t o = 0;
        for (int c = 0; c < 4; ++c) {
            const float c0 = float(channel(pa, c)) / 255.0f, c1 = float(channel(pb, c)) / 255.0f;
            o |= quantise(1.0f - (1.0f - c1) * (1.0f - c0)) << (8 * c);
        }
        out[i] = o;
    }
}

namespace {

// Entry (x, y): the texels (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1), edges
// clamped, channel by channel, each byte offset by -128.
void neighbourhoodEntry(const std::uint32_t* row0, const std::uint32_t* row1, int x, std::uint8_t* e)
{
    // In the last column the right neighbour is the texel itself, so an entry does not read past
    // the row.
    const int x1 = std::min(x + 1, 511);
    const std::uint32_t t[4] = {row0[x], row0[x1], row1[x], row1[x1]};
    // The four neighbours of one channel lie together, so a byte multiply-add pairs left with
    // right. Flipping the top bit is the same as subtracting 128 when the byte is read as signed:
    // 200 becomes 72 and 0 becomes -128.
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            e[4 * c + k] = std::uint8_t(channel(t[k], c) ^ 0x80u);
}

void buildNeighbourhoodsScalar(const std::uint32_t* texels, int stride, std::uint8_t* out, int y0, int y1)
{
    // Each entry row depends only on the texels and writes only its own part of out, so separate
    // ranges can be built at the same time.
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* row0 = texels + std::ptrdiff_t(y) * stride;
        // The last row uses itself as its lower neighbour, as the last column does with its right
        // one.
        const std::uint32_t* row1 = texels + std::ptrdiff_t(std::min(y + 1, 511)) * stride;
        for (int x = 0; x < 512; ++x)
            neighbourhoodEntry(row0, row1, x, out + (std::size_t(y) * 512 + std::size_t(x)) * 16);
    }
}

#if SUNVALE_GPU_X86
__attribute__((target("avx2"))) void buildNeighbourhoodsShuffled(const std::uint32_t* texels, int stride,
                                                                  std::uint8_t* out, int y0, int y1)
{
    // Gathers byte 0 of the four texels, then byte 1, and so on, turning pixel order into channel
    // order.
    const __m128i order = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m128i flip = _mm_set1_epi8(char(0x80));
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* row0 = texels + std::ptrdiff_t(y) * stride;
        const std::uint32_t* row1 = texels + std::ptrdiff_t(std::min(y + 1, 511)) * stride;
        std::uint8_t* e = out + std::size_t(y) * 512 * 16;
        // Stops before column 511 because each load takes texels x and x + 1. The last column is
        // left to neighbourhoodEntry, which clamps.
        for (int x = 0; x < 511; ++x) {
            // The low half is the pair from the upper row and the high half the pair from the
            // lower row, the same texel order as in neighbourhoodEntry.
            const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + x)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + x)));
            // An aligned store, so out must begin on a 16-byte boundary.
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
    // Asks the processor and not the active level, since both builders write the same bytes and a
    // forced level makes no difference to the result.
    if (cpuHasAvx2())
        return buildNeighbourhoodsShuffled(texels, stride, out, y0, y1);
#endif
    buildNeighbourhoodsScalar(texels, stride, out, y0, y1);
}

} // namespace

struct LookupTable::Prepared {
    // The alignment carries over to the array, which is what the aligned loads and stores on
    // entries rely on.
    struct alignas(16) Entry {
        std::uint8_t bytes[16];
    };
    // Left uninitialised: every entry is written by the build, and zeroing 4 MB first
    // cost as much as the build itself.
    std::unique_ptr<Entry[]> entries = std::make_unique_for_overwrite<Entry[]>(512 * 512);
};

// Keeps the pointer and copies nothing. The neighbourhood table is built from these texels later,
// so they must stay valid and unchanged for as long as the object is in use.
LookupTable::LookupTable(const std::uint32_t* texels, int stride) : m_texels(texels), m_stride(stride) {}

// Defined here, after Prepared is complete, since an owning pointer needs the full type to destroy
// it.
LookupTable::~LookupTable() = default;

// Builds the neighbourhood table at most once, using the caller's way of running parts in
// parallel. That function must not return before every part is finished, because the result is
// stored right after it.
void LookupTable::prepare(const ParallelFor& run) const
{
    // Threads that arrive during the build wait for it, and later calls return at once. If the
    // build throws, the flag stays unset and the next call tries again.
    std::call_once(m_once, [&] {
        auto prepared = std::make_unique<Prepared>();
        std::uint8_t* out = prepared->entries[0].bytes;
        // Sixteen parts of 32 rows cover all 512. The number of parts must divide 512: a remainder
        // would leave rows unwritten in memory that was not initialised.
        constexpr int kParts = 16, kRows = 512 / kParts;
        run(kParts, [&](int part) {
            buildNeighbourhoods(m_texels, m_stride, out, part * kRows, (part + 1) * kRows);
        });
        // Stored only after all parts have run, so a failed build leaves no half-filled table
        // behind.
        m_prepared = std::move(prepared);
    });
}

// Gives the table for the AVX2 and AVX-512 lookups, building it on the calling thread if prepare
// has not run. Calling prepare beforehand moves that cost out of the first row. The memory belongs
// to this object.
const std::uint8_t* LookupTable::neighbourhoods() const
{
    prepare([](int parts, const std::function<void(int)>& part) {
        for (int i = 0; i < parts; ++i)
            part(i);
    });
    return m_prepared->entries[0].bytes;
}

// The two wide forms use the neighbourhood table, while SSE2 and scalar read the texels directly,
// so at those levels the 4 MB table is not built.
void lookup(const std::uint32_t* in, std::uint32_t inOr, const LookupTable& table, std::uint32_t* out, int count)
{
    switch (activeIsa()) {
#if SUNVALE_GPU_X86
    case Isa::Avx512:
        return lookupSixteenAvx512(in, inOr, table.neighbourhoods(), out, count);
    case Isa::Avx2:
        return lookupEightAvx2(in, inOr, table.neighbourhoods(), out, count);
    case Isa::Sse2:
        return lookupSse2(in, inOr, table.texels(), table.stride(), out, count);
#endif
    default:
        return lookupFixedScalar(in, inOr, table.texels(), table.stride(), out, count);
    }
}

void lookup(const std::uint32_t* in, std::uint32_t inOr, const std::uint32_t* table, int tableStride,
            std::uint32_t tableOr, std::uint32_t* out, int count)
{
    (void)tableOr; // the table's alpha is never read: the output keeps the input's
    // A temporary table, so at the AVX2 and AVX-512 levels the neighbourhoods are built again on
    // each call. For many rows, one LookupTable passed to the other overload does that work once.
    const LookupTable prepared(table, tableStride);
    lookup(in, inOr, prepared, out, count);
}

// Works from normalised coordinates in double and accepts other table sizes than 512, unlike the
// fast forms. The table mask is applied to the texels, but only their colour is used.
void lookupReference(const std::uint32_t* in, std::uint32_t inOr, const std::uint32_t* table, int tableWidth,
                     int tableHeight, int tableStride, std::uint32_t tableOr, std::uint32_t* out, int count)
{
    // Bilinear sample of the table at normalised (u, v), edges clamped, per channel.
    auto sample = [&](double u, double v, double* rgb) {
        // Texel i has its centre at (i + 0.5) / width, so subtracting 0.5 makes whole numbers fall
        // on texels.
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
        // Blue spans 63 steps between 64 tiles. Level 128 gives 31.62, so tiles 31 and 32 are
        // mixed. If the position is whole, floor and ceil name the same tile and the mix has no
        // effect.
        const double beta = b * 63.0;
        const double l1 = std::floor(beta), l2 = std::ceil(beta);
        // Splits the tile number into its place in the 8 x 8 grid: tile 31 is row 3, column 7.
        const double row1 = std::floor(l1 / 8.0), col1 = l1 - 8.0 * row1;
        const double row2 = std::floor(l2 / 8.0), col2 = l2 - 8.0 * row2;
        // Red runs from the centre of the tile's first texel to the centre of its last, 63 texels
        // further on. The half-texel inset keeps the bilinear sample from picking up a
        // neighbouring tile.
        const double x1 = col1 * 0.125 + 0.5 / 512.0 + (0.125 - 1.0 / 512.0) * r;
        const double y1 = row1 * 0.125 + 0.5 / 512.0 + (0.125 - 1.0 / 512.0) * g;
        const double x2 = col2 * 0.125 + 0.5 / 512.0 + (0.125 - 1.0 / 512.0) * r;
        const double y2 = row2 * 0.125 + 0.5 / 512.0 + (0.125 - 1.0 / 512.0) * g;
        double s1[3], s2[3];
        sample(x1, y1, s1);
        sample(x2, y2, s2);
        // The share of the second tile, 0.62 in the example above, which is the 159 / 255 that
        // levelSplit stores for level 128.
        const double f = beta - std::floor(beta);
        std::uint32_t o = p & 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            o |= quantise(s1[c] + (s2[c] - s1[c]) * f) << (8 * c);
        out[i] = o;
    }
}

// Returns true when every pixel had full alpha after the mask, and also for an empty row. The
// whole row is converted in either case.
bool toDisplay(const std::uint32_t* in, std::uint32_t inOr, std::uint32_t* out, int count)
{
    switch (activeIsa()) {
#if SUNVALE_GPU_X86
    case Isa::Avx512:
    case Isa::Avx2:
        return toDisplayAvx2(in, inOr, out, count);
    case Isa::Sse2:
        return toDisplaySse2(in, inOr, out, count);
#endif
    default:
        return toDisplayScalar(in, inOr, out, count);
    }
}

// Multiplies by alpha in double and rounds once per channel. It writes the same byte order and
// gives the same return value as the fast forms.
bool toDisplayReference(const std::uint32_t* in, std::uint32_t inOr, std::uint32_t* out, int count)
{
    bool opaque = true;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = in[i] | inOr;
        const std::uint32_t a = channel(p, 3);
        // The flag can only go from true to false, so one translucent pixel settles the result for
        // the row.
        opaque = opaque && a == 255;
        const double alpha = a / 255.0;
        out[i] = (a << 24) | (quantise(channel(p, 0) / 255.0 * alpha) << 16)
                 | (quantise(channel(p, 1) / 255.0 * alpha) << 8) | quantise(channel(p, 2) / 255.0 * alpha);
    }
    return opaque;
}

// The coefficients are computed once here and shared by whichever form runs, so the tail pixels of
// a row use the same numbers as its vector part.
void hueRotation(const std::uint32_t* in, std::uint32_t* out, int count, float hueAdjust, float opacity)
{
    const HueCoefficients k = hueCoefficients(hueAdjust, opacity);
    switch (activeIsa()) {
#if SUNVALE_GPU_X86
    case Isa::Avx512:
    case Isa::Avx2:
        return hueRotationAvx2(in, out, count, k);
    case Isa::Sse2:
        return hueRotationSse2(in, out, count, k);
#endif
    default:
        return hueRotationScalar(in, out, count, k);
    }
}

// Works on a 0..1 scale and applies the opacity after the matrix, where the fast forms fold it
// into the coefficients.
void hueRotationReference(const std::uint32_t* in, std::uint32_t* out, int count, float hueAdjust, float opacity)
{
    const HueMatrix m = hueMatrix(hueAdjust);
    const std::uint32_t alpha = quantise(opacity) << 24;
    for (int i = 0; i < count; ++i) {
        const float r = float(channel(in[i], 0)) / 255.0f;
        const float g = float(channel(in[i], 1)) / 255.0f;
        const float b = float(channel(in[i], 2)) / 255.0f;
        // The matrix is applied without clamping; negative or too large results are limited in
        // quantise, after the opacity.
        const float R = r * m.m0 + g * m.m1 + b * m.m2;
        const float G = r * m.m2 + g * m.m0 + b * m.m1;
        const float B = r * m.m1 + g * m.m2 + b * m.m0;
        out[i] = quantise(R * opacity) | (quantise(G * opacity) << 8) | (quantise(B * opacity) << 16) | alpha;
    }
}

void sampleRows(const std::uint32_t* src, int srcWidth, int srcHeight, int srcStride, std::uint32_t srcOr,
                const SampleMap& map, int y0, int y1, std::uint32_t* out, int outStride, int outWidth)
{
#if SUNVALE_GPU_X86
    // This comparison depends on the order of the enumerators, so AVX-512 takes the AVX2 code as
    // well.
    if (activeIsa() >= Isa::Avx2) {
        // Whole-column maps (crops) keep their exact row copies and vertical-only
        // path, which never samples across a row.
        if (wholeColumns(map, srcWidth, outWidth) || outWidth <= 0 || y1 <= y0 || srcWidth <= 0 || srcHeight <= 0)
            return sampleRowsWith(verticalAvx2, horizontalSse2, src, srcWidth, srcHeight, srcStride, srcOr, map,
                                  y0, y1, out, outStride, outWidth);
        // Everything that needs mixing across columns goes to the fixed-point form, whose results
        // can differ slightly from the float path because it rounds at each step.
        return sampleRowsFixedAvx2(src, srcWidth, srcHeight, srcStride, srcOr, map, y0, y1, out, outStride,
                                   outWidth);
    }
    // On x86 this leaves the scalar functions to a forced scalar level.
    if (activeIsa() != Isa::Scalar)
        return sampleRowsWith(verticalSse2, horizontalSse2, src, srcWidth, srcHeight, srcStride, srcOr, map, y0,
                              y1, out, outStride, outWidth);
#endif
    sampleRowsWith(verticalScalar, horizontalScalar, src, srcWidth, srcHeight, srcStride, srcOr, map, y0, y1, out,
                   outStride, outWidth);
}

// Computes each pixel on its own in double, with no shared column table and no snapping of row
// weights, rounding once per channel at the end.
void sampleRowsReference(const std::uint32_t* src, int srcWidth, int srcHeight, int srcStride, std::uint32_t srcOr,
                         const SampleMap& map, int y0, int y1, std::uint32_t* out, int outStride, int outWidth)
{
    for (int y = y0; y < y1; ++y) {
        // Positions beyond the source are clamped to the edge rows, and the lower neighbour is
        // clamped separately, so the last row mixes with itself.
        const double py = std::clamp(map.ay * y + map.by, 0.0, double(srcHeight - 1));
        const int r0 = int(std::floor(py)), r1 = std::min(r0 + 1, srcHeight - 1);
        const double fy = py - r0;
        const std::uint32_t* top = src + std::ptrdiff_t(r0) * srcStride;
        const std::uint32_t* bottom = src + std::ptrdiff_t(r1) * srcStride;
        std::uint32_t* o = out + std::ptrdiff_t(y - y0) * outStride;
        for (int x = 0; x < outWidth; ++x) {
            const double px = std::clamp(map.ax * x + map.bx, 0.0, double(srcWidth - 1));
            const int c0 = int(std::floor(px)), c1 = std::min(c0 + 1, srcWidth - 1);
            const double fx = px - c0;
            std::uint32_t v = 0;
            for (int c = 0; c < 4; ++c) {
                const double t00 = channel(top[c0] | srcOr, c), t01 = channel(top[c1] | srcOr, c);
                const double t10 = channel(bottom[c0] | srcOr, c), t11 = channel(bottom[c1] | srcOr, c);
                const double s = (t00 * (1 - fx) + t01 * fx) * (1 - fy) + (t10 * (1 - fx) + t11 * fx) * fy;
                // The mixed value is on the 0..255 scale and quantise expects 0..1, hence the
                // division.
                v |= quantise(s / 255.0) << (8 * c);
            }
            o[x] = v;
        }
    }
}

// Tells whether rows y0 to y1 - 1 are plain copies of consecutive source rows, so a caller can use
// the source in place of sampling. firstRow and column are written only when the answer is true.
bool sampledRowsAreCopies(const SampleMap& map, int srcWidth, int srcHeight, int outWidth, int y0, int y1,
                          int& firstRow, int& column)
{
    if (y1 <= y0 || outWidth <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return false;
    const bool shiftX = wholeColumns(map, srcWidth, outWidth);
    // The band must not drift by more than the snap across its rows, so that what
    // holds at its first row holds at every one.
    constexpr double kSnap = 1.0 / 1024.0;
    // Over 50 rows a scale of 1.00001 drifts by 0.0005, under the limit of about 0.00098, and
    // passes; over 100 rows it drifts by 0.001 and is refused.
    if (!shiftX || std::abs(map.ay - 1.0) * double(y1 - y0) >= kSnap)
        return false;
    auto copiedRow = [&](int y, int& row) {
        const double pos = map.ay * y + map.by;
        // Positions outside the source are refused, not clamped: clamping would repeat an edge
        // row, and the band would no longer be a run of consecutive rows.
        if (pos < 0 || pos > double(srcHeight - 1))
            return false;
        const Axis a = axisAt(pos, srcHeight);
        if (a.f < float(kSnap))
            row = a.i0;
        else if (a.f > 1.0f - float(kSnap))
            row = a.i1;
        else
            return false;
        return true;
    };
    int first = 0, last = 0;
    // Both ends must snap to a row, and the rows between them must number as many as the band has.
    // Otherwise a row would be skipped or repeated on the way.
    if (!copiedRow(y0, first) || !copiedRow(y1 - 1, last) || last - first != y1 - 1 - y0)
        return false;
    firstRow = first;
    // The offset is known to be whole and not negative here, so the cast loses nothing.
    column = int(map.bx);
    return true;
}

// Maps output pixel centres to source pixel centres. The destination sizes must not be zero, as
// they are divisors.
SampleMap stretchMap(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    const double ax = double(srcWidth) / dstWidth, ay = double(srcHeight) / dstHeight;
    // This is (x + 0.5) * ax - 0.5 written as a scale and an offset. Halving 100 columns to 50
    // gives ax = 2 and an offset of 0.5, so pixel 0 averages columns 0 and 1. Equal sizes give
    // scale 1 and offset 0, which the samplers treat as a copy.
    return {ax, 0.5 * ax - 0.5, ay, 0.5 * ay - 0.5};
}

} // namespace gpu::kernels
