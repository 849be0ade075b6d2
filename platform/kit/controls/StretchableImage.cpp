#include "platform/kit/controls/StretchableImage.h"

#include "platform/kit/Pictures.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace kit {

QSizeF StretchableImage::size() const
{
    if (image.isNull())
        return QSizeF();
    return QSizeF(image.size()) / image.devicePixelRatio();
}

namespace {

// One axis: the source spans and the target spans of up to three slices.
struct Axis {
    std::array<qreal, 4> src{};
    std::array<qreal, 4> dst{};
};

Axis slices(qreal imageExtent, qreal cap, qreal from, qreal extent)
{
    Axis a;
    if (cap <= 0 || cap + 1 >= imageExtent) {
        // No caps: the whole image stretches.
        a.src = {0, 0, imageExtent, imageExtent};
        a.dst = {from, from, from + extent, from + extent};
        return a;
    }
    qreal left = cap;
    qreal right = imageExtent - cap - 1;
    // Narrower than both caps: the caps share the room in proportion.
    const qreal k = extent < left + right ? extent / (left + right) : 1.0;
    a.src = {0, left, left + 1, imageExtent};
    a.dst = {from, from + left * k, from + extent - right * k, from + extent};
    return a;
}

} // namespace

void StretchableImage::draw(QPainter& painter, const QRectF& target) const
{
    if (image.isNull() || target.isEmpty())
        return;
    // The caps are in points, so a sharper form slices the same way.
    const QImage shown = pictureForScreen(image);
    const qreal dpr = shown.devicePixelRatio();
    const QSizeF natural = size();
    const Axis h = slices(natural.width(), leftCapWidth, target.left(), target.width());
    const Axis v = slices(natural.height(), topCapHeight, target.top(), target.height());
    const bool smooth = painter.renderHints().testFlag(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const QRectF src(QPointF(h.src[size_t(i)] * dpr, v.src[size_t(j)] * dpr),
                             QPointF(h.src[size_t(i) + 1] * dpr, v.src[size_t(j) + 1] * dpr));
            const QRectF dst(QPointF(h.dst[size_t(i)], v.dst[size_t(j)]), QPointF(h.dst[size_t(i) + 1], v.dst[size_t(j) + 1]));
            if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0)
                continue;
            painter.drawImage(dst, shown, src);
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

} // namespace kit
