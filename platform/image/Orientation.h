#pragma once
// Turning stored pixels upright according to an EXIF orientation value.
#include <QImage>
#include <QSize>

namespace imageio {

// The upright size of a picture stored as `stored` with this orientation
// (5..8 swap width and height).
QSize orientedSize(QSize stored, int orientation);

// The upright picture: 1 unchanged, 2 mirrored left to right, 3 turned by 180°,
// 4 mirrored top to bottom, 5 transposed, 6 turned 90° clockwise, 7 transversed,
// 8 turned 90° anticlockwise. Values outside 1..8 are taken as 1. Works on any
// 32-bit format and keeps it; other depths are converted to RGBA8888 first.
QImage applyOrientation(QImage image, int orientation);

} // namespace imageio
