#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <limits>

// The audio callback runs under juce::ScopedNoDenormals: on x86-64 it sets the
// SSE flush-to-zero and denormals-are-zero bits, on arm64 the FPCR's FZ bit. A
// decaying tail then ends at zero instead of crawling through denormal values,
// which some processors handle a hundred times slower.
TEST (DenormalFlush, ScopedNoDenormalsFlushesTinyResultsAndRestoresTheModeAfter)
{
    volatile float smallestNormal = std::numeric_limits<float>::min();
    volatile float half = 0.5f, two = 2.0f;
    volatile float denormal = smallestNormal * half;
    ASSERT_GT (denormal, 0.0f);

    {
        const juce::ScopedNoDenormals noDenormals;
#if defined(__aarch64__)
        std::uint64_t fpcr = 0;
        asm volatile ("mrs %0, fpcr" : "=r"(fpcr));
        EXPECT_NE (fpcr & (std::uint64_t { 1 } << 24), 0u) << "FPCR.FZ is clear";
#endif
        EXPECT_EQ (smallestNormal * half, 0.0f) << "a denormal result is kept";
        EXPECT_EQ (denormal * two, 0.0f) << "a denormal input is taken as it is";
    }

    EXPECT_GT (smallestNormal * half, 0.0f) << "the caller's mode is not restored";
}
