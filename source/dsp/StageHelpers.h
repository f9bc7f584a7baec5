#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>
#include <vector>

// A loop of plain arithmetic marked with this is compiled for AVX-512, AVX2 and
// the baseline, and the widest the CPU has runs (chosen once, when the program is
// loaded). The shipped code itself needs nothing beyond SSE2.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    #define GLINTCRAFT_WIDEST_VECTORS __attribute__ ((target_clones ("avx512f", "avx2", "default")))
#else
    #define GLINTCRAFT_WIDEST_VECTORS
#endif

// Small pieces shared by the restoration stages.
namespace StageHelpers
{
// exp(-1 / (rate * seconds)): the product is formed in double precision, the
// division and the exponential in single precision, as the engine has always done.
inline float envelopeCoefficient (double sampleRate, double seconds) noexcept
{
    return std::exp (-1.0f / static_cast<float> (sampleRate * seconds));
}

// SmoothedValue::setTargetValue, with the usual call (the target of the block
// before) settled by one comparison instead of the smoother's tolerance test.
inline void setTarget (juce::SmoothedValue<float>& smoother, float target) noexcept
{
    if (! juce::exactlyEqual (target, smoother.getTargetValue()))
        smoother.setTargetValue (target);
}

// A stage whose amount rests at 0 does no work at all and keeps its memories.
inline bool isIdle (const juce::SmoothedValue<float>& amount) noexcept
{
    return ! amount.isSmoothing() && amount.getTargetValue() <= 0.0f;
}

// The envelope and saturation stages split each block into tiles of this many
// samples: the amount smoother's values go into a scratch array of one tile, then
// each channel's recursive part (envelopes, filters) runs sample by sample and,
// where there is one, the transcendental function runs over the whole tile at
// vector speed. Tiles keep the scratch small enough to stay in the first-level
// cache at any block size.
constexpr int tileSize = 256;

// Calls processTile (start, length) for consecutive tiles of a block.
template <typename ProcessTile>
void forEachTile (int numSamples, ProcessTile&& processTile)
{
    for (int start = 0; start < numSamples; start += tileSize)
        processTile (start, std::min (tileSize, numSamples - start));
}

// The amount smoother's values for the next numSamples samples, one step per
// sample index whatever the number of channels, so that each recursive pass can
// then run on its own with its memories in registers. A smoother at rest gives
// its target at every step, so then the array is simply filled with it.
inline void nextAmounts (juce::SmoothedValue<float>& amount, float& currentAmount, float* amounts, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (! amount.isSmoothing())
    {
        currentAmount = amount.getTargetValue();
        std::fill (amounts, amounts + numSamples, currentAmount);
        return;
    }

    auto value = currentAmount;

    for (int i = 0; i < numSamples; ++i)
    {
        value = amount.getNextValue();
        amounts[i] = value;
    }

    currentAmount = value;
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
