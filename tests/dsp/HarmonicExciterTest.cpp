/*
 * Tests the harmonic exciter through its setters and process: every test builds a prepared
 * one-channel exciter, runs a signal through it and checks either the output or the high-pass
 * coefficient. The checks cover the coefficient for each instrument and rate, a ceiling on what is
 * added, how the added level depends on frequency, the exact added level for a quiet tone, a
 * constant input, and the idle case at zero amount.
 */
#include "TestSignals.h"
#include "dsp/HarmonicExciter.h"

#include <complex>
#include <gtest/gtest.h>

namespace
{
// Sets the amount and instrument before prepare, on one channel, and returns by value, so each
// case gets its own filter state.
HarmonicExciter preparedExciter (float amount, bool isBass = false, double sampleRate = 44100.0)
{
    HarmonicExciter exciter;
    exciter.setAmount (amount);
    exciter.setInstrument (isBass);
    exciter.prepare (sampleRate, 1);
    return exciter;
}
} // namespace

TEST (HarmonicExciter, HighPassCornerDependsOnInstrumentAndRate)
{
    struct Case { bool isBass; double rate; float expected; };

    // The bass coefficients lie closer to 1 than the guitar ones at the same rate.
    for (const auto& coefficient : { Case { false, 44100.0, 0.77824f }, Case { true, 44100.0, 0.89768f },
                                     Case { false, 48000.0, 0.79252f }, Case { true, 48000.0, 0.90521f } })
        EXPECT_NEAR (preparedExciter (0.5f, coefficient.isBass, coefficient.rate).getHighPassCoefficient(), coefficient.expected, 1.0e-5f);

    auto exciter = preparedExciter (0.5f);
    // Changing the instrument after prepare must retune without another prepare; the expected
    // value is the bass row at 44100 Hz.
    exciter.setInstrument (true);
    EXPECT_NEAR (exciter.getHighPassCoefficient(), 0.89768f, 1.0e-5f) << "a switch retunes at once";
}

TEST (HarmonicExciter, AddsMostAboveTheCornerAndNeverMoreThanThirtyPercent)
{
    const auto addedRms = [] (double frequency)
    {
        auto exciter = preparedExciter (1.0f);
        juce::AudioBuffer<float> input (1, 8192);
        TestSignals::fillSine (input, frequency, 44100.0, 1.0f);
        auto output = input;
        exciter.process (output);

        auto maxAdded = 0.0f;
        // Subtracting the input leaves only what the exciter added; at full amount its peak must
        // stay at or below 0.3.
        output.addFrom (0, 0, input, 0, 0, 8192, -1.0f);
        maxAdded = output.getMagnitude (0, 0, 8192);
        EXPECT_LE (maxAdded, 0.3f + 1.0e-6f);
        return TestSignals::rms (output, 0, 4096);
    };

    const auto lowTone = addedRms (100.0);
    const auto highTone = addedRms (8000.0);
    EXPECT_LT (lowTone, 0.25 * highTone) << "a 100 Hz tone is mostly below the 2 kHz corner";
    EXPECT_GT (highTone, 0.15);
}

// A quiet tone keeps the tanh nearly linear, so what is added is the high band
// times drive times level: 0.3 * amount * (1 + 3 * amount) * |H(f)| * the tone.
// The saturating tests above would not notice a drive a few percent off.
TEST (HarmonicExciter, QuietToneAboveTheCornerIsAddedAtDriveTimesLevel)
{
    constexpr double sampleRate = 44100.0, frequency = 6000.0;
    constexpr float toneLevel = 0.01f;

    for (const auto amount : { 0.5f, 1.0f })
    {
        auto exciter = preparedExciter (amount);
        juce::AudioBuffer<float> input (1, 16384);
        TestSignals::fillSine (input, frequency, sampleRate, toneLevel);
        auto output = input;
        exciter.process (output);
        output.addFrom (0, 0, input, 0, 0, input.getNumSamples(), -1.0f);

        // y[n] = a * (y[n-1] + x[n] - x[n-1]):  H(z) = a (1 - 1/z) / (1 - a/z)
        const auto a = static_cast<double> (exciter.getHighPassCoefficient());
        // z lies on the unit circle at the tone's frequency, so the next line gives the high-pass
        // magnitude at that tone.
        const auto z = std::polar (1.0, juce::MathConstants<double>::twoPi * frequency / sampleRate);
        const auto highPassGain = std::abs (a * (1.0 - 1.0 / z) / (1.0 - a / z));
        // Worked number: amount 0.5 gives 0.3 * 0.5 * 2.5 = 0.375 times the filtered tone; amount
        // 1 gives 0.3 * 1 * 4 = 1.2.
        const auto expectedAmplitude = 0.3 * amount * (1.0 + 3.0 * amount) * highPassGain * toneLevel;

        // RMS times the square root of 2 is a sine's amplitude; the ratio must be within 0.3
        // percent of 1.
        EXPECT_NEAR (TestSignals::rms (output, 0, 4096) * std::sqrt (2.0) / expectedAmplitude, 1.0, 0.003) << "amount " << amount;
    }
}

TEST (HarmonicExciter, DirectCurrentSettlesToTheInput)
{
    auto exciter = preparedExciter (1.0f);
    juce::AudioBuffer<float> block (1, 2048);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.7f, 2048);
    exciter.process (block);
    // H(z) is zero at z = 1, so nothing is added once the filter settles, and the last sample
    // equals the 0.7 input.
    EXPECT_NEAR (block.getSample (0, 2047), 0.7f, 1.0e-6f);
}

TEST (HarmonicExciter, IdleAtZeroLeavesTheBlockBitExact)
{
    auto exciter = preparedExciter (0.0f);
    juce::AudioBuffer<float> block (1, 512);
    TestSignals::fillPlucks (block, 44100.0);
    const auto input = block;
    exciter.process (block);
    // At amount 0 the output must equal the input bit for bit, not merely come close.
    EXPECT_TRUE (TestSignals::bitIdentical (block, input));
}
