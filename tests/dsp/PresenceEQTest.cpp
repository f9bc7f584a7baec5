#include "TestSignals.h"
#include "dsp/PresenceEQ.h"

#include <gtest/gtest.h>

namespace
{
double shelfGainDb (const PresenceEQ& eq, double frequency, double sampleRate)
{
    return juce::Decibels::gainToDecibels (eq.getCoefficients().getMagnitudeForFrequency (frequency, sampleRate));
}

PresenceEQ preparedEQ (float amount, bool isBass, double sampleRate, int numChannels = 1)
{
    PresenceEQ eq;
    eq.setInstrument (isBass);
    eq.setAmount (amount);
    eq.prepare (sampleRate, numChannels);
    return eq;
}

struct ShelfCase
{
    bool isBass;
    float amount;
    double frequency;
    double expectedDb;
    const char* what;
};

const ShelfCase shelfCases[] = {
    { false, 1.0f, 40.0, 0.0, "guitar: flat in the low end" },
    { false, 1.0f, 5000.0, 3.0, "guitar: half the boost at the corner" },
    { false, 1.0f, 20000.0, 6.0, "guitar: full boost at the top" },
    { false, 0.5f, 20000.0, 3.0, "guitar at the default: half the dB" },
    { true, 1.0f, 40.0, 0.0, "bass: flat in the low end" },
    { true, 1.0f, 2500.0, 2.5, "bass: half the boost at the corner" },
    { true, 1.0f, 20000.0, 5.0, "bass: full boost at the top" },
    { true, 0.5f, 20000.0, 2.5, "bass at the default: half the dB" },
    { false, 0.0f, 5000.0, 0.0, "amount 0: flat" },
};
} // namespace

TEST (PresenceEQ, ShelfBoostFollowsInstrumentAndAmount)
{
    for (const auto rate : { 44100.0, 48000.0 })
        for (const auto& shelf : shelfCases)
        {
            const auto eq = preparedEQ (shelf.amount, shelf.isBass, rate);
            EXPECT_NEAR (shelfGainDb (eq, shelf.frequency, rate), shelf.expectedDb, 0.15) << shelf.what << " at " << rate;
        }
}

TEST (PresenceEQ, FilteredSineShowsTheCornerBoost)
{
    constexpr double rate = 48000.0;
    auto eq = preparedEQ (1.0f, false, rate, 2);

    juce::AudioBuffer<float> input (2, 9600);
    TestSignals::fillSine (input, 5000.0, rate);
    auto output = input;
    eq.process (output);

    const auto gainDb = juce::Decibels::gainToDecibels (TestSignals::rms (output, 1, 4800) / TestSignals::rms (input, 1, 4800));
    EXPECT_NEAR (gainDb, 3.0, 0.05) << "half the boost at the corner";
}

TEST (PresenceEQ, CoefficientsFollowARampInBlockStepsThenRest)
{
    auto eq = preparedEQ (0.0f, false, 44100.0);
    eq.setAmount (1.0f);

    juce::AudioBuffer<float> block (1, 512);
    std::vector<float> b0AfterBlock;
    for (int i = 0; i < 6; ++i)
    {
        block.clear();
        eq.process (block);
        b0AfterBlock.push_back (eq.getCoefficients().coefficients[0]);
    }

    // 2205 ramp steps: blocks 1..5 each move the shelf, the fifth lands on the target.
    for (int i = 1; i < 5; ++i)
        EXPECT_NE (b0AfterBlock[static_cast<size_t> (i)], b0AfterBlock[static_cast<size_t> (i - 1)]) << "block " << i;
    EXPECT_EQ (b0AfterBlock[5], b0AfterBlock[4]);
    EXPECT_NEAR (shelfGainDb (eq, 20000.0, 44100.0), 6.0, 0.15);

    eq.setAmount (1.0f);
    EXPECT_FALSE (eq.getAmountSmoother().isSmoothing()) << "the same amount again does not restart the ramp";
}

