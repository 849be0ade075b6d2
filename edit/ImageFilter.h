#pragma once
// Image operations on still pictures: resizing, cropping, turning and mirroring.
// Every operation returns a new image and leaves its argument untouched. Sizes are
// in points; an image's scale is its devicePixelRatio (pixels per point).
#include <QImage>
#include <QSizeF>

class ImageFilter {
public:
    // The main screen's scale factor; set once at start from the toolkit's screen.
    static void setDisplayScale(qreal scale);
    static qreal displayScale();

    // Stretched (aspect ratio not kept) to ceil(w) x ceil(h) points at the display scale.
    static QImage resizeHD(const QImage& image, QSizeF size);
    // Stretched to ceil(w) x ceil(h) pixels at scale 1.
    static QImage resize(const QImage& image, QSizeF size);
    // The smallest aspect-preserving size covering `size`, at the display scale.
    static QImage minSize(const QImage& image, QSizeF size);
    // An upright, detached copy at the image's own size and scale.
    static QImage rewrite(const QImage& image);
    // The centred square, side = min(W, H) points, as an opaque image at scale 1.
    static QImage cropSquare(const QImage& image);

    // Turned by `radians`; positive angles turn counter-clockwise on screen. The result
    // is the turned pixel grid's bounding box (each side truncated) at the image's own
    // scale; whole quarter turns keep or swap the sides exactly. Mirrors keep the scale too.
    static QImage turn(const QImage& image, double radians);
    static QImage mirrorLeftRight(const QImage& image);
    static QImage mirrorTopBottom(const QImage& image);
    // The same for an image the caller gives up: its pixels are reused where the
    // result has the same size, which saves a full-resolution allocation.
    static QImage turn(QImage&& image, double radians);
    static QImage mirrorLeftRight(QImage&& image);
    static QImage mirrorTopBottom(QImage&& image);

    // Whether `radians` is a whole number of quarter turns, up to single-precision rounding.
    static bool isQuarterTurn(double radians);

    // Size in points: pixel size divided by the image's scale.
    static QSizeF pointSize(const QImage& image);
};
