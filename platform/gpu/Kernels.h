#pragma once
// The pixel kernels behind the stages, row by row. Each kernel has a plain reference
// (the `...Reference` functions), which computes on levels scaled to 0..1 in float or
// double exactly as its code reads and rounds once at the end, and fast forms: a
// scalar one, SSE2 (every x86-64) and AVX2 (when the CPU has it); the lookup, the
// costliest, also has an AVX-512 form. The fast forms work on 8-bit levels in
// integers or single precision; where that is exact (blend, display format) they
// match the reference bit for bit, elsewhere they stay within one level of it. The
// lookup's scalar, SSE2, AVX2 and AVX-512 forms all round the exact result, so they
// agree with each other bit for bit on every colour. The
// form is chosen with the instruction set, once, not per call.
// Pixels are RGBA8888 as 32-bit words (R in the lowest byte). `alphaOr` arguments are
// ORed into input pixels, so images without alpha (RGBX8888) read as opaque whatever
// their padding byte holds.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace gpu::kernels {

enum class Isa { Scalar, Sse2, Avx2, Avx512 };

// The instruction set the kernels use: the best the CPU has, unless forced.
Isa activeIsa();
// Forces an instruction set (clamped to what the CPU has); `useBestIsa` restores the
// automatic choice. For tests and benchmarks.
void forceIsa(Isa isa);
void useBestIsa();
const char* isaName(Isa isa);

// out = 1 - (1 - b)(1 - a) per channel.
void screenBlend(const std::uint32_t* a, std::uint32_t aOr, const std::uint32_t* b, std::uint32_t bOr,
                 std::uint32_t* out, int count);
void screenBlendReference(const std::uint32_t* a, std::uint32_t aOr, const std::uint32_t* b, std::uint32_t bOr,
                          std::uint32_t* out, int count);

// Colour lookup through a table image of 8 x 8 tiles (see LookupStage): blue picks
// two neighbouring tiles, red and green the position inside them, and the two
// bilinear samples are mixed by blue's fraction. The fast forms need a 512 x 512
// table; the reference samples a table of any size, in double precision, at
// normalised coordinates (half a texel in from each tile's edges).
//
// A table prepared once for the fast forms: besides the texels (not copied: they must
// outlive this object) it holds, built on first use, each texel's 2 x 2 neighbourhood
// interleaved per channel, so that one load and two multiply-adds interpolate red
// and green.
class LookupTable {
public:
    LookupTable(const std::uint32_t* texels, int stride);
    ~LookupTable();
    LookupTable(const LookupTable&) = delete;
    LookupTable& operator=(const LookupTable&) = delete;

    const std::uint32_t* texels() const { return m_texels; }
    int stride() const { return m_stride; }
    // 512 * 512 entries of 16 bytes, built on the calling thread if not built yet.
    const std::uint8_t* neighbourhoods() const;
    // Builds the neighbourhoods now, unless they are built, in parts that `run` may
    // hand to several threads: run(count, part) calls part(0 .. count - 1).
    using ParallelFor = std::function<void(int, const std::function<void(int)>&)>;
    void prepare(const ParallelFor& run) const;

private:
    struct Prepared;
    const std::uint32_t* m_texels;
    int m_stride;
    mutable std::once_flag m_once;
    mutable std::unique_ptr<Prepared> m_prepared;
};

void lookup(const std::uint32_t* in, std::uint32_t inOr, const LookupTable& table, std::uint32_t* out, int count);
// The same for one-off use: prepares the table on every call.
void lookup(const std::uint32_t* in, std::uint32_t inOr, const std::uint32_t* table, int tableStride,
            std::uint32_t tableOr, std::uint32_t* out, int count);
void lookupReference(const std::uint32_t* in, std::uint32_t inOr, const std::uint32_t* table, int tableWidth,
                     int tableHeight, int tableStride, std::uint32_t tableOr, std::uint32_t* out, int count);

// Hue rotation with opacity (programs::hueRotation()).
void hueRotation(const std::uint32_t* in, std::uint32_t* out, int count, float hueAdjust, float opacity);
void hueRotationReference(const std::uint32_t* in, std::uint32_t* out, int count, float hueAdjust,
                          float opacity);

// RGBA8888 words to the 32-bit format windows are drawn in: 0xAARRGGBB with the
// colour premultiplied by alpha (each channel c becomes round(c * a / 255)). Returns
// whether every output pixel is opaque, in which case the words are also valid
// opaque RGB32 (0xFFRRGGBB) and can be copied to the screen without blending.
bool toDisplay(const std::uint32_t* in, std::uint32_t inOr, std::uint32_t* out, int count);
bool toDisplayReference(const std::uint32_t* in, std::uint32_t inOr, std::uint32_t* out, int count);

// Bilinear sampling with clamped edges. Output pixel (x, y) samples the source at
// x' = ax * x + bx, y' = ay * y + by (pixel coordinates, texel centres at integers).
// Computes output rows [y0, y1) of width `outWidth` into `out` (stride `outStride`).
struct SampleMap {
    double ax, bx, ay, by;
};
void sampleRows(const std::uint32_t* src, int srcWidth, int srcHeight, int srcStride, std::uint32_t srcOr,
                const SampleMap& map, int y0, int y1, std::uint32_t* out, int outStride, int outWidth);
void sampleRowsReference(const std::uint32_t* src, int srcWidth, int srcHeight, int srcStride,
                         std::uint32_t srcOr, const SampleMap& map, int y0, int y1, std::uint32_t* out,
                         int outStride, int outWidth);
// Whether output rows [y0, y1) of width `outWidth` are, under `map`, exactly
// source rows firstRow, firstRow + 1, ... from column `column` on (a crop on whole
// pixels, or within the rounding sampleRows allows for a scale a hair off 1).
bool sampledRowsAreCopies(const SampleMap& map, int srcWidth, int srcHeight, int outWidth, int y0, int y1,
                          int& firstRow, int& column);
// The map that stretches a source of `src` pixels over `dst` pixels.
SampleMap stretchMap(int srcWidth, int srcHeight, int dstWidth, int dstHeight);

} // namespace gpu::kernels