TEST (PresenceEQ, InstrumentSwitchAppliesAtOnceWithoutResettingTheFilter)
{
    constexpr double rate = 44100.0;
    juce::AudioBuffer<float> input (1, 1024);
    TestSignals::fillSine (input, 3000.0, rate);

    auto switched = preparedEQ (1.0f, false, rate);
    auto reference = preparedEQ (1.0f, false, rate);
    juce::AudioBuffer<float> first (1, 512), second (1, 512), referenceFirst (1, 512);
    first.copyFrom (0, 0, input, 0, 0, 512);
    referenceFirst.copyFrom (0, 0, input, 0, 0, 512);
    second.copyFrom (0, 0, input, 0, 512, 512);
    switched.process (first);
    reference.process (referenceFirst);

    switched.setInstrument (true);
    switched.process (second);
    EXPECT_NEAR (shelfGainDb (switched, 20000.0, rate), 5.0, 0.15);

    // Same block through a fresh bass filter: differs at the start only because the
    // switched filter kept the guitar filter's state.
    auto freshBass = preparedEQ (1.0f, true, rate);
    juce::AudioBuffer<float> fresh (1, 512);
    fresh.copyFrom (0, 0, input, 0, 512, 512);
    freshBass.process (fresh);
    EXPECT_NE (second.getSample (0, 0), fresh.getSample (0, 0));
    EXPECT_NEAR (second.getSample (0, 511), fresh.getSample (0, 511), 1.0e-3f);
}

TEST (PresenceEQ, PreparingForMoreChannelsSharesOneCoefficientSet)
{
    auto eq = preparedEQ (1.0f, false, 44100.0, 1);
    eq.prepare (44100.0, 2);

    juce::AudioBuffer<float> buffer (2, 256);
    TestSignals::fillSine (buffer, 8000.0, 44100.0);
    eq.process (buffer);
    EXPECT_TRUE (std::equal (buffer.getReadPointer (0), buffer.getReadPointer (0) + 256, buffer.getReadPointer (1)));
}

// The shelf runs the framework's transposed direct form II biquad with its order
// of operations, so it gives that filter's output bit for bit: mono, stereo (two
// channels in one pass) and an odd third channel, while the amount ramps and after
// an instrument switch.
TEST (PresenceEQ, FiltersExactlyAsTheFrameworksBiquad)
{
    constexpr double rate = 48000.0;

    for (const auto numChannels : { 1, 2, 3 })
    {
        auto eq = preparedEQ (0.2f, false, rate, numChannels);
        std::vector<juce::dsp::IIR::Filter<float>> reference;
        for (int ch = 0; ch < numChannels; ++ch)
            reference.emplace_back (new PresenceEQ::Coefficients (eq.getCoefficients()));

        juce::AudioBuffer<float> input (numChannels, 4096);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            juce::AudioBuffer<float> one (1, input.getNumSamples());
            TestSignals::fillPlucks (one, rate, ch + 1);
            input.copyFrom (ch, 0, one, 0, 0, input.getNumSamples());
        }

        eq.setAmount (1.0f);
        for (int start = 0; start < input.getNumSamples(); start += 256)
        {
            if (start == 2048)
                eq.setInstrument (true);

            juce::AudioBuffer<float> block (input.getArrayOfWritePointers(), numChannels, start, 256);
            juce::AudioBuffer<float> expected;
            expected.makeCopyOf (block);
            eq.process (block);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto& filter = reference[static_cast<size_t> (ch)];
                *filter.coefficients = eq.getCoefficients(); // the set the block was filtered with
                juce::dsp::AudioBlock<float> channel (expected.getArrayOfWritePointers() + ch, 1, 256);
                filter.process (juce::dsp::ProcessContextReplacing<float> (channel));
            }

            EXPECT_TRUE (TestSignals::bitIdentical (block, expected)) << numChannels << " channels, block at " << start;
        }
    }
}

