// Hue rotation with opacity (programs::hueRotation()): the colour turned about the
// grey axis by (hueAdjust - 1) half turns, then scaled by the opacity, which also
// becomes the alpha.
#include "platform/gpu/kernels/Isa.h"

namespace gpu::kernels {

using internal::channel;
using internal::quantise;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The rotation matrix has just three distinct entries. Its rows are (m0, m1, m2) for red, (m2, m0,
// m1) for green and (m1, m2, m0) for blue, and every form below must keep that cyclic order.
struct HueMatrix {
    float m0, m1, m2;
};

HueMatrix hueMatrix(float hueAdjust)
{
    // An adjustment of 1 gives angle 0 and the identity matrix; 0 and 2 both give a half turn,
    // where m0 is -1/3 and m1 and m2 are 2/3.
    const float t = (hueAdjust - 1.0f) * float(kPi);
    const float c = std::cos(t), s = std::sin(t);
    const float k = (1.0f - c) / 3.0f;
    const float q = s * std::sqrt(1.0f / 3.0f);
    // The three entries add up to c + 3k = 1, so a grey pixel keeps its level until the opacity is
    // applied.
    return {c + k, k - q, k + q};
}

// The fast forms work on 0..255 values directly: the matrix is scaled by the opacity
// once, which moves a result by far less than a level except next to a rounding edge.
struct HueCoefficients {
    // Matrix entries already multiplied by the opacity; `alpha` is already shifted into the top
    // byte, ready to be ORed into a pixel.
    float k0, k1, k2;
    std::uint32_t alpha;
};

HueCoefficients hueCoefficients(float hueAdjust, float opacity)
{
    const HueMatrix m = hueMatrix(hueAdjust);
    // An opacity of 0.5 halves each entry and rounds to alpha level 128, stored as 0x80000000.
    return {m.m0 * opacity, m.m1 * opacity, m.m2 * opacity, quantise(opacity) << 24};
}

inline std::uint32_t hueLevel(float v)
{
    // Rotation can push a channel out of range: a half turn takes pure red to -85, 170, 170, and
    // the -85 becomes 0. Clamping first also keeps the value non-negative, so truncating after
    // adding 0.5 rounds to nearest, and 255.5 still gives 255.
    v = std::clamp(v, 0.0f, 255.0f);
    return std::uint32_t(v + 0.5f);
}

// The input alpha is never read; every output pixel gets the alpha made from the opacity.
void hueRotationScalar(const std::uint32_t* in, std::uint32_t* out, int count, const HueCoefficients& k)
{
    for (int i = 0; i < count; ++i) {
        const float r = float(channel(in[i], 0)), g = float(channel(in[i], 1)), b = float(channel(in[i], 2));
        const std::uint32_t R = hueLevel(r * k.k0 + g * k.k1 + b * k.k2);
        const std::uint32_t G = hueLevel(r * k.k2 + g * k.k0 + b * k.k1);
        const std::uint32_t B = hueLevel(r * k.k1 + g * k.k2 + b * k.k0);
        // No masking is needed, since hueLevel returns at most 255 and a channel cannot spill into
        // the next.
        out[i] = R | (G << 8) | (B << 16) | k.alpha;
    }
}

#if SUNVALE_GPU_X86
// Takes four pixels at a time, with each channel in its own register, and adds the products in the
// scalar form's order.
void hueRotationSse2(const std::uint32_t* in, std::uint32_t* out, int count, const HueCoefficients& k)
{
    const __m128i mask = _mm_set1_epi32(0xFF), alpha = _mm_set1_epi32(int(k.alpha));
    const __m128 k0 = _mm_set1_ps(k.k0), k1 = _mm_set1_ps(k.k1), k2 = _mm_set1_ps(k.k2);
    const __m128 lo = _mm_setzero_ps(), hi = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128 r = _mm_cvtepi32_ps(_mm_and_si128(v, mask));
        const __m128 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 8), mask));
        const __m128 b = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 16), mask));
        __m128 R = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r, k0), _mm_mul_ps(g, k1)), _mm_mul_ps(b, k2));
        __m128 G = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r, k2), _mm_mul_ps(g, k0)), _mm_mul_ps(b, k1));
        __m128 B = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r, k1), _mm_mul_ps(g, k2)), _mm_mul_ps(b, k0));
        // The clamp has to come before the half is added; the other way round, 255 could not be
        // exceeded but the rounding offset would be lost at the top and negatives would be treated
        // differently from hueLevel.
        R = _mm_add_ps(_mm_min_ps(_mm_max_ps(R, lo), hi), half);
        G = _mm_add_ps(_mm_min_ps(_mm_max_ps(G, lo), hi), half);
        B = _mm_add_ps(_mm_min_ps(_mm_max_ps(B, lo), hi), half);
        // The truncating conversion is required because 0.5 has already been added; a rounding
        // conversion would round twice and could turn 255.5 into 256, which would run into the
        // next channel's byte.
        const __m128i o = _mm_or_si128(
            _mm_or_si128(_mm_cvttps_epi32(R), _mm_slli_epi32(_mm_cvttps_epi32(G), 8)),
            _mm_or_si128(_mm_slli_epi32(_mm_cvttps_epi32(B), 16), alpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), o);
    }
    // The remaining zero to three pixels use the same coefficients, so the trigonometry is not
    // repeated.
    hueRotationScalar(in + i, out + i, count - i, k);
}

