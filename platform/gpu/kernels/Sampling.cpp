// Bilinear sampling of a picture with clamped edges (sampleRows), the test for bands
// that are plain row copies, and the map of a stretch.
#include "platform/gpu/kernels/Isa.h"

#include <cstring>
#include <vector>

namespace gpu::kernels {

using internal::channel;
using internal::quantise;

namespace {

struct Axis {
    int i0, i1;
    float f;
};

inline Axis axisAt(double pos, int size)
{
    pos = std::clamp(pos, 0.0, double(size - 1));
    const int i0 = int(std::floor(pos));
    return {i0, std::min(i0 + 1, size - 1), float(pos - i0)};
}

bool isWholePixelShift(double a, double b) { return a == 1.0 && b == std::floor(b); }

// The output's columns are source columns, all inside the source (a crop's map).
bool wholeColumns(const SampleMap& map, int srcWidth, int outWidth)
{
    return isWholePixelShift(map.ax, map.bx) && map.bx >= 0 && map.bx + outWidth - 1 <= srcWidth - 1;
}

void copyRowOr(const std::uint32_t* src, std::uint32_t srcOr, std::uint32_t* out, int count)
{
    if (srcOr == 0) {
        std::memcpy(out, src, std::size_t(count) * 4);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = src[i] | srcOr;
}

using VerticalFn = void (*)(const std::uint32_t*, const std::uint32_t*, std::uint32_t, float, float*, int);
using HorizontalFn = void (*)(const float*, const Axis*, std::uint32_t*, int);

void verticalScalar(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t srcOr, float fy,
                    float* out, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t a = top[i] | srcOr, b = bottom[i] | srcOr;
        for (int c = 0; c < 4; ++c) {
            const float va = float(channel(a, c)), vb = float(channel(b, c));
            out[4 * i + c] = va + (vb - va) * fy;
        }
    }
}

void horizontalScalar(const float* row, const Axis* cols, std::uint32_t* out, int count)
{
    for (int x = 0; x < count; ++x) {
        const float* p0 = row + 4 * cols[x].i0;
        const float* p1 = row + 4 * cols[x].i1;
        std::uint32_t o = 0;
        for (int c = 0; c < 4; ++c) {
            const float v = p0[c] + (p1[c] - p0[c]) * cols[x].f;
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
        const __m128 p0 = _mm_loadu_ps(row + 4 * cols[x].i0);
        const __m128 p1 = _mm_loadu_ps(row + 4 * cols[x].i1);
        __m128 v = _mm_add_ps(p0, _mm_mul_ps(_mm_sub_ps(p1, p0), _mm_set1_ps(cols[x].f)));
        v = _mm_add_ps(_mm_min_ps(_mm_max_ps(v, lo), hi), half);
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
        const __m256 a0 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(a));
        const __m256 a1 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(a, 8)));
        const __m256 b0 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(b));
        const __m256 b1 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(b, 8)));
        _mm256_storeu_ps(out + 4 * i, _mm256_add_ps(a0, _mm256_mul_ps(_mm256_sub_ps(b0, a0), w)));
        _mm256_storeu_ps(out + 4 * i + 8, _mm256_add_ps(a1, _mm256_mul_ps(_mm256_sub_ps(b1, a1), w)));
    }
    verticalSse2(top + i, bottom + i, srcOr, fy, out + 4 * i, count - i);
}

// Fixed-point bilinear sampling for the preview's stretches. Levels are carried as
// 16-bit values with 7 fraction bits (level * 128, at most 32640) and weights as Q15,
// so one rounding multiply (a + (b - a) * w) per axis handles sixteen channels at a
// time; each step rounds to 1/256 of a level, far inside the tolerance of the float
// forms. The axis with more work goes second: enlarging rows are interpolated once
// per source row and kept, shrinking ones once per output row.
constexpr int kQ15One = 32768;

inline std::int16_t weightQ15(float f)
{
    return std::int16_t(std::min(32767, int(std::lround(double(f) * kQ15One))));
}

inline std::int16_t lerpQ7(int a, int b, int w)
{
    return std::int16_t(a + (((b - a) * w + (1 << 14)) >> 15));
}

