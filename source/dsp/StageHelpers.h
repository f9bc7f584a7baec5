#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>
#include <cstring>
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

// The amount smoother's values for the next samples of a tile, one step per
// sample index whatever the number of channels, so that each recursive pass can
// then run on its own with its memories in registers. A smoother at rest gives
// its target at every step: the tile is then filled with it once and kept as it
// is for as long as the smoother rests there.
class AmountTile
{
public:
    void prepare()
    {
        values.assign (static_cast<size_t> (tileSize), 0.0f);
        holdsRestingValue = false;
    }

    // Steps the smoother numSamples times (at most one tile) and returns the values.
    const float* next (juce::SmoothedValue<float>& amount, float& currentAmount, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return values.data();

        if (! amount.isSmoothing())
        {
            currentAmount = amount.getTargetValue();

            // Compared bit for bit: -0 and +0 give different signs of zero downstream.
            if (! holdsRestingValue || std::memcmp (&restingValue, &currentAmount, sizeof (float)) != 0)
            {
                std::fill (values.begin(), values.end(), currentAmount);
                restingValue = currentAmount;
                holdsRestingValue = true;
            }

            return values.data();
        }

        holdsRestingValue = false;
        auto value = currentAmount;

        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        {
            value = amount.getNextValue();
            values[i] = value;
        }

        currentAmount = value;
        return values.data();
    }

private:
    std::vector<float> values;
    float restingValue = 0.0f;
    bool holdsRestingValue = false;
};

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
