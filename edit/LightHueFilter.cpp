/*
 * Keeps hue and opacity only as named shader parameters of the base stage, so setters and getters
 * work on the same stored values.
 */
#include "edit/LightHueFilter.h"

#include "platform/gpu/PixelProgram.h"

namespace {
const QString kHue = QStringLiteral("hueAdjust");
const QString kOpacity = QStringLiteral("opacity");
}

LightHueFilter::LightHueFilter()
    : gpu::ShaderStage(gpu::programs::hueRotation())
{
    // At 1 the hue turn is zero.
    setFloat(kHue, 1.0f);
    setFloat(kOpacity, 1.0f);
}

void LightHueFilter::setHue(float hue) { setFloat(kHue, hue); }
void LightHueFilter::setOpacity(float opacity) { setFloat(kOpacity, opacity); }
float LightHueFilter::hue() const { return floatValue(kHue); }
float LightHueFilter::opacity() const { return floatValue(kOpacity); }
