// Compiled for the x86-64 baseline (SSE2); called only when the CPU has it.
#include "VectorMathKernels.h"

#include <immintrin.h>
#include <sleef.h>

namespace VectorMath::Sse2
{
namespace
{
__m128 load (const float* source) noexcept { return _mm_loadu_ps (source); }
void store (float* destination, __m128 vector) noexcept { _mm_storeu_ps (destination, vector); }
} // namespace

// tanh within 3.5 units in the last place: its result is scaled by at most 0.3
// before it reaches the output. The logarithm and the power are 1-ulp versions.
void tanh (float* values, int numValues) noexcept
{
    applyInPlace<4> (values, numValues, load, store, [] (__m128 x) { return Sleef_tanhf4_u35sse2 (x); });
}

void log10 (float* values, int numValues) noexcept
{
    applyInPlace<4> (values, numValues, load, store, [] (__m128 x) { return Sleef_log10f4_u10sse2 (x); });
}

void exp10 (float* values, int numValues) noexcept
{
    applyInPlace<4> (values, numValues, load, store, [] (__m128 x) { return Sleef_exp10f4_u10sse2 (x); });
}
} // namespace VectorMath::Sse2
