/*
 * Checks the sustain stage's settled boost law, its handling of silence, its bit-exact idle state
 * and its amount fade-in. Each test runs single-channel buffers through a prepared SustainShaper
 * and reads samples, the envelope or the current amount back. The helpers build a shaper with its
 * amount already set and measure the gain it settles to on a constant input.
 */
#include "TestSignals.h"
#include "dsp/SustainShaper.h"

#include <gtest/gtest.h>

namespace
{
// The amount is set before prepare; the fade-in test instead sets it afterwards and sees the
// current amount start at 0.
SustainShaper preparedShaper (float amount, double sampleRate = 44100.0)
{
    SustainShaper shaper;
    shaper.setAmount (amount);
    shaper.prepare (sampleRate, 1);
    return shaper;
}

// Gain in dB that the stage applies to a constant level once the envelope has settled.
double settledBoostDb (float amount, double levelDb)
{
    // One second at 44.1 kHz is treated as long enough for the envelope to settle, so only the
    // last sample is measured.
    auto shaper = preparedShaper (amount);
    const auto level = static_cast<float> (juce::Decibels::decibelsToGain (levelDb, -200.0));
    juce::AudioBuffer<float> block (1, 44100);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), level, block.getNumSamples());
    shaper.process (block);
    // The last sample's output-to-input ratio is the applied gain; the -200 dB floor keeps a zero
    // ratio finite.
    return juce::Decibels::gainToDecibels (block.getSample (0, block.getNumSamples() - 1) / level, -200.0f);
}
} // namespace

TEST (SustainShaper, BoostGrowsBelowMinusThirtyDecibels)
{
    struct Row { double levelDb; double boostAtHalf; double boostAtFull; };

    // The rows fit a boost that starts at -30 dB and grows by one sixth of a dB per dB below it at
    // amount 1 (one eleventh at 0.5), with the level held at a -100 dB floor: -60 dB gives 30 / 6
    // = 5 dB, and -120 dB gives 70 / 6 ≈ 11.667.
    for (const auto& row : { Row { -20.0, 0.0, 0.0 }, Row { -29.0, 0.0, 0.0 }, Row { -40.0, 0.909, 1.667 },
                             Row { -60.0, 2.727, 5.0 }, Row { -120.0, 6.364, 11.667 } })
    {
        EXPECT_NEAR (settledBoostDb (0.5f, row.levelDb), row.boostAtHalf, 0.01) << row.levelDb << " dB at amount 0.5";
        EXPECT_NEAR (settledBoostDb (1.0f, row.levelDb), row.boostAtFull, 0.01) << row.levelDb << " dB at amount 1";
    }
}

TEST (SustainShaper, SilenceStaysSilent)
{
    auto shaper = preparedShaper (1.0f);
    juce::AudioBuffer<float> block (1, 1024);
    block.clear();
    shaper.process (block);
    EXPECT_EQ (block.getMagnitude (0, 0, 1024), 0.0f);
}

TEST (SustainShaper, FadesInAfterTheFirstPrepare)
{
    SustainShaper shaper;
    shaper.prepare (44100.0, 1);
    shaper.setAmount (0.5f);
    EXPECT_EQ (shaper.getCurrentAmount(), 0.0f);

    juce::AudioBuffer<float> block (1, 441);
    block.clear();
    shaper.process (block);
    // 441 of the 882 ramp steps take the amount halfway from 0 to 0.5.
    EXPECT_NEAR (shaper.getCurrentAmount(), 0.25f, 1.0e-3f);
    shaper.process (block);
    EXPECT_EQ (shaper.getCurrentAmount(), 0.5f) << "882 steps at 44.1 kHz";
}

TEST (SustainShaper, IdleAtZeroLeavesTheBlockBitExact)
{
    auto shaper = preparedShaper (0.0f);
    juce::AudioBuffer<float> block (1, 512);
    TestSignals::fillPlucks (block, 44100.0);
    const auto input = block;
    shaper.process (block);
    // At amount 0 the output must match the input bit for bit, and the envelope must not have
    // followed the plucks.
    EXPECT_TRUE (TestSignals::bitIdentical (block, input));
    EXPECT_EQ (shaper.getEnvelopes()[0], 0.0f);
}
