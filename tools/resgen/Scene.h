#pragma once
// The sample picture the filter thumbnails are made from: an outdoor scene with sky,
// sun, clouds, hills, a lake, a meadow with flowers and a few warm subjects, so that
// every filter has blues, greens, reds, skin-like warm tones, shadows and highlights
// to work on.
#include "tools/resgen/Canvas.h"

namespace resgen {

constexpr int kSampleSize = 1024;

// Display values in [0, 1]; shapes are in fractions of the side.
Canvas renderSample(int size = kSampleSize);

} // namespace resgen
