#pragma once
// The light pictures laid over a photo by a screen blend: rays, light leaks, flares and
// bokeh on black. Black is exactly (0, 0, 0) wherever there is no light, so the blend
// leaves the photo untouched there.
#include "tools/resgen/Canvas.h"

namespace resgen {

constexpr int kLightCount = 50;
constexpr int kLightSize = 1024;

// Light n (1 to kLightCount) at size × size pixels, tone-mapped to display values in
// [0, 1]. Every shape is given in fractions of the side, so any size shows the same
// picture.
Canvas renderLight(int n, int size = kLightSize);

} // namespace resgen
