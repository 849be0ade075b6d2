#pragma once
// Pictures tagged with another colour space (an embedded ICC profile: Adobe RGB,
// Display P3, any RGB matrix/curve profile) are turned into sRGB as they are
// decoded, so the preview, the light and the saved picture show the same colours.
// Untagged pictures and those already in sRGB are left alone at no cost; a
// profile that cannot be used counts as no profile.
#include "platform/image/JpegHeader.h"

#include <QByteArray>
#include <QColorSpace>
#include <QImage>

namespace imageio {

// A JPEG's ICC profile put together from its APP2 "ICC_PROFILE" segments in the
// order of their sequence numbers (which need not be the file's order). Empty
// when there is none or the pieces do not add up: counts that differ between
// pieces, or a number missing, repeated or outside 1..count.
QByteArray jpegIccProfile(const uchar* data, const JpegHeader& header);

// The colour space an ICC profile describes, or an invalid one when it is of no
// use for an RGB picture: not an RGB profile (CMYK, grey and the like),
// damaged, or of a kind Qt's colour management does not read.
QColorSpace rgbColourSpaceFromIcc(const QByteArray& profile);

// Whether turning colours of `space` into sRGB would move no 8-bit value by
// more than one level: sRGB itself, and profiles that are sRGB in all but name.
bool isSRgbInEffect(const QColorSpace& space);

// Turns the pixels of `image` from `space` into sRGB in place, keeping the
// format; large 32-bit pictures are converted in bands on several threads.
// Nothing happens for an invalid space; for a valid one the image is tagged
// sRGB afterwards, converted or not (isSRgbInEffect). Returns whether pixels
// were converted.
bool convertToSRgb(QImage& image, const QColorSpace& space);

} // namespace imageio
