/*
 * Draws an image into a rectangle chosen by the content mode, using a reduced copy when it appears
 * small. setImage converts the image and drops the copies; draw works out the target, and levelFor
 * makes and keeps the halved copies as they are needed. The first level is m_image itself, so the
 * levels have to be cleared whenever m_image changes.
 */
#include "platform/kit/controls/ImageView.h"

#include "platform/kit/Pictures.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kit {

ImageView::ImageView(const QRectF& frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const QImage& image) : View(QRectF())
{
    setUserInteractionEnabled(false);
    setImage(image);
    // Comes after setImage, because imageSize reads the stored image.
    setFrame(QRectF(QPointF(0, 0), imageSize()));
}

ImageView::~ImageView() = default;

void ImageView::setImage(const QImage& image, qreal scale)
{
    m_image = image;
    if (!m_image.isNull()) {
        // Drawing premultiplied ARGB is the raster engine's fast path.
        const bool opaque = !m_image.hasAlphaChannel();
        // A positive scale overrides the image's own ratio: 200 pixels at scale 2 measure 100
        // points.
        const qreal dpr = scale > 0 ? scale : m_image.devicePixelRatio();
        m_image = m_image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(dpr);
    }
    m_levels.clear();
    setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    setNeedsDisplay();
}

QSizeF ImageView::imageSize() const
{
    if (m_image.isNull())
        return QSizeF();
    return QSizeF(m_image.size()) / m_image.devicePixelRatio();
}

QSizeF ImageView::sizeThatFits(const QSizeF&) const
{
    return m_image.isNull() ? bounds().size() : imageSize();
}

QRectF ImageView::imageRect() const
{
    const QRectF b = bounds();
    const QSizeF s = imageSize();
    // Covers a null image and keeps the divisions below from dividing by zero.
    if (s.isEmpty())
        return QRectF();
    switch (m_mode) {
    case ContentMode::ScaleToFill:
        return b;
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
        const qreal kw = b.width() / s.width();
        const qreal kh = b.height() / s.height();
        // A 400 by 200 image in 100 by 100 bounds has ratios 0.25 and 0.5: fit takes 0.25 and
        // gives 100 by 50 at (0, 25), fill takes 0.5 and gives 200 by 100 at (-50, 0).
        const qreal k = m_mode == ContentMode::AspectFit ? std::min(kw, kh) : std::max(kw, kh);
        const QSizeF d = s * k;
        return QRectF(b.center() - QPointF(d.width() / 2, d.height() / 2), d);
    }
    case ContentMode::Center:
        return QRectF(b.center() - QPointF(s.width() / 2, s.height() / 2), s);
    case ContentMode::TopLeft:
        return QRectF(b.topLeft(), s);
    }
    return b;
}

// The reference points into m_levels and holds only until the levels are next extended or cleared.
const QImage& ImageView::levelFor(qreal pixelWidth) const
{
    // The smallest copy still at least as wide as it is drawn.
    if (m_levels.empty())
        m_levels.push_back(m_image);
    size_t i = 0;
    while (true) {
        const QImage& level = m_levels[i];
        // A 4000 by 3000 image drawn 600 pixels wide stops at the 1000 wide copy, since 500 would
        // be too few. The limit of 64 keeps thin images from being halved to nothing.
        if (level.width() / 2.0 < pixelWidth || level.width() < 64 || level.height() < 64)
            return m_levels[i];
        if (i + 1 == m_levels.size()) {
            QImage half = level.scaled(level.width() / 2, level.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Halving the ratio with the pixels leaves the size in points unchanged.
            half.setDevicePixelRatio(level.devicePixelRatio() / 2);
            m_levels.push_back(std::move(half));
        }
        ++i;
    }
}

void ImageView::draw(QPainter* painter, const QRectF&)
{
    if (m_image.isNull())
        return;
    // On a true result the copies are dropped, so that levelFor makes them anew from m_image as it
    // now stands.
    if (sharpenPicture(m_image))
        m_levels.clear();
    const QRectF target = imageRect();
    if (target.isEmpty())
        return;
    // Pixels the image covers on the device, from the painter's full transform.
    const QTransform device = painter->deviceTransform();
    // The root of the determinant is the mean scale of both axes: doubling each gives 4, hence 2.
    // It is unaffected by rotation, and the absolute value allows for mirroring.
    const qreal scale = std::sqrt(std::abs(device.determinant()));
    const QImage& level = levelFor(target.width() * scale);
    // What overflows the bounds (aspect fill, centre) shows unless the view
    // clips to its bounds.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, level);
    painter->restore();
}

} // namespace kit