// Rows of bytes to Q7 levels, blended with weight w (Q15) towards `bottom`.
__attribute__((target("avx2"))) void blendRowsQ7(const std::uint32_t* top, const std::uint32_t* bottom,
                                                  std::uint32_t srcOr, std::int16_t w, std::int16_t* out, int count)
{
    const __m128i vo = _mm_set1_epi32(int(srcOr));
    const __m256i vw = _mm256_set1_epi16(w);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256i t = _mm256_slli_epi16(
            _mm256_cvtepu8_epi16(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i)), vo)), 7);
        const __m256i b = _mm256_slli_epi16(
            _mm256_cvtepu8_epi16(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i)), vo)), 7);
        const __m256i r = _mm256_add_epi16(t, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, t), vw));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), r);
    }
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
    std::vector<int> left;
    std::vector<std::int16_t> weights; // 16 per group of four pixels
    int lo = 0, hi = 0;
    double ax = 0, bx = 0;
    int srcWidth = -1, outWidth = -1;

    void prepare(const SampleMap& map, int srcW, int outW)
    {
        if (ax == map.ax && bx == map.bx && srcWidth == srcW && outWidth == outW)
            return;
        std::vector<Axis> axes(static_cast<std::size_t>(outW));
        lo = srcW - 1;
        hi = 0;
        for (int x = 0; x < outW; ++x) {
            axes[std::size_t(x)] = axisAt(map.ax * x + map.bx, srcW);
            lo = std::min(lo, axes[std::size_t(x)].i0);
            hi = std::max(hi, axes[std::size_t(x)].i1);
        }
        const int groups = (outW + 3) / 4;
        left.assign(std::size_t(groups) * 4, 0);
        weights.assign(std::size_t(groups) * 16, 0);
        for (int x = 0; x < outW; ++x) {
            // At the right edge i1 = i0 and the weight is 0: the texel past it is
            // read with no weight.
            left[std::size_t(x)] = axes[std::size_t(x)].i0 - lo;
            const int g = x / 4, k = x % 4;
            const int slot = (k & 1) * 8 + (k >> 1) * 4; // x, x+2 low lane; x+1, x+3 high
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
        const __m256i a = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * left[x]))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * left[x + 1])), 1);
        const __m256i b = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * left[x + 2]))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * left[x + 3])), 1);
        const __m256i p0 = _mm256_unpacklo_epi64(a, b), p1 = _mm256_unpackhi_epi64(a, b);
        const __m256i vw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 4 * x));
        const __m256i r = _mm256_add_epi16(p0, _mm256_mulhrs_epi16(_mm256_sub_epi16(p1, p0), vw));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), _mm256_permute4x64_epi64(r, 0xD8));
    }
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
    return _mm256_srli_epi16(_mm256_add_epi16(r, _mm256_set1_epi16(64)), 7);
}

// Two Q7 rows blended with weight w (Q15), rounded to bytes.
__attribute__((target("avx2"))) void verticalQ7ToBytes(const std::int16_t* top, const std::int16_t* bottom,
                                                        std::int16_t w, std::uint32_t* out, int count)
{
    const __m256i vw = _mm256_set1_epi16(w);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i lo = mixQ7ToLevels(top + 4 * i, bottom + 4 * i, vw);
        const __m256i hi = mixQ7ToLevels(top + 4 * i + 16, bottom + 4 * i + 16, vw);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8));
    }
    for (; i < count; ++i) {
        std::uint32_t v = 0;
        for (int c = 0; c < 4; ++c)
            v |= std::uint32_t((lerpQ7(top[4 * i + c], bottom[4 * i + c], w) + 64) >> 7) << (8 * c);
        out[i] = v;
    }
}

