/*
 * Holds the tanh, log10 and 10^x function tables of each instruction set and decides which of them
 * the CPU may run. isAvailable answers for one set. fastestAvailable takes the first set in
 * vectorInstructionSets that passes that check. getFunctions hands out a table and checks
 * availability again, so a set the CPU lacks falls back to the scalar table. The tables are
 * constexpr, so there is no setup step and no call order to keep.
 */
#include "VectorMath.h"

#include "VectorMathKernels.h"

#include <cmath>

namespace VectorMath
{
namespace
{
// The reference: the C library's single-precision functions, one call per value,
// exactly the calls a per-sample loop makes.
void scalarTanh (float* values, int numValues) noexcept
{
    for (int i = 0; i < numValues; ++i)
        values[i] = std::tanh (values[i]);
}

void scalarLog10 (float* values, int numValues) noexcept
{
    for (int i = 0; i < numValues; ++i)
        values[i] = std::log10 (values[i]);
}

void scalarExp10 (float* values, int numValues) noexcept
{
    // With a float base and a float exponent, this calls the single-precision overload of pow.
    for (int i = 0; i < numValues; ++i)
        values[i] = std::pow (10.0f, values[i]);
}

// The members are matched by position, so the order must stay tanh, log10, exp10, as in Functions.
constexpr Functions scalarFunctions { scalarTanh, scalarLog10, scalarExp10 };

#if GLINTCRAFT_VECTOR_MATH_X86
constexpr Functions sse2Functions { Sse2::tanh, Sse2::log10, Sse2::exp10 };
constexpr Functions avx2Functions { Avx2::tanh, Avx2::log10, Avx2::exp10 };
constexpr Functions avx512Functions { Avx512::tanh, Avx512::log10, Avx512::exp10 };
#endif
#if GLINTCRAFT_VECTOR_MATH_NEON
constexpr Functions neonFunctions { Neon::tanh, Neon::log10, Neon::exp10 };
#endif
} // namespace

bool isAvailable (InstructionSet instructionSet) noexcept
{
    switch (instructionSet)
    {
        case InstructionSet::scalar: return true;
#if GLINTCRAFT_VECTOR_MATH_X86
        // These also check that the operating system saves the wide registers.
        case InstructionSet::sse2: return true;
        case InstructionSet::avx2: return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        case InstructionSet::avx512: return __builtin_cpu_supports ("avx512f");
#else
        case InstructionSet::sse2:
        case InstructionSet::avx2:
        case InstructionSet::avx512: return false;
#endif
#if GLINTCRAFT_VECTOR_MATH_NEON
        case InstructionSet::neon: return true;
#else
        case InstructionSet::neon: return false;
#endif
    }
    // This line is reached only by a value cast into the enum that matches none of its named
    // cases.
    return false;
}

InstructionSet fastestAvailable() noexcept
{
    // On x86-64 sse2 always passes, so the loop ends there at the latest. On ARM only neon can
    // pass.
    for (const auto candidate : vectorInstructionSets)
        if (isAvailable (candidate))
            return candidate;

    return InstructionSet::scalar;
}

const char* getName (InstructionSet instructionSet) noexcept
{
    switch (instructionSet)
    {
        case InstructionSet::scalar: return "scalar";
        case InstructionSet::sse2: return "SSE2";
        case InstructionSet::avx2: return "AVX2";
        case InstructionSet::avx512: return "AVX-512";
        case InstructionSet::neon: return "NEON";
    }
    return "unknown";
}

const Functions& getFunctions (InstructionSet instructionSet) noexcept
{
    // The check comes first, so a set this build has a table for but the CPU lacks still gets the
    // scalar functions. For example, avx512 on an AVX2-only machine gets them.
    if (isAvailable (instructionSet))
    {
        switch (instructionSet)
        {
#if GLINTCRAFT_VECTOR_MATH_X86
            case InstructionSet::sse2: return sse2Functions;
            case InstructionSet::avx2: return avx2Functions;
            case InstructionSet::avx512: return avx512Functions;
#endif
#if GLINTCRAFT_VECTOR_MATH_NEON
            case InstructionSet::neon: return neonFunctions;
#endif
            // scalar itself lands here, as does any set this build has no table for.
            default: break;
        }
    }
    return scalarFunctions;
}
} // namespace VectorMath
