#pragma once

#include <algorithm>
#include <cstddef>

// What the per-instruction-set files share: a vector function applied to a whole
// array, full vectors first and the last few values through a zero-padded vector.
namespace VectorMath
{
template <size_t width, typename Load, typename Store, typename Function>
inline void applyInPlace (float* values, int numValues, Load load, Store store, Function function) noexcept
{
    constexpr auto step = static_cast<int> (width);
    int i = 0;
    for (; i + step <= numValues; i += step)
        store (values + i, function (load (values + i)));

    if (i < numValues)
    {
        alignas (64) float tail[width] {};
        std::copy (values + i, values + numValues, tail);
        store (tail, function (load (tail)));
        std::copy (tail, tail + (numValues - i), values + i);
    }
}

namespace Sse2
{
void tanh (float* values, int numValues) noexcept;
void log10 (float* values, int numValues) noexcept;
void exp10 (float* values, int numValues) noexcept;
} // namespace Sse2

namespace Avx2
{
void tanh (float* values, int numValues) noexcept;
void log10 (float* values, int numValues) noexcept;
void exp10 (float* values, int numValues) noexcept;
} // namespace Avx2

namespace Avx512
{
void tanh (float* values, int numValues) noexcept;
void log10 (float* values, int numValues) noexcept;
void exp10 (float* values, int numValues) noexcept;
} // namespace Avx512

namespace Neon
{
void tanh (float* values, int numValues) noexcept;
void log10 (float* values, int numValues) noexcept;
void exp10 (float* values, int numValues) noexcept;
} // namespace Neon
} // namespace VectorMath