void sampleRowsFixedAvx2(const std::uint32_t* src, int srcWidth, int srcHeight, int srcStride, std::uint32_t srcOr,
                         const SampleMap& map, int y0, int y1, std::uint32_t* out, int outStride, int outWidth)
{
    thread_local FixedColumns cols;
    cols.prepare(map, srcWidth, outWidth);
    const int lo = cols.lo, span = cols.hi - cols.lo + 1;
    // Q7 rows, each with one pixel of zeros past its end for the right edge's read.
    thread_local std::vector<std::int16_t> line, rowA, rowB;
    if (map.ay >= 1.0) {
        // Shrinking (or equal) rows: blend the two source rows, then sample columns.
        line.assign(std::size_t(span + 1) * 4, 0);
        rowA.resize(std::size_t(outWidth + 8) * 4);
        for (int y = y0; y < y1; ++y) {
            const Axis ay = axisAt(map.ay * y + map.by, srcHeight);
            blendRowsQ7(src + std::ptrdiff_t(ay.i0) * srcStride + lo, src + std::ptrdiff_t(ay.i1) * srcStride + lo,
                        srcOr, weightQ15(ay.f), line.data(), span);
            horizontalQ7(line.data(), cols, rowA.data(), outWidth);
            verticalQ7ToBytes(rowA.data(), rowA.data(), 0, out + std::ptrdiff_t(y - y0) * outStride, outWidth);
        }
        return;
    }
    // Enlarging rows: each source row is sampled across once and kept while the
    // output rows between it and the next use it.
    line.assign(std::size_t(span + 1) * 4, 0);
    rowA.resize(std::size_t(outWidth + 8) * 4);
    rowB.resize(std::size_t(outWidth + 8) * 4);
    int haveA = -1, haveB = -1;
    // The sampled row `sy`, made if needed in the slot that does not hold `keep`.
    auto sampled = [&](int sy, int keep) -> const std::int16_t* {
        if (sy == haveA)
            return rowA.data();
        if (sy == haveB)
            return rowB.data();
        const bool intoA = haveA != keep;
        std::vector<std::int16_t>& slot = intoA ? rowA : rowB;
        const std::uint32_t* r = src + std::ptrdiff_t(sy) * srcStride + lo;
        blendRowsQ7(r, r, srcOr, 0, line.data(), span);
        horizontalQ7(line.data(), cols, slot.data(), outWidth);
        (intoA ? haveA : haveB) = sy;
        return slot.data();
    };
    for (int y = y0; y < y1; ++y) {
        const Axis ay = axisAt(map.ay * y + map.by, srcHeight);
        const std::int16_t w = weightQ15(ay.f);
        const std::int16_t* top = sampled(ay.i0, ay.i1);
        const std::int16_t* bottom = w == 0 ? top : sampled(ay.i1, ay.i0);
        verticalQ7ToBytes(top, bottom, w, out + std::ptrdiff_t(y - y0) * outStride, outWidth);
    }
}

#endif

void sampleRowsWith(VerticalFn vertical, HorizontalFn horizontal, const std::uint32_t* src, int srcWidth,
                    int srcHeight, int srcStride, std::uint32_t srcOr, const SampleMap& map, int y0, int y1,
                    std::uint32_t* out, int outStride, int outWidth)
{
    if (outWidth <= 0 || y1 <= y0 || srcWidth <= 0 || srcHeight <= 0)
        return;
    const bool shiftX = wholeColumns(map, srcWidth, outWidth);
    // The column table depends only on the map and the widths: bands of the same
    // picture reuse it.
    struct Columns {
        std::vector<Axis> axes;
        int lo = 0, hi = 0;
        double ax = 0, bx = 0;
        int srcWidth = -1, outWidth = -1;
    };
    thread_local Columns columns;
    thread_local std::vector<float> row;
    std::vector<Axis>& cols = columns.axes;
    if (!shiftX && (columns.ax != map.ax || columns.bx != map.bx || columns.srcWidth != srcWidth ||
                    columns.outWidth != outWidth)) {
        cols.resize(std::size_t(outWidth));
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
    if (!shiftX)
        row.resize(std::size_t(hi - lo + 1) * 4);
    for (int y = y0; y < y1; ++y) {
        const Axis ay = axisAt(map.ay * y + map.by, srcHeight);
        const std::uint32_t* top = src + std::ptrdiff_t(ay.i0) * srcStride;
        const std::uint32_t* bottom = src + std::ptrdiff_t(ay.i1) * srcStride;
        std::uint32_t* o = out + std::ptrdiff_t(y - y0) * outStride;
        // Whole columns and a row weight this close to 0 or 1 round to one of the
        // two rows, whatever the levels (255 / 1024 is well under half a level): a
        // copy, as with crops whose scale is a hair off 1.
        constexpr float kSnap = 1.0f / 1024.0f;
        if (shiftX && (ay.f < kSnap || ay.f > 1.0f - kSnap)) {
            copyRowOr((ay.f < kSnap ? top : bottom) + int(map.bx), srcOr, o, outWidth);
            continue;
        }
        if (shiftX) {
            // Whole columns: only the vertical weight matters.
            thread_local std::vector<float> line;
            line.resize(std::size_t(outWidth) * 4);
            vertical(top + int(map.bx), bottom + int(map.bx), srcOr, ay.f, line.data(), outWidth);
            for (int x = 0; x < outWidth; ++x) {
                std::uint32_t v = 0;
                for (int c = 0; c < 4; ++c)
                    v |= std::uint32_t(std::clamp(line[4 * x + c], 0.0f, 255.0f) + 0.5f) << (8 * c);
                o[x] = v;
            }
            continue;
        }
        vertical(top + lo, bottom + lo, srcOr, ay.f, row.data(), hi - lo + 1);
        horizontal(row.data(), cols.data(), o, outWidth);
    }
}

// The forms as the table holds them.
void sampleRowsScalar(const std::uint32_t* src, int srcWidth, int srcHeight, int srcStride, std::uint32_t srcOr,
                      const SampleMap& map, int y0, int y1, std::uint32_t* out, int outStride, int outWidth)
{
    sampleRowsWith(verticalScalar, horizontalScalar, src, srcWidth, srcHeight, srcStride, srcOr, map, y0, y1, out,
                   outStride, outWidth);
}

#if SUNVALE_GPU_X86
void sampleRowsSse2(const std::uint32_t* src, int srcWidth, int srcHeight, int srcStride, std::uint32_t srcOr,
                    const SampleMap& map, int y0, int y1, std::uint32_t* out, int outStride, int outWidth)
{
    sampleRowsWith(verticalSse2, horizontalSse2, src, srcWidth, srcHeight, srcStride, srcOr, map, y0, y1, out,
                   outStride, outWidth);
}

void sampleRowsAvx2(const std::uint32_t* src, int srcWidth, int srcHeight, int srcStride, std::uint32_t srcOr,
                    const SampleMap& map, int y0, int y1, std::uint32_t* out, int outStride, int outWidth)
{
    // Whole-column maps (crops) keep their exact row copies and vertical-only path,
    // which never samples across a row.
    if (wholeColumns(map, srcWidth, outWidth) || outWidth <= 0 || y1 <= y0 || srcWidth <= 0 || srcHeight <= 0)
        return sampleRowsWith(verticalAvx2, horizontalSse2, src, srcWidth, srcHeight, srcStride, srcOr, map, y0, y1,
                              out, outStride, outWidth);
    sampleRowsFixedAvx2(src, srcWidth, srcHeight, srcStride, srcOr, map, y0, y1, out, outStride, outWidth);
}
#endif

} // namespace