// Must only run on a CPU with AVX2. The steps are those of the SSE2 form on eight pixels; each
// stays within its own 32-bit element, so no reordering across lanes is needed.
__attribute__((target("avx2"))) void hueRotationAvx2(const std::uint32_t* in, std::uint32_t* out, int count,
                                                      const HueCoefficients& k)
{
    const __m256i mask = _mm256_set1_epi32(0xFF), alpha = _mm256_set1_epi32(int(k.alpha));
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
    // The last zero to seven pixels go to the SSE2 form, which passes what is left after a group
    // of four to the scalar form.
    hueRotationSse2(in + i, out + i, count - i, k);
}
#endif

// The forms as the table holds them: the coefficients are worked out once per call.
template <void (*Form)(const std::uint32_t*, std::uint32_t*, int, const HueCoefficients&)>
void hueRotationWith(const std::uint32_t* in, std::uint32_t* out, int count, float hueAdjust, float opacity)
{
    // `Form` is a template argument, so each instantiation is a plain function with the
    // HueRotationFn signature whose address can be stored in the table.
    Form(in, out, count, hueCoefficients(hueAdjust, opacity));
}

} // namespace

namespace internal {

// An AVX-512 CPU gets the AVX2 form, and a build without x86 support gets the scalar one.
HueRotationFn hueRotationForm(Isa isa)
{
    switch (isa) {
#if SUNVALE_GPU_X86
    case Isa::Avx512:
    case Isa::Avx2:
        return hueRotationWith<hueRotationAvx2>;
    case Isa::Sse2:
        return hueRotationWith<hueRotationSse2>;
#endif
    default:
        return hueRotationWith<hueRotationScalar>;
    }
}

} // namespace internal

void hueRotation(const std::uint32_t* in, std::uint32_t* out, int count, float hueAdjust, float opacity)
{
    internal::activeForms().hueRotation(in, out, count, hueAdjust, opacity);
}

// The reference, in float on levels scaled to 0..1: the rotation matrix, then the
// opacity, each channel rounded once. The fast forms fold the opacity into the
// matrix and stay within one level of it.
void hueRotationReference(const std::uint32_t* in, std::uint32_t* out, int count, float hueAdjust, float opacity)
{
    const HueMatrix m = hueMatrix(hueAdjust);
    const std::uint32_t alpha = quantise(opacity) << 24;
    for (int i = 0; i < count; ++i) {
        const float r = float(channel(in[i], 0)) / 255.0f;
        const float g = float(channel(in[i], 1)) / 255.0f;
        const float b = float(channel(in[i], 2)) / 255.0f;
        const float R = r * m.m0 + g * m.m1 + b * m.m2;
        const float G = r * m.m2 + g * m.m0 + b * m.m1;
        const float B = r * m.m1 + g * m.m2 + b * m.m0;
        // The opacity is applied before quantise clamps, as in the fast forms. A rotated value of
        // 1.2 at opacity 0.5 gives 0.6, level 153; clamping it to 1 first would give 128.
        out[i] = quantise(R * opacity) | (quantise(G * opacity) << 8) | (quantise(B * opacity) << 16) | alpha;
    }
}

} // namespace gpu::kernels
