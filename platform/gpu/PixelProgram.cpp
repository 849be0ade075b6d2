/*
 * Provides the built-in hue rotation program and the search that turns a parameter name into a
 * slot of the value array. The program object holds no state, since both run forms read their
 * settings from the caller's array. One instance can therefore serve every stage that asks for it.
 */
#include "platform/gpu/PixelProgram.h"

#include "platform/gpu/Kernels.h"

namespace gpu {

int PixelProgram::parameterIndex(const QString& name) const
{
    const auto& params = parameters();
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name)
            return int(i);
    return -1;
}

namespace {

class HueRotationProgram final : public PixelProgram {
public:
    QString name() const override { return QStringLiteral("hueRotation"); }

    const std::vector<Parameter>& parameters() const override
    {
        // The order here fixes the layout of `params`: run and runReference read slot 0 as
        // hueAdjust and slot 1 as opacity.
        static const std::vector<Parameter> params{{QStringLiteral("hueAdjust"), 1.0f},
                                                   {QStringLiteral("opacity"), 1.0f}};
        return params;
    }

    // The input alpha is not used, so `alphaOr` has nothing to change.
    void run(const std::uint32_t* in, std::uint32_t, std::uint32_t* out, int count,
             const float* params) const override
    {
        kernels::hueRotation(in, out, count, params[0], params[1]);
    }

    void runReference(const std::uint32_t* in, std::uint32_t, std::uint32_t* out, int count,
                      const float* params) const override
    {
        kernels::hueRotationReference(in, out, count, params[0], params[1]);
    }
};

} // namespace

namespace programs {

std::shared_ptr<const PixelProgram> hueRotation()
{
    static const std::shared_ptr<const PixelProgram> program = std::make_shared<HueRotationProgram>();
    return program;
}

} // namespace programs

} // namespace gpu
