/*
 * Stretches an image by sampling horizontal bands of the output in parallel, each band writing
 * only its own rows.
 */
#include "platform/gpu/Resize.h"

#include "platform/gpu/Kernels.h"
#include "platform/gpu/detail/Internal.h"

#include <algorithm>

namespace gpu {

QImage resizeBilinear(const QImage& source, QSize size)
{
    if (source.isNull() || size.isEmpty())
        return {};
    const QImage src = detail::toPipelineFormat(source);
    QImage out = detail::allocateFrame(size, src.format());
    if (out.isNull())
        return {};
    const kernels::SampleMap map = kernels::stretchMap(src.width(), src.height(), size.width(), size.height());
    const auto* s = reinterpret_cast<const std::uint32_t*>(src.constBits());
    const int sStride = int(src.bytesPerLine() / 4);
    // Taken once before the split, because a non-const bits() call may detach the image.
    uchar* bits = out.bits();
    const qsizetype bpl = out.bytesPerLine();
    const int h = size.height();
    // A band covers up to about 16384 pixels but at least one row: width 1000 gives 16 rows, so
    // height 100 makes 7 bands, the last with 4 rows.
    const int rows = std::clamp(16384 / size.width(), 1, h);
    const int bands = (h + rows - 1) / rows;
    detail::workers().parallelFor(bands, [&](int b) {
        const int y0 = b * rows, y1 = std::min(h, y0 + rows);
        kernels::sampleRows(s, src.width(), src.height(), sStride, 0, map, y0, y1,
                            reinterpret_cast<std::uint32_t*>(bits + bpl * y0), int(bpl / 4), size.width());
    });
    return out;
}

} // namespace gpu
