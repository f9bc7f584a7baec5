// Compiled for 64-bit ARM, where AdvSIMD (NEON) is part of the base instruction
// set: every arm64 processor runs it.
#include "VectorMathKernels.h"

#include <arm_neon.h>
#include <sleef.h>

namespace VectorMath::Neon
{
namespace
{
float32x4_t load (const float* source) noexcept { return vld1q_f32 (source); }
void store (float* destination, float32x4_t vector) noexcept { vst1q_f32 (destination, vector); }
} // namespace

// tanh within 3.5 units in the last place: its result is scaled by at most 0.3
// before it reaches the output. The logarithm and the power are 1-ulp versions.
// These use fused multiply-adds, as the AVX2 and AVX-512 ones do.
void tanh (float* values, int numValues) noexcept
{
    applyInPlace<4> (values, numValues, load, store, [] (float32x4_t x) { return Sleef_tanhf4_u35advsimd (x); });
}

void log10 (float* values, int numValues) noexcept
{
    applyInPlace<4> (values, numValues, load, store, [] (float32x4_t x) { return Sleef_log10f4_u10advsimd (x); });
}

void exp10 (float* values, int numValues) noexcept
{
    applyInPlace<4> (values, numValues, load, store, [] (float32x4_t x) { return Sleef_exp10f4_u10advsimd (x); });
}
} // namespace VectorMath::Neon
