/*
 * Cuts, converts and scales images for the frame pipeline. The size calculation is kept apart from
 * the cropping, which centres the computed rectangle. Inputs that need no change are returned as
 * they are, so their pixels stay shared.
 */
#include "platform/camera/FrameShaping.h"

#include <QVideoFrame>
#include <QtGlobal>

#include <algorithm>

namespace camera {

QSize photoAspectSize(QSize frame, bool portrait)
{
    // 64-bit values keep the products below from overflowing for large sizes.
    const qint64 w = frame.width();
    const qint64 h = frame.height();
    if (w <= 0 || h <= 0)
        return {};
    // Target ratio num:den for width:height.
    const qint64 num = portrait ? 3 : 4;
    const qint64 den = portrait ? 4 : 3;
    // Cross-multiplying compares the ratios without fractions. For 1920x1080 in landscape, 5760
    // exceeds 4320, so the width becomes 8643 / 6 = 1440; in portrait it becomes 810.
    if (w * den > h * num) {
        // Too wide: keep the height, narrow the width (rounded to nearest).
        const qint64 cw = std::max<qint64>(1, (h * num * 2 + den) / (2 * den));
        return {int(cw), int(h)};
    }
    if (w * den < h * num) {
        // Too tall: the width stays and the height shrinks. In landscape 1280x1024 becomes
        // 1280x960.
        const qint64 ch = std::max<qint64>(1, (w * den * 2 + num) / (2 * num));
        return {int(w), int(ch)};
    }
    return frame;
}

QImage cropToPhotoAspect(const QImage& frame, bool portrait)
{
    if (frame.isNull())
        return frame;
    const QSize target = photoAspectSize(frame.size(), portrait);
    if (target == frame.size())
        return frame;
    // Half the surplus is cut from each side: 1920 narrowed to 810 starts at 555. An odd surplus
    // leaves the extra pixel on the right or bottom.
    const int x = (frame.width() - target.width()) / 2;
    const int y = (frame.height() - target.height()) / 2;
    return frame.copy(x, y, target.width(), target.height());
}

QImage toFrameFormat(const QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_RGBA8888 || image.format() == QImage::Format_RGBX8888)
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
}

QImage limitLongerSide(const QImage& image, int maxSide)
{
    if (image.isNull() || maxSide <= 0 || std::max(image.width(), image.height()) <= maxSide)
        return image;
    // The square box bounds whichever side is longer, so both orientations are handled alike.
    return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage uprightImage(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return {};
    // toImage applies the frame's turn and mirroring itself.
    return toFrameFormat(frame.toImage());
}

} // namespace camera
