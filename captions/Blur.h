#pragma once
// A Gaussian-like blur of an alpha mask: three box blurs in each direction,
// whose widths are chosen so that together they match a Gaussian of the given
// standard deviation. Used for text shadows.
#include <QImage>

namespace captions {

// Blurs the 8-bit mask in place (Format_Alpha8 or Format_Grayscale8). sigma in
// pixels; at most 0 leaves the mask as it is. Pixels outside the image count
// as transparent, so the mask needs a margin of about 3 × sigma to keep its
// edges.
void blurAlphaMask(QImage& mask, qreal sigma);

} // namespace captions