// A NaN or infinite sample reaching the shelf, or one so large that the filter
// overflows, leaves its memories poisoned; the next block must come out finite on
// every channel again.
TEST (PresenceEQ, NonFiniteInputIsClearedWithinOneBlock)
{
    constexpr double rate = 44100.0;

    for (const auto poison : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max() })
        for (const auto numChannels : { 1, 2, 3 })
            for (auto poisonedChannel = 0; poisonedChannel < numChannels; ++poisonedChannel)
                for (const auto poisonedSample : { 10, 63 })
                {
                    auto eq = preparedEQ (1.0f, false, rate, numChannels);
                    juce::AudioBuffer<float> block (numChannels, 64);
                    TestSignals::fillSine (block, 6000.0, rate);
                    block.setSample (poisonedChannel, poisonedSample, poison);
                    eq.process (block);

                    TestSignals::fillSine (block, 6000.0, rate);
                    eq.process (block);

                    for (int ch = 0; ch < numChannels; ++ch)
                        for (int i = 0; i < block.getNumSamples(); ++i)
                            ASSERT_TRUE (std::isfinite (block.getSample (ch, i)))
                                << poison << " at sample " << poisonedSample << " of channel " << poisonedChannel << " of "
                                << numChannels << ": channel " << ch << ", sample " << i;
                }
}

// Where the instrument's corner lies below 0.45 of the sample rate (guitar from
// 11.1 kHz up, bass from 5.6 kHz up) the shelf is exactly the designed one, bit
// for bit; below that the corner moves down to 0.45 of the rate. Either way both
// poles stay inside the unit circle.
TEST (PresenceEQ, TheCornerStaysBelowNyquistAndIsUntouchedAtUsualRates)
{
    for (const auto rate : { 8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 768000.0 })
        for (const auto isBass : { false, true })
            for (const auto amount : { 0.0f, 0.5f, 1.0f })
            {
                const auto eq = preparedEQ (amount, isBass, rate);
                const auto designedCorner = isBass ? 2500.0f : 5000.0f;
                const auto corner = juce::jmin (designedCorner, 0.45f * static_cast<float> (rate));
                const auto gain = juce::Decibels::decibelsToGain (amount * (isBass ? 5.0f : 6.0f));
                const PresenceEQ::Coefficients expected (juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (rate, corner, 0.707f, gain));
                const auto what = std::to_string (rate) + " Hz, " + (isBass ? "bass" : "guitar") + ", amount " + std::to_string (amount);

                EXPECT_TRUE (std::equal (expected.coefficients.begin(), expected.coefficients.end(),
                                         eq.getCoefficients().coefficients.begin(), eq.getCoefficients().coefficients.end()))
                    << what;

                // Both poles of 1 + a1 z^-1 + a2 z^-2 inside the unit circle.
                const auto a1 = eq.getCoefficients().coefficients[3];
                const auto a2 = eq.getCoefficients().coefficients[4];
                EXPECT_LT (std::abs (a2), 1.0f) << what;
                EXPECT_LT (std::abs (a1), 1.0f + a2) << what;
            }
}

// After the sound stops, each channel's filter comes to rest: its memories are
// set to 0 once they are too small to matter, so silence comes out as exact zeros
// instead of decaying through denormals. Every channel, the last one included,
// comes to rest in the same block as the first when they carry the same sound.
TEST (PresenceEQ, EveryChannelComesToRestInSilence)
{
    constexpr double rate = 48000.0;

    for (const auto numChannels : { 1, 2, 3 })
    {
        auto eq = preparedEQ (1.0f, false, rate, numChannels);
        juce::AudioBuffer<float> block (numChannels, 64);
        TestSignals::fillSine (block, 6000.0, rate);
        eq.process (block);

        const auto isSilent = [&] (int ch)
        {
            return std::all_of (block.getReadPointer (ch), block.getReadPointer (ch) + block.getNumSamples(),
                                [] (float x) { return x == 0.0f; });
        };

        auto blocks = 0;
        for (; blocks < 1000; ++blocks)
        {
            block.clear();
            eq.process (block);

            if (isSilent (0))
                break;
        }

        ASSERT_LT (blocks, 1000) << numChannels << " channels: the first never came to rest";

        for (int ch = 1; ch < numChannels; ++ch)
            EXPECT_TRUE (isSilent (ch)) << "channel " << ch << " of " << numChannels;
    }
}
