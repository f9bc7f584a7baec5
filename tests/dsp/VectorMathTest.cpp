/*
 * Checks that each SIMD implementation of the in-place tanh, log10 and exp10 array functions
 * matches the scalar one on supported CPUs, at many lengths and on the edge inputs the sustain
 * stage produces. It also checks that the runtime choice of instruction set is usable. The
 * functions are reached through a per-instruction-set table of member function pointers, so one
 * loop can call the same entry on the scalar reference and on the table under test.
 */
#include "dsp/VectorMath.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
using VectorMath::InstructionSet;

struct FunctionCase
{
    const char* name;
    // Pointer to a member of VectorMath::Functions that overwrites a float array of the given
    // length in place.
    void (*VectorMath::Functions::*function) (float*, int) noexcept;
    // Inputs are drawn uniformly between low and high; the tolerance is absolute below magnitude 1
    // and relative above it.
    float low, high, tolerance;
};

// Ranges the engine feeds them: the exciter's driven band, the sustain
// envelope, the sustain gain exponent (0 to 0.6).
const FunctionCase functionCases[] {
    { "tanh", &VectorMath::Functions::tanh, -6.0f, 6.0f, 3.0e-7f },
    { "log10", &VectorMath::Functions::log10, 1.0e-6f, 2.0f, 3.0e-7f },
    { "exp10", &VectorMath::Functions::exp10, 0.0f, 0.6f, 1.0e-6f },
};
} // namespace

// Every length, not only whole vectors: the last few values go through a padded
// vector, and nothing past the array may change.
TEST (VectorMath, EveryInstructionSetAgreesWithTheCLibraryAtAnyLength)
{
    // A fixed seed makes any failing input reproducible.
    juce::Random random (3);
    constexpr float guard = 12345.0f;

    for (const auto set : VectorMath::vectorInstructionSets)
    {
        if (! VectorMath::isAvailable (set))
            continue;

        const auto& functions = VectorMath::getFunctions (set);
        const auto& reference = VectorMath::getFunctions (InstructionSet::scalar);

        // Lengths sit around multiples of 4, 8 and 16, the float counts of SSE2/NEON, AVX2 and
        // AVX-512 registers, plus zero, so full vectors, partial tails and the empty case are all
        // exercised.
        for (const auto& fn : functionCases)
            for (const auto length : { 0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 256, 257 })
            {
                // One extra element holds the guard, which lies just past length and so must
                // survive every call.
                std::vector<float> values (static_cast<size_t> (length) + 1);
                for (auto& value : values)
                    value = fn.low + (fn.high - fn.low) * random.nextFloat();
                values.back() = guard;

                // The reference works on an identical copy, so both implementations see the same
                // inputs.
                auto expected = values;
                (reference.*fn.function) (expected.data(), length);
                (functions.*fn.function) (values.data(), length);

                for (size_t i = 0; i < static_cast<size_t> (length); ++i)
                    ASSERT_NEAR (values[i], expected[i], fn.tolerance * std::max (1.0f, std::abs (expected[i])))
                        << VectorMath::getName (set) << " " << fn.name << ", length " << length << ", index " << i;
                EXPECT_EQ (values.back(), guard) << VectorMath::getName (set) << " " << fn.name << " wrote past length " << length;
            }
    }
}

TEST (VectorMath, TheEdgesOfTheSustainLawMatchTheCLibrary)
{
    // A silent envelope gives -inf (the stage then takes its -100 dB floor), a NaN
    // one NaN, and 10^0 is exactly 1.
    for (const auto set : { InstructionSet::scalar, InstructionSet::sse2, InstructionSet::avx2, InstructionSet::avx512, InstructionSet::neon })
    {
        if (! VectorMath::isAvailable (set))
            continue;

        const auto& functions = VectorMath::getFunctions (set);
        // Zero, NaN and infinity must give -inf, NaN and +inf, as the C library does.
        float logarithms[] { 0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
        functions.log10 (logarithms, 3);
        EXPECT_EQ (logarithms[0], -std::numeric_limits<float>::infinity()) << VectorMath::getName (set);
        EXPECT_TRUE (std::isnan (logarithms[1])) << VectorMath::getName (set);
        EXPECT_EQ (logarithms[2], std::numeric_limits<float>::infinity()) << VectorMath::getName (set);

        float powers[] { 0.0f };
        functions.exp10 (powers, 1);
        EXPECT_EQ (powers[0], 1.0f) << VectorMath::getName (set);
    }
}

TEST (VectorMath, FastestAvailableIsAvailableAndScalarAlwaysIs)
{
    EXPECT_TRUE (VectorMath::isAvailable (InstructionSet::scalar));
    EXPECT_TRUE (VectorMath::isAvailable (VectorMath::fastestAvailable()));
}
