#pragma once
// Shared by the kernel sources, not part of the library's interface: the CPU checks,
// the table of the forms in use, and the small helpers every kernel's scalar code
// uses.
//
// Each kernel's file holds its reference, its scalar form and its vector forms side
// by side, and a selector that names the form for an instruction set. Isa.cpp asks
// every selector once per instruction set and keeps one table of function pointers
// for each; choosing an instruction set (at first use, in forceIsa or in useBestIsa)
// switches the active table, so a public entry point is one load and one indirect
// call, with no per-call switch.
//
// The vector forms are written with intrinsics: SSE2 is part of every x86-64 CPU;
// the AVX2 and AVX-512 functions carry target attributes (the files are compiled
// with the project's ordinary flags) and are only ever placed in a table after the
// CPU check, so the binary runs on any x86-64 CPU.
#include "platform/gpu/Kernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define SUNVALE_GPU_X86 1
#include <immintrin.h>
#endif

namespace gpu::kernels::internal {

inline std::uint32_t channel(std::uint32_t p, int c) { return (p >> (8 * c)) & 0xFFu; }

// Round to the nearest 8-bit level after clamping to 0..1.
inline std::uint32_t quantise(float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    return std::uint32_t(std::floor(v * 255.0f + 0.5f));
}

inline std::uint32_t quantise(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    return std::uint32_t(std::floor(v * 255.0 + 0.5));
}

bool cpuHasAvx2();
// AVX-512 with byte and word instructions (the lookup's multiply-adds on bytes).
bool cpuHasAvx512();
// The best instruction set the CPU has.
Isa bestIsa();

// The forms behind the public entry points, with the public signatures.
using ScreenBlendFn = void (*)(const std::uint32_t*, std::uint32_t, const std::uint32_t*, std::uint32_t,
                               std::uint32_t*, int);
using ToDisplayFn = bool (*)(const std::uint32_t*, std::uint32_t, std::uint32_t*, int);
using HueRotationFn = void (*)(const std::uint32_t*, std::uint32_t*, int, float, float);
using LookupFn = void (*)(const std::uint32_t*, std::uint32_t, const LookupTable&, std::uint32_t*, int);
using SampleRowsFn = void (*)(const std::uint32_t*, int, int, int, std::uint32_t, const SampleMap&, int, int,
                              std::uint32_t*, int, int);

// Each kernel file's selector: its form for an instruction set the CPU has.
ScreenBlendFn screenBlendForm(Isa isa);
ToDisplayFn toDisplayForm(Isa isa);
HueRotationFn hueRotationForm(Isa isa);
LookupFn lookupForm(Isa isa);
SampleRowsFn sampleRowsForm(Isa isa);

struct Forms {
    Isa isa;
    ScreenBlendFn screenBlend;
    ToDisplayFn toDisplay;
    HueRotationFn hueRotation;
    LookupFn lookup;
    SampleRowsFn sampleRows;
};

// The table for an instruction set (clamped to what the CPU has), built once.
const Forms& formsFor(Isa isa);

// The table in use; null until the first use or the first forceIsa / useBestIsa.
// Hidden, so that position-independent code reads it directly, not through the
// global offset table.
extern std::atomic<const Forms*> g_activeForms __attribute__((visibility("hidden")));
const Forms& formsAtFirstUse();

inline const Forms& activeForms()
{
    // Acquire pairs with the release stores in Isa.cpp: the table's entries are
    // visible to whoever sees the pointer. On x86 it is a plain load.
    if (const Forms* forms = g_activeForms.load(std::memory_order_acquire)) [[likely]]
        return *forms;
    return formsAtFirstUse();
}

} // namespace gpu::kernels::internal
