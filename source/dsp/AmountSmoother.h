#pragma once

#include "Tiling.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cstring>
#include <vector>

// SmoothedValue::setTargetValue, with the usual call (the target of the block
// before) settled by one comparison instead of the smoother's tolerance test.
inline void setSmoothedTarget (juce::SmoothedValue<float>& smoother, float target) noexcept
{
    if (! juce::exactlyEqual (target, smoother.getTargetValue()))
        smoother.setTargetValue (target);
}

// A stage's amount: a linear ramp (SmoothedValue) towards the value last set,
// and the value the ramp has reached. Each of the four stages keeps its amount
// in one; the tiled stages read it a tile at a time, the others step it per
// sample or per block.
class AmountSmoother
{
public:
    explicit AmountSmoother (float startValue) noexcept
        : current (startValue)
    {
        smoother.setCurrentAndTargetValue (startValue);
    }

    // The ramp's length at this rate; a ramp in progress ends at its target.
    void prepare (double sampleRate, double rampSeconds)
    {
        tile.assign (static_cast<size_t> (Tiling::tileSize), 0.0f);
        holdsRestingValue = false;
        smoother.reset (sampleRate, rampSeconds);
    }

    void setTarget (float target) noexcept { setSmoothedTarget (smoother, target); }

    // The value at once, with no ramp: where playback starts.
    void startAt (float value) noexcept
    {
        smoother.setCurrentAndTargetValue (value);
        current = value;
    }

    // A stage whose amount rests at 0 does no work at all and keeps its memories.
    bool isIdle() const noexcept { return ! smoother.isSmoothing() && smoother.getTargetValue() <= 0.0f; }

    bool isSmoothing() const noexcept { return smoother.isSmoothing(); }
    float getTargetValue() const noexcept { return smoother.getTargetValue(); }
    float getCurrentValue() const noexcept { return current; }
    const juce::SmoothedValue<float>& getSmoother() const noexcept { return smoother; }

    // Calls processTile (start, length, amounts) for consecutive tiles of a
    // block, amounts holding the smoother's value at each sample of the tile.
    template <typename ProcessTile>
    void forEachTile (int numSamples, ProcessTile&& processTile) noexcept
    {
        Tiling::forEachTile (numSamples, [&] (int start, int length)
                             { processTile (start, length, nextTile (length)); });
    }

    // Moves the ramp on by numSamples at once and returns where it is then.
    float skip (int numSamples) noexcept { return current = smoother.skip (numSamples); }

    // For a stage that steps its own copies of the ramp (one per pass over the
    // channels, each from where the block begins): where the ramp now stands.
    void continueFrom (const juce::SmoothedValue<float>& steppedRamp, float reachedValue) noexcept
    {
        smoother = steppedRamp;
        current = reachedValue;
    }

    // One step per sample, for a block that has no channel to step it.
    void advance (int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            current = smoother.getNextValue();
    }

private:
    // The smoother's values for the next samples of a tile, one step per sample
    // index whatever the number of channels, so that each recursive pass can then
    // run on its own with its memories in registers. A smoother at rest gives its
    // target at every step: the tile is then filled with it once and kept as it is
    // for as long as the smoother rests there.
    const float* nextTile (int numSamples) noexcept
    {
        if (numSamples <= 0)
            return tile.data();

        if (! smoother.isSmoothing())
        {
            current = smoother.getTargetValue();

            // Compared bit for bit: -0 and +0 give different signs of zero downstream.
            if (! holdsRestingValue || std::memcmp (&restingValue, &current, sizeof (float)) != 0)
            {
                std::fill (tile.begin(), tile.end(), current);
                restingValue = current;
                holdsRestingValue = true;
            }

            return tile.data();
        }

        holdsRestingValue = false;
        auto value = current;

        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        {
            value = smoother.getNextValue();
            tile[i] = value;
        }

        current = value;
        return tile.data();
    }

    juce::SmoothedValue<float> smoother;
    float current;

    std::vector<float> tile;
    float restingValue = 0.0f;
    bool holdsRestingValue = false;
};
