#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>
#include <vector>

// Small pieces shared by the restoration stages.
namespace StageHelpers
{
// exp(-1 / (rate * seconds)): the product is formed in double precision, the
// division and the exponential in single precision, as the engine has always done.
inline float envelopeCoefficient (double sampleRate, double seconds) noexcept
{
    return std::exp (-1.0f / static_cast<float> (sampleRate * seconds));
}

// A stage whose amount rests at 0 does no work at all and keeps its memories.
inline bool isIdle (const juce::SmoothedValue<float>& amount) noexcept
{
    return ! amount.isSmoothing() && amount.getTargetValue() <= 0.0f;
}

// One NaN or Inf sample from upstream would otherwise stay in an envelope or a
// filter memory for good and silence the channel with NaNs. Checked once per
// block; finite memories are never touched.
inline void zeroNonFinite (std::vector<float>& memory) noexcept
{
    for (auto& value : memory)
        if (! std::isfinite (value))
            value = 0.0f;
}
} // namespace StageHelpers
