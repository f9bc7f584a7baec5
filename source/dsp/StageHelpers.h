#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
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

// The stages with a transcendental function split each block into tiles of this
// many samples: a per-sample pass runs the recursive part (envelopes, filters,
// the amount smoother) and keeps what the function needs in scratch arrays of
// one tile, then the function runs over the whole tile at vector speed. Tiles
// keep the scratch small enough to stay in the first-level cache at any block size.
constexpr int tileSize = 256;

// Calls processTile (start, length) for consecutive tiles of a block.
template <typename ProcessTile>
void forEachTile (int numSamples, ProcessTile&& processTile)
{
    for (int start = 0; start < numSamples; start += tileSize)
        processTile (start, std::min (tileSize, numSamples - start));
}

// The per-sample loop the envelope and saturation stages share: sample outer,
// channel inner, the amount smoother advancing once per sample index (also for a
// block without channels). processSample (channel, x) returns the new sample.
template <typename ProcessSample>
void forEachSample (juce::AudioBuffer<float>& buffer, juce::SmoothedValue<float>& amount, float& currentAmount,
                    ProcessSample&& processSample)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = static_cast<size_t> (buffer.getNumChannels());
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        currentAmount = amount.getNextValue();

        for (size_t ch = 0; ch < numChannels; ++ch)
            channels[ch][i] = processSample (ch, channels[ch][i]);
    }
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
