// Compiled with AVX-512F; called only when the CPU has it.
#include "VectorMathKernels.h"

#include <immintrin.h>
#include <sleef.h>

namespace VectorMath::Avx512
{
namespace
{
__m512 load (const float* source) noexcept { return _mm512_loadu_ps (source); }
void store (float* destination, __m512 vector) noexcept { _mm512_storeu_ps (destination, vector); }
} // namespace

// tanh within 3.5 units in the last place: its result is scaled by at most 0.3
// before it reaches the output. The logarithm and the power are 1-ulp versions.
void tanh (float* values, int numValues) noexcept
{
    applyInPlace<16> (values, numValues, load, store, [] (__m512 x) { return Sleef_tanhf16_u35avx512f (x); });
}

void log10 (float* values, int numValues) noexcept
{
    applyInPlace<16> (values, numValues, load, store, [] (__m512 x) { return Sleef_log10f16_u10avx512f (x); });
}

void exp10 (float* values, int numValues) noexcept
{
    applyInPlace<16> (values, numValues, load, store, [] (__m512 x) { return Sleef_exp10f16_u10avx512f (x); });
}
} // namespace VectorMath::Avx512
