// RGBA8888 words to the window's premultiplied 0xAARRGGBB.
#include "platform/gpu/kernels/Isa.h"

namespace gpu::kernels {

using internal::channel;
using internal::quantise;

namespace {

// c * a / 255 rounded to nearest, exactly (the same shift form as the blend).
inline std::uint32_t premultiplyByte(std::uint32_t c, std::uint32_t a)
{
    // The product is at most 255 * 255 + 128 = 65153, and adding its own high byte gives at most
    // 65407, so every step fits in 16 unsigned bits; the vector forms depend on that. With c = 200
    // and a = 128, p is 25728, p + 100 is 25828, and the result is 100 (the exact quotient is
    // 100.39).
    std::uint32_t p = c * a + 128;
    return (p + (p >> 8)) >> 8;
}

// Returns true when every pixel is opaque once `inOr` has been ORed in. A count of zero also
// returns true, which the vector forms need when their tail is empty.
bool toDisplayScalar(const std::uint32_t* in, std::uint32_t inOr, std::uint32_t* out, int count)
{
    // Alphas are ANDed together: one below 255 has at least one zero bit and clears it here for
    // good, so 0xFF survives only if all were 255.
    std::uint32_t alphas = 0xFFu;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = in[i] | inOr;
        const std::uint32_t a = p >> 24;
        alphas &= a;
        // Multiplying by 255/255 changes nothing, so an opaque pixel only has its red and blue
        // swapped: 0xFF102030 becomes 0xFF302010.
        if (a == 0xFFu) {
            out[i] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
            continue;
        }
        out[i] = (a << 24) | (premultiplyByte(channel(p, 0), a) << 16) | (premultiplyByte(channel(p, 1), a) << 8)
                 | premultiplyByte(channel(p, 2), a);
    }
    return alphas == 0xFFu;
}

#if SUNVALE_GPU_X86
// R and B trade places; G and A stay.
inline __m128i swapRedBlueSse2(__m128i v)
{
    // SSE2 has no general byte shuffle, so the swap is done with shifts and masks.
    const __m128i ga = _mm_set1_epi32(int(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
    return _mm_or_si128(_mm_and_si128(v, ga),
                        _mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, low), 16), _mm_and_si128(_mm_srli_epi32(v, 16), low)));
}

bool toDisplaySse2(const std::uint32_t* in, std::uint32_t inOr, std::uint32_t* out, int count)
{
    const __m128i vo = _mm_set1_epi32(int(inOr)), zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    __m128i alphas = alphaMask;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), vo);
        // Whole pixels are ANDed in, but the start value has no colour bits, so only alpha bits
        // can remain for the comparison at the end.
        alphas = _mm_and_si128(alphas, v);
        __m128i r = v;
        // The multiplication is skipped only when all four pixels are opaque; one translucent
        // pixel sends the whole group through it, which leaves its opaque neighbours unchanged.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, alphaMask), alphaMask)) != 0xFFFF) {
            __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
            // Selector 0xFF picks word 3 four times in each half, spreading each pixel's alpha
            // over its four 16-bit channels.
            const __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF);
            const __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF);
            // The low half of the product is the whole product here, as it never exceeds 65025.
            // The shifts below must be logical, because the sums can have the top bit set.
            lo = _mm_add_epi16(_mm_mullo_epi16(lo, alo), half);
            hi = _mm_add_epi16(_mm_mullo_epi16(hi, ahi), half);
            lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
            // Alpha itself is kept, not multiplied by itself.
            r = _mm_or_si128(_mm_andnot_si128(alphaMask, _mm_packus_epi16(lo, hi)), _mm_and_si128(v, alphaMask));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), swapRedBlueSse2(r));
    }
    // The tail is converted before the result is tested; calling it to the right of && could leave
    // the last pixels unwritten.
    const bool tail = toDisplayScalar(in + i, inOr, out + i, count - i);
    return tail && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaMask)) == 0xFFFF;
}

// Must only run on a CPU with AVX2. It does the same arithmetic as the SSE2 form, eight pixels at
// a time.
__attribute__((target("avx2"))) bool toDisplayAvx2(const std::uint32_t* in, std::uint32_t inOr,
                                                   std::uint32_t* out, int count)
{
    const __m256i vo = _mm256_set1_epi32(int(inOr)), zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128);
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    // Exchanges bytes 0 and 2 of each pixel. The byte shuffle works inside each 128-bit lane, so
    // the sixteen indices are given twice.
    const __m256i swap = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4,
                                          7, 10, 9, 8, 11, 14, 13, 12, 15);
    // Bytes 6-7 and 14-15 are the alpha words of the two widened pixels in a lane; each is
    // repeated over its pixel's four channels.
    const __m256i alphaLanes = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7,
                                                6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    __m256i alphas = alphaMask;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), vo);
        alphas = _mm256_and_si256(alphas, v);
        __m256i r = v;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(v, alphaMask), alphaMask)) != -1) {
            // Unpacking works per lane, so `lo` holds pixels 0, 1, 4, 5 and `hi` holds 2, 3, 6, 7.
            // The pack below is per lane too and restores the order.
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
    // Up to seven pixels remain: the SSE2 form takes a group of four if there is one and passes
    // the rest to the scalar form.
    const bool tail = toDisplaySse2(in + i, inOr, out + i, count - i);
    return tail && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, alphaMask)) == -1;
}
#endif

} // namespace

namespace internal {

// An AVX-512 CPU gets the AVX2 form. Without x86 support the vector cases are compiled out and the
// scalar form is returned.
ToDisplayFn toDisplayForm(Isa isa)
{
    switch (isa) {
#if SUNVALE_GPU_X86
    case Isa::Avx512:
    case Isa::Avx2:
        return toDisplayAvx2;
    case Isa::Sse2:
        return toDisplaySse2;
#endif
    default:
        return toDisplayScalar;
    }
}

} // namespace internal

bool toDisplay(const std::uint32_t* in, std::uint32_t inOr, std::uint32_t* out, int count)
{
    return internal::activeForms().toDisplay(in, inOr, out, count);
}

// The reference, in double on levels scaled to 0..1; the integer forms above round
// the same products the same way, so they match it bit for bit.
bool toDisplayReference(const std::uint32_t* in, std::uint32_t inOr, std::uint32_t* out, int count)
{
    bool opaque = true;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = in[i] | inOr;
        const std::uint32_t a = channel(p, 3);
        opaque = opaque && a == 255;
        // Only the colours are scaled by this; the alpha byte goes to the output as it was read.
        const double alpha = a / 255.0;
        out[i] = (a << 24) | (quantise(channel(p, 0) / 255.0 * alpha) << 16)
                 | (quantise(channel(p, 1) / 255.0 * alpha) << 8) | quantise(channel(p, 2) / 255.0 * alpha);
    }
    return opaque;
}

} // namespace gpu::kernels
