#include "platform/image/Orientation.h"

#include <QColorSpace>

#include <algorithm>
#include <utility>

namespace imageio {
namespace {

// Tiles keep both the rows read and the rows written in cache when the
// orientation swaps the axes.
constexpr int kTile = 64;

// Writes dst(x, y) = src(sx, sy) for the orientations that swap the axes, where
// sx runs along y and sy along x:
//   5: src(y, x)            6: src(y, H-1-x)
//   7: src(W-1-y, H-1-x)    8: src(W-1-y, x)
void transposeInto(const QImage& src, QImage& dst, bool flipSrcX, bool flipSrcY)
{
    const int sw = src.width();
    const int sh = src.height();
    const qsizetype srcStride = src.bytesPerLine() / 4;
    const auto* s = reinterpret_cast<const quint32*>(src.constBits());
    for (int ty = 0; ty < sw; ty += kTile) {
        const int yEnd = std::min(ty + kTile, sw);
        for (int tx = 0; tx < sh; tx += kTile) {
            const int xEnd = std::min(tx + kTile, sh);
            for (int y = ty; y < yEnd; ++y) {
                auto* d = reinterpret_cast<quint32*>(dst.scanLine(y));
                const int sx = flipSrcX ? sw - 1 - y : y;
                for (int x = tx; x < xEnd; ++x) {
                    const int sy = flipSrcY ? sh - 1 - x : x;
                    d[x] = s[sy * srcStride + sx];
                }
            }
        }
    }
}

} // namespace

QSize orientedSize(QSize stored, int orientation)
{
    return orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
}

QImage applyOrientation(QImage image, int orientation)
{
    if (orientation < 2 || orientation > 8 || image.isNull())
        return image;
    if (image.depth() != 32)
        image = image.convertToFormat(QImage::Format_RGBA8888);
    const int w = image.width();
    const int h = image.height();

    if (orientation <= 4) {
        // In place: rows reversed (2, 3), row order reversed (3, 4).
        if (orientation == 2 || orientation == 3) {
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
                std::reverse(row, row + w);
            }
        }
        if (orientation == 3 || orientation == 4) {
            for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
                auto* a = reinterpret_cast<quint32*>(image.scanLine(top));
                auto* b = reinterpret_cast<quint32*>(image.scanLine(bottom));
                std::swap_ranges(a, a + w, b);
            }
        }
        return image;
    }

    QImage upright(h, w, image.format());
    if (upright.isNull())
        return {};
    upright.setDevicePixelRatio(image.devicePixelRatio());
    upright.setColorSpace(image.colorSpace());
    const bool flipSrcX = orientation == 7 || orientation == 8;
    const bool flipSrcY = orientation == 6 || orientation == 7;
    transposeInto(image, upright, flipSrcX, flipSrcY);
    return upright;
}

} // namespace imageio