namespace internal {

SampleRowsFn sampleRowsForm(Isa isa)
{
    switch (isa) {
#if SUNVALE_GPU_X86
    case Isa::Avx512:
    case Isa::Avx2:
        return sampleRowsAvx2;
    case Isa::Sse2:
        return sampleRowsSse2;
#endif
    default:
        return sampleRowsScalar;
    }
}

} // namespace internal

void sampleRows(const std::uint32_t* src, int srcWidth, int srcHeight, int srcStride, std::uint32_t srcOr,
                const SampleMap& map, int y0, int y1, std::uint32_t* out, int outStride, int outWidth)
{
    internal::activeForms().sampleRows(src, srcWidth, srcHeight, srcStride, srcOr, map, y0, y1, out, outStride,
                                       outWidth);
}

// The reference, in double on the levels, one bilinear sample per output pixel and
// one rounding; the fast forms (float weights, or Q7 / Q15 fixed point for
// stretches) stay within one level of it.
void sampleRowsReference(const std::uint32_t* src, int srcWidth, int srcHeight, int srcStride, std::uint32_t srcOr,
                         const SampleMap& map, int y0, int y1, std::uint32_t* out, int outStride, int outWidth)
{
    for (int y = y0; y < y1; ++y) {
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
                v |= quantise(s / 255.0) << (8 * c);
            }
            o[x] = v;
        }
    }
}

bool sampledRowsAreCopies(const SampleMap& map, int srcWidth, int srcHeight, int outWidth, int y0, int y1,
                          int& firstRow, int& column)
{
    if (y1 <= y0 || outWidth <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return false;
    const bool shiftX = wholeColumns(map, srcWidth, outWidth);
    // The band must not drift by more than the snap across its rows, so that what
    // holds at its first row holds at every one.
    constexpr double kSnap = 1.0 / 1024.0;
    if (!shiftX || std::abs(map.ay - 1.0) * double(y1 - y0) >= kSnap)
        return false;
    auto copiedRow = [&](int y, int& row) {
        const double pos = map.ay * y + map.by;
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
    if (!copiedRow(y0, first) || !copiedRow(y1 - 1, last) || last - first != y1 - 1 - y0)
        return false;
    firstRow = first;
    column = int(map.bx);
    return true;
}

SampleMap stretchMap(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    const double ax = double(srcWidth) / dstWidth, ay = double(srcHeight) / dstHeight;
    return {ax, 0.5 * ax - 0.5, ay, 0.5 * ay - 0.5};
}

} // namespace gpu::kernels
