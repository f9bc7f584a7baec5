// Compiled with AVX2 and FMA; called only when the CPU has it.
#include "VectorMathKernels.h"

#include <immintrin.h>
#include <sleef.h>

namespace VectorMath::Avx2
{
namespace
{
__m256 load (const float* source) noexcept { return _mm256_loadu_ps (source); }
void store (float* destination, __m256 vector) noexcept { _mm256_storeu_ps (destination, vector); }
} // namespace

// tanh within 3.5 units in the last place: its result is scaled by at most 0.3
// before it reaches the output. The logarithm and the power are 1-ulp versions.
void tanh (float* values, int numValues) noexcept
{
    applyInPlace<8> (values, numValues, load, store, [] (__m256 x) { return Sleef_tanhf8_u35avx2 (x); });
}

void log10 (float* values, int numValues) noexcept
{
    applyInPlace<8> (values, numValues, load, store, [] (__m256 x) { return Sleef_log10f8_u10avx2 (x); });
}

void exp10 (float* values, int numValues) noexcept
{
    applyInPlace<8> (values, numValues, load, store, [] (__m256 x) { return Sleef_exp10f8_u10avx2 (x); });
}
} // namespace VectorMath::Avx2
