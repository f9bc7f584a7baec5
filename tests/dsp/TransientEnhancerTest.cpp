/*
 * Checks the transient stage: a jump from silence is boosted briefly and then returns to unity
 * gain, a falling level passes untouched, an amount of zero freezes both audio and envelopes, and
 * the amount ramps over 882 samples. Each test builds an enhancer with the helper and feeds
 * constant or shaped blocks through process, then reads samples, the envelopes or the current
 * amount back.
 */
#include "TestSignals.h"
#include "dsp/TransientEnhancer.h"

#include <gtest/gtest.h>

namespace
{
TransientEnhancer preparedEnhancer (float amount, double sampleRate = 44100.0, int numChannels = 1)
{
    TransientEnhancer enhancer;
    enhancer.setAmount (amount);
    // The amount is set before prepare; the ramp test sets it afterwards and sees the current
    // amount climb from the prepared value.
    enhancer.prepare (sampleRate, numChannels);
    return enhancer;
}

juce::AudioBuffer<float> constantBlock (int numSamples, float level, int numChannels = 1)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), level, numSamples);
    return buffer;
}
} // namespace

TEST (TransientEnhancer, OnsetFromSilenceIsBoostedThenSettles)
{
    auto enhancer = preparedEnhancer (1.0f);
    auto block = constantBlock (2048, 1.0f);
    enhancer.process (block);

    EXPECT_NEAR (block.getSample (0, 0), 1.355f, 1.0e-3f) << "gain 1 + 8 * (1 - attackCoeff) on the first sample";
    // The boost decays: ten samples in, the output is already below the first sample.
    EXPECT_GT (block.getSample (0, 0), block.getSample (0, 10));
    // After 2047 samples of the unchanged input, the gain is back to within 1e-4 of unity.
    EXPECT_NEAR (block.getSample (0, 2047), 1.0f, 1.0e-4f);

    auto negative = preparedEnhancer (1.0f);
    auto negativeBlock = constantBlock (16, -1.0f);
    negative.process (negativeBlock);
    // Exact equality, so a negative step must get precisely the same gain magnitude as a positive
    // one.
    EXPECT_EQ (negativeBlock.getSample (0, 0), -block.getSample (0, 0)) << "the gain ignores the sign";
}

TEST (TransientEnhancer, FallingLevelPassesUnchanged)
{
    auto enhancer = preparedEnhancer (1.0f);
    // 4096 samples at 0.9 raise the envelopes to a loud level, so the decay that follows starts
    // below them.
    auto loud = constantBlock (4096, 0.9f);
    enhancer.process (loud);

    juce::AudioBuffer<float> falling (1, 512);
    for (int i = 0; i < 512; ++i)
        falling.setSample (0, i, 0.8f * std::pow (0.995f, static_cast<float> (i)));
    const auto input = falling;
    enhancer.process (falling);
    // A level that only falls must get a gain of exactly 1, or the bit comparison fails.
    EXPECT_TRUE (TestSignals::bitIdentical (falling, input));
}

TEST (TransientEnhancer, IdleAtZeroLeavesBlockAndEnvelopesAlone)
{
    auto enhancer = preparedEnhancer (1.0f);
    auto primer = constantBlock (64, 0.5f);
    enhancer.process (primer);
    const auto envelopes = enhancer.getEnvelopes();

    enhancer.setAmount (0.0f);
    auto settle = constantBlock (1024, 0.0f);
    enhancer.process (settle); // ramps down to 0 over 882 samples

    const auto envelopesAtRest = enhancer.getEnvelopes();
    juce::AudioBuffer<float> block (1, 512);
    TestSignals::fillPlucks (block, 44100.0);
    const auto input = block;
    enhancer.process (block);

    EXPECT_TRUE (TestSignals::bitIdentical (block, input));
    EXPECT_EQ (enhancer.getEnvelopes(), envelopesAtRest);
    // The envelopes did move during the ramp down, so the freeze seen afterwards comes from the
    // zero amount and not from envelopes that never changed.
    EXPECT_NE (envelopes, envelopesAtRest);
}

TEST (TransientEnhancer, AmountRampsOverTwentyMilliseconds)
{
    auto enhancer = preparedEnhancer (0.0f);
    enhancer.setAmount (1.0f);

    auto block = constantBlock (441, 0.0f);
    enhancer.process (block);
    // 441 of 882 steps put the amount halfway from 0 to 1.
    EXPECT_NEAR (enhancer.getCurrentAmount(), 0.5f, 1.0e-3f);

    auto rest = constantBlock (441, 0.0f);
    enhancer.process (rest);
    EXPECT_EQ (enhancer.getCurrentAmount(), 1.0f) << "882 steps at 44.1 kHz";
}
