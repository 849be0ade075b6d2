// Screen blend: out = 1 - (1 - a)(1 - b) per channel, alpha included.
#include "platform/gpu/kernels/Isa.h"

namespace gpu::kernels {

using internal::channel;
using internal::quantise;

namespace {

// Exact in integers: 1 - (1 - a)(1 - b) at 8 bits is 255 - round((255 - a)(255 - b) / 255),
// and the division rounds exactly with the shift form below (no ties occur).
inline std::uint32_t screenByte(std::uint32_t a, std::uint32_t b)
{
    // The sum peaks at 255 * 255 + 128 = 65153, and adding its own high byte gives at most 65407,
    // so every step fits in 16 unsigned bits; the vector forms rely on this. For a = 100 and b =
    // 200: 155 * 55 + 128 = 8653, then (8653 + 33) >> 8 = 33, and the result is 222.
    std::uint32_t p = (255 - a) * (255 - b) + 128;
    p = (p + (p >> 8)) >> 8;
    return 255 - p;
}

// Finishes the pixels that screenBlendSse2 leaves over. A count of zero or less writes nothing.
void screenBlendScalar(const std::uint32_t* a, std::uint32_t aOr, const std::uint32_t* b, std::uint32_t bOr,
                       std::uint32_t* out, int count)
{
    for (int i = 0; i < count; ++i) {
        // The OR masks force bits on before blending: with aOr = 0xFF000000 the top channel of a
        // reads as 255, so that channel comes out as 255 whatever b holds.
        const std::uint32_t pa = a[i] | aOr, pb = b[i] | bOr;
        std::uint32_t o = 0;
        for (int c = 0; c < 4; ++c)
            o |= screenByte(channel(pa, c), channel(pb, c)) << (8 * c);
        out[i] = o;
    }
}

#if SUNVALE_GPU_X86
// Each block is loaded in full before its result is stored, so out may be the same pointer as a or
// b, but a partly overlapping range could overwrite pixels not yet read.
void screenBlendSse2(const std::uint32_t* a, std::uint32_t aOr, const std::uint32_t* b, std::uint32_t bOr,
                     std::uint32_t* out, int count)
{
    const __m128i ao = _mm_set1_epi32(int(aOr)), bo = _mm_set1_epi32(int(bOr));
    const __m128i ones = _mm_set1_epi8(-1), zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // XOR with all ones gives 255 - x in each byte, the inverted level that screenByte
        // multiplies.
        const __m128i na = _mm_xor_si128(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), ao), ones);
        const __m128i nb = _mm_xor_si128(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), bo), ones);
        // Keeping only the low 16 bits loses nothing, since the largest product is 65025.
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(na, zero), _mm_unpacklo_epi8(nb, zero));
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(na, zero), _mm_unpackhi_epi8(nb, zero));
        lo = _mm_add_epi16(lo, half);
        hi = _mm_add_epi16(hi, half);
        // The shifts must be logical: sums above 32767 would turn negative under an arithmetic
        // one.
        lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        // After the shift each lane holds 0 to 255, so the saturating pack never clamps; the final
        // XOR undoes the inversion.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(_mm_packus_epi16(lo, hi), ones));
    }
    // At most three pixels remain here.
    screenBlendScalar(a + i, aOr, b + i, bOr, out + i, count - i);
}

// The target attribute enables AVX2 for this function alone, so it must run only on a CPU that has
// it.
__attribute__((target("avx2"))) void screenBlendAvx2(const std::uint32_t* a, std::uint32_t aOr,
                                                      const std::uint32_t* b, std::uint32_t bOr,
                                                      std::uint32_t* out, int count)
{
    const __m256i ao = _mm256_set1_epi32(int(aOr)), bo = _mm256_set1_epi32(int(bOr));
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
    // Up to seven pixels remain: the SSE2 form takes four if it can, and its scalar tail the rest.
    screenBlendSse2(a + i, aOr, b + i, bOr, out + i, count - i);
}
#endif

} // namespace

namespace internal {

ScreenBlendFn screenBlendForm(Isa isa)
{
    switch (isa) {
#if SUNVALE_GPU_X86
    // AVX-512 shares the 256-bit form.
    case Isa::Avx512:
    case Isa::Avx2:
        return screenBlendAvx2;
    case Isa::Sse2:
        return screenBlendSse2;
#endif
    // Builds without the x86 forms always land here.
    default:
        return screenBlendReference;
    }
}

} // namespace internal

void screenBlend(const std::uint32_t* a, std::uint32_t aOr, const std::uint32_t* b, std::uint32_t bOr,
                 std::uint32_t* out, int count)
{
    internal::activeForms().screenBlend(a, aOr, b, bOr, out, count);
}

// The reference, in float on levels scaled to 0..1 and rounded once; the integer
// forms above give the same bytes for every input pair (screenByte).
void screenBlendReference(const std::uint32_t* a, std::uint32_t aOr, const std::uint32_t* b, std::uint32_t bOr,
                          std::uint32_t* out, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t pa = a[i] | aOr, pb = b[i] | bOr;
        std::uint32_t o = 0;
        for (int c = 0; c < 4; ++c) {
            // For levels 100 and 200 this gives about 0.8689, or 221.57 on the byte scale, which
            // rounds to the same 222 as screenByte.
            const float c0 = float(channel(pa, c)) / 255.0f, c1 = float(channel(pb, c)) / 255.0f;
            o |= quantise(1.0f - (1.0f - c1) * (1.0f - c0)) << (8 * c);
        }
        out[i] = o;
    }
}

} // namespace gpu::kernels
