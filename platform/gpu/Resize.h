#pragma once
// Stretching an image to an exact size by bilinear sampling of pixel centres with the
// edges clamped: output pixel (x, y) samples the source at
// ((x + 0.5) * srcW / dstW - 0.5, (y + 0.5) * srcH / dstH - 0.5).
// SIMD, rows split across the pipeline's worker threads.
#include <QImage>
#include <QSize>

namespace gpu {

// Takes RGBA8888 or RGBX8888 (anything else is converted first) and returns the same
// format at exactly `size`. An empty size or a null image gives a null image.
QImage resizeBilinear(const QImage& src, QSize size);

} // namespace gpu
