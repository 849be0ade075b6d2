#pragma once
// An image drawn wider (or taller) than it is by keeping its end caps and
// stretching the point between them.
#include <QImage>
#include <QRectF>

class QPainter;

namespace kit {

struct StretchableImage {
    QImage image;
    // Caps in points (the image's pixels over its devicePixelRatio). The
    // stretched part is the one point after the left (top) cap; the right
    // (bottom) cap is the rest. A cap of 0 stretches the whole image along
    // that axis.
    qreal leftCapWidth = 0;
    qreal topCapHeight = 0;

    StretchableImage() = default;
    StretchableImage(QImage img, qreal left = 0, qreal top = 0)
        : image(std::move(img)), leftCapWidth(left), topCapHeight(top)
    {
    }

    bool isNull() const { return image.isNull(); }
    // Natural size in points.
    QSizeF size() const;
    // Draws into target, in up to nine slices.
    void draw(QPainter& painter, const QRectF& target) const;
};

} // namespace kit
