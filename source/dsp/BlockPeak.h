#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>
#include <cstdint>
#include <cstring>

// The largest magnitude in a block over all its channels, 0 for an empty one:
// what AudioBuffer::getMagnitude gives, found in one pass that looks for the
// largest |x| alone, where the framework looks for the smallest and the largest
// value of each channel in a call of its own. A NaN sample is passed over.
namespace BlockPeak
{
using Quad = float __attribute__ ((vector_size (4 * sizeof (float))));
using QuadBits = std::int32_t __attribute__ ((vector_size (4 * sizeof (float))));
constexpr int lanes = static_cast<int> (sizeof (Quad) / sizeof (float));

// The larger of the running peaks and |x| of four samples, lane by lane.
inline Quad raise (Quad peaks, const float* samples) noexcept
{
    QuadBits bits;
    std::memcpy (&bits, samples, sizeof (bits));
    bits &= 0x7fffffff;
    Quad magnitudes;
    std::memcpy (&magnitudes, &bits, sizeof (magnitudes));
    return magnitudes > peaks ? magnitudes : peaks;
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
            peak = std::abs (samples[i]) > peak ? std::abs (samples[i]) : peak;
    }

    first = second > first ? second : first;

    for (auto lane = 0; lane < lanes; ++lane)
        peak = first[lane] > peak ? first[lane] : peak;

    return peak;
}
} // namespace BlockPeak
