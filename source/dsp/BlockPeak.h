#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The largest magnitude in a block over all its channels, 0 for an empty one:
// what AudioBuffer::getMagnitude gives, found in one pass that looks for the
// largest |x| alone, where the framework looks for the smallest and the largest
// value of each channel in a call of its own. A sample that is not finite (NaN
// or infinite) is passed over: a meter would hold it for ever.
//
// Four samples go in one vector (GCC and Clang vector extension: an SSE
// register on x86-64, an AdvSIMD one on arm64); the last few go one by one.
namespace BlockPeak
{
using Quad = float __attribute__ ((vector_size (4 * sizeof (float))));
using QuadBits = std::int32_t __attribute__ ((vector_size (4 * sizeof (float))));
constexpr int lanes = static_cast<int> (sizeof (Quad) / sizeof (float));

constexpr float infinity = std::numeric_limits<float>::infinity();

// The larger of the running peaks and |x| of four samples, lane by lane. Only a
// magnitude below infinity counts; a NaN's fails that comparison too.
inline Quad raise (Quad peaks, const float* samples) noexcept
{
    QuadBits bits;
    std::memcpy (&bits, samples, sizeof (bits));
    bits &= 0x7fffffff;
    Quad magnitudes;
    std::memcpy (&magnitudes, &bits, sizeof (magnitudes));
    return (magnitudes > peaks) & (magnitudes < infinity) ? magnitudes : peaks;
}

inline float raise (float peak, float sample) noexcept
{
    const auto magnitude = std::abs (sample);
    return magnitude > peak && magnitude < infinity ? magnitude : peak;
}

inline float magnitude (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    // Two running peaks, so that neighbouring comparisons need not wait on each other.
    Quad first {}, second {};
    auto peak = 0.0f;

    for (auto ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* samples = buffer.getReadPointer (ch);
        auto i = 0;

        for (; i + 2 * lanes <= numSamples; i += 2 * lanes)
        {
            first = raise (first, samples + i);
            second = raise (second, samples + i + lanes);
        }

        for (; i + lanes <= numSamples; i += lanes)
            first = raise (first, samples + i);

        for (; i < numSamples; ++i)
            peak = raise (peak, samples[i]);
    }

    first = second > first ? second : first;

    for (auto lane = 0; lane < lanes; ++lane)
        peak = first[lane] > peak ? first[lane] : peak;

    return peak;
}
} // namespace BlockPeak
