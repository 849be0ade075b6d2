#pragma once
// Per-pixel programs for ShaderStage: a single-input kernel with named float
// parameters. Programs are built in; each has a plain scalar reference and a
// vectorised form.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace gpu {

class PixelProgram {
public:
    struct Parameter {
        QString name;
        float defaultValue;
    };

    virtual ~PixelProgram() = default;

    virtual QString name() const = 0;
    virtual const std::vector<Parameter>& parameters() const = 0;
    // Index of parameter `name` in parameters(), or -1.
    int parameterIndex(const QString& name) const;

    // Runs the program over `count` RGBA8888 pixels. `params` holds one value per
    // parameter, in the order of parameters(). `alphaOr` is ORed into every input
    // pixel (0xFF000000 for inputs without alpha). Uses the best instruction set
    // available (or the one forced through kernels::forceIsa).
    virtual void run(const std::uint32_t* in, std::uint32_t alphaOr, std::uint32_t* out, int count,
                     const float* params) const = 0;
    // The plain scalar form the vectorised one is checked against.
    virtual void runReference(const std::uint32_t* in, std::uint32_t alphaOr, std::uint32_t* out, int count,
                              const float* params) const = 0;
};

namespace programs {

// Colour rotation about the grey axis with opacity. Parameters "hueAdjust" and
// "opacity", both 1.0 by default. For input (r, g, b, a):
//   t = (hueAdjust - 1) * pi, c = cos t, s = sin t, k = (1 - c) / 3, q = s * sqrt(1/3)
//   m0 = c + k, m1 = k - q, m2 = k + q
//   R = r m0 + g m1 + b m2, G = r m2 + g m0 + b m1, B = r m1 + g m2 + b m0
//   out = (R * opacity, G * opacity, B * opacity, opacity) clamped to 0..1.
// The input alpha is not used.
std::shared_ptr<const PixelProgram> hueRotation();

} // namespace programs

} // namespace gpu
