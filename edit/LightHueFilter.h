#pragma once
// The light layer's stage: turns the light's colours about the grey axis by
// (hue - 1) * pi and scales them by the opacity, which also becomes the alpha, so
// the screen blend adds exactly opacity times the light.
#include "platform/gpu/Stages.h"

#include <memory>

class LightHueFilter : public gpu::ShaderStage {
public:
    LightHueFilter();
    static std::shared_ptr<LightHueFilter> create() { return std::make_shared<LightHueFilter>(); }

    // Both apply to the next render; setting them renders nothing.
    void setHue(float hue);
    void setOpacity(float opacity);
    float hue() const;
    float opacity() const;
};
