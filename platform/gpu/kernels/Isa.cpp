// The choice of instruction set: CPU checks, one table of forms per instruction set,
// and the public calls that pick the active table.
#include "platform/gpu/kernels/Isa.h"

#include <array>

namespace gpu::kernels {
namespace internal {

bool cpuHasAvx2()
{
#if SUNVALE_GPU_X86
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// The run-time check also asks whether the system saves the wide registers.
bool cpuHasAvx512()
{
#if SUNVALE_GPU_X86
    static const bool has = [] {
        __builtin_cpu_init();
        return cpuHasAvx2() && __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    }();
    return has;
#else
    return false;
#endif
}

Isa bestIsa()
{
#if SUNVALE_GPU_X86
    if (cpuHasAvx512())
        return Isa::Avx512;
    return cpuHasAvx2() ? Isa::Avx2 : Isa::Sse2;
#else
    return Isa::Scalar;
#endif
}

const Forms& formsFor(Isa isa)
{
    // Only the instruction sets up to the CPU's best get tables of their own; above
    // it, the best one's table stands in, so no form the CPU lacks is ever reachable.
    static const std::array<Forms, 4> tables = [] {
        std::array<Forms, 4> t{};
        const Isa best = bestIsa();
        for (int i = 0; i < 4; ++i) {
            const Isa at = std::min(Isa(i), best);
            t[std::size_t(i)] = {at, screenBlendForm(at), toDisplayForm(at), hueRotationForm(at), lookupForm(at),
                                 sampleRowsForm(at)};
        }
        return t;
    }();
    return tables[std::size_t(std::clamp(int(isa), 0, 3))];
}

std::atomic<const Forms*> g_activeForms{nullptr};

const Forms& formsAtFirstUse()
{
    // Threads racing here all build the same tables (a thread-safe static) and try
    // the same store; whichever wins, and a forceIsa that came first, is kept.
    const Forms* expected = nullptr;
    const Forms* best = &formsFor(bestIsa());
    if (g_activeForms.compare_exchange_strong(expected, best, std::memory_order_acq_rel, std::memory_order_acquire))
        return *best;
    return *expected;
}

} // namespace internal

Isa activeIsa()
{
    return internal::activeForms().isa;
}

void forceIsa(Isa isa)
{
    internal::g_activeForms.store(&internal::formsFor(isa), std::memory_order_release);
}

void useBestIsa()
{
    internal::g_activeForms.store(&internal::formsFor(internal::bestIsa()), std::memory_order_release);
}

const char* isaName(Isa isa)
{
    switch (isa) {
    case Isa::Scalar:
        return "scalar";
    case Isa::Sse2:
        return "sse2";
    case Isa::Avx2:
        return "avx2";
    case Isa::Avx512:
        return "avx512";
    }
    return "?";
}

} // namespace gpu::kernels
