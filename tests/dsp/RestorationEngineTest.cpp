#include "PluckSignal.h"
#include "dsp/BlockPeak.h"
#include "dsp/RestorationEngine.h"

#include <gtest/gtest.h>
#include <iostream>
#include <map>

namespace
{
using VectorMath::InstructionSet;

// Ten seconds of each signal; the sanitizer trees, many times slower, take one.
#if GLINTCRAFT_SHORT_ACCURACY_SIGNALS
constexpr double signalSeconds = 1.0;
#else
constexpr double signalSeconds = 10.0;
#endif

constexpr int blockSize = 512;

enum class Signal { plucks, whiteNoise };

// What may separate a vector path from the reference. A vector tanh that is one
// ulp off moves the input of the presence shelf by one ulp; the shelf's
// single-precision biquad then rounds differently (its poles lie close to the
// unit circle, most of all on bass at 96 kHz), and the two outputs drift apart by
// that filter's own rounding noise, far more than the ulp that started it.
// Measured worst over the table: 4.8e-6 on the plucks (Delta, which doubles the
// difference) and 1.1e-5 on full-scale white noise.
float toleranceFor (Signal signal)
{
    return signal == Signal::plucks ? 1.0e-5f : 2.0e-5f;
}

juce::AudioBuffer<float> makeSignal (Signal signal, double sampleRate, int numChannels)
{
    const auto numSamples = static_cast<int> (sampleRate * signalSeconds);

    if (signal == Signal::plucks)
        return PluckSignal::generate (sampleRate, numChannels, numSamples);

    juce::Random random (7);
    juce::AudioBuffer<float> noise (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            noise.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    return noise;
}

juce::AudioBuffer<float> render (InstructionSet instructionSet, const juce::AudioBuffer<float>& input, double sampleRate,
                                 const RestorationEngine::Settings& settings)
{
    RestorationEngine engine (instructionSet);
    engine.prepare (sampleRate, input.getNumChannels(), blockSize, settings);

    const juce::ScopedNoDenormals noDenormals;
    auto output = input;

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        engine.process (block, settings);
    }
    return output;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto difference = std::abs (a.getSample (ch, i) - b.getSample (ch, i));
            largest = difference > largest || std::isnan (difference) ? difference : largest;
        }
    return largest;
}

std::vector<InstructionSet> vectorSetsOfThisCpu()
{
    std::vector<InstructionSet> sets;
    for (const auto set : VectorMath::vectorInstructionSets)
        if (VectorMath::isAvailable (set))
            sets.push_back (set);
    return sets;
}
} // namespace

// The vector functions' last bits differ from the C library's; what reaches the
// output must stay within the bounds above on either signal at any rate, layout,
// setting, instrument or monitor mode, with any instruction set this processor has.
TEST (RestorationEngine, VectorPathsMatchTheScalarReference)
{
    struct Amounts { const char* name; float value; };
    const Amounts amountSettings[] { { "default", 0.5f }, { "all at 0", 0.0f }, { "all at 1", 1.0f } };

    const auto vectorSets = vectorSetsOfThisCpu();
    ASSERT_FALSE (vectorSets.empty()) << "x86-64 always has SSE2, arm64 NEON";

    std::map<Signal, std::pair<float, std::string>> worst;

    for (const auto signal : { Signal::plucks, Signal::whiteNoise })
        for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
            for (const auto numChannels : { 1, 2 })
            {
                const auto input = makeSignal (signal, sampleRate, numChannels);

                for (const auto& amounts : amountSettings)
                    for (const auto isBass : { false, true })
                        for (const auto delta : { false, true })
                        {
                            RestorationEngine::Settings settings;
                            settings.isBass = isBass;
                            settings.attack = settings.harmonic = settings.presence = settings.sustain = amounts.value;
                            settings.deltaMonitoring = delta;

                            const auto reference = render (InstructionSet::scalar, input, sampleRate, settings);

                            for (const auto set : vectorSets)
                            {
                                const auto name = std::string (signal == Signal::plucks ? "plucks" : "white noise") + ", "
                                                  + std::to_string (static_cast<int> (sampleRate)) + " Hz, "
                                                  + (numChannels == 1 ? "mono" : "stereo") + ", " + amounts.name + ", "
                                                  + (isBass ? "bass" : "guitar") + ", " + (delta ? "Delta" : "Normal") + ", "
                                                  + VectorMath::getName (set);

                                const auto difference = largestDifference (render (set, input, sampleRate, settings), reference);
                                EXPECT_LE (difference, toleranceFor (signal)) << name;

                                auto& [largest, where] = worst[signal];
                                if (difference > largest || std::isnan (difference))
                                {
                                    largest = difference;
                                    where = name;
                                }
                            }
                        }
            }

    for (const auto& [signal, largest] : worst)
        std::cout << "Largest difference from the scalar reference over " << signalSeconds << " s: " << largest.first << " ("
                  << largest.second << ")" << std::endl;
}

// A block longer than the prepared size goes through in prepared pieces, and the
// stages' tiles split nothing a host could hear: one long block equals the same
// samples sent in host-sized blocks of any length.
TEST (RestorationEngine, OutputDoesNotDependOnBlockBoundariesWhileSteady)
{
    constexpr double sampleRate = 48000.0;
    const auto input = PluckSignal::generate (sampleRate, 2, 6000);
    RestorationEngine::Settings settings;
    settings.attack = settings.harmonic = settings.sustain = 0.8f;

    const auto renderInBlocks = [&] (int preparedSize, int hostBlock)
    {
        RestorationEngine engine;
        engine.prepare (sampleRate, 2, preparedSize, settings);

        auto output = input;
        for (int start = 0; start < output.getNumSamples(); start += hostBlock)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, juce::jmin (hostBlock, output.getNumSamples() - start));
            engine.process (block, settings);
        }
        return output;
    };

    const auto expected = renderInBlocks (4096, 4096);
    for (const auto& [prepared, hostBlock] : std::map<int, int> { { 1, 1 }, { 37, 37 }, { 255, 1000 }, { 256, 256 }, { 4096, 6000 } })
        EXPECT_EQ (largestDifference (renderInBlocks (prepared, hostBlock), expected), 0.0f)
            << "prepared " << prepared << ", host block " << hostBlock;
}

// Two channels run their recursions in one pass, one channel per vector lane, and
// an odd channel has a pass of its own. Each lane must do exactly what a channel
// alone does: every channel of a stereo or three-channel render equals the mono
// render of that channel, bit for bit, through ramps, an instrument switch and
// both monitor modes, on every instruction set.
TEST (RestorationEngine, EachChannelComesOutAsItWouldAlone)
{
    constexpr double sampleRate = 48000.0;
    constexpr int length = 9600;

    const auto settingsAt = [] (int start)
    {
        RestorationEngine::Settings settings;
        settings.attack = settings.harmonic = settings.presence = settings.sustain = start < length / 2 ? 1.0f : 0.3f;
        settings.isBass = start >= length / 3;
        settings.wetShare = start < length / 2 ? 1.0f : 0.6f;
        settings.deltaMonitoring = start >= 3 * length / 4;
        return settings;
    };

    const auto renderAll = [&] (InstructionSet set, juce::AudioBuffer<float> signal)
    {
        RestorationEngine engine (set);
        engine.prepare (sampleRate, signal.getNumChannels(), 256, settingsAt (0));
        const juce::ScopedNoDenormals noDenormals;

        for (int start = 0; start < length; start += 100)
        {
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, 100);
            engine.process (block, settingsAt (start));
        }
        return signal;
    };

    std::vector<InstructionSet> sets { InstructionSet::scalar };
    for (const auto set : vectorSetsOfThisCpu())
        sets.push_back (set);

    for (const auto numChannels : { 2, 3 })
    {
        // A different note on every channel, the second starting later.
        juce::AudioBuffer<float> input (numChannels, length);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto channel = PluckSignal::generate (sampleRate * (1.0 + 0.1 * ch), 1, length);
            input.copyFrom (ch, ch * 300, channel, 0, 0, length - ch * 300);
            input.clear (ch, 0, ch * 300);
        }

        for (const auto set : sets)
        {
            const auto together = renderAll (set, input);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                juce::AudioBuffer<float> alone (1, length);
                alone.copyFrom (0, 0, input, ch, 0, length);
                alone = renderAll (set, alone);

                EXPECT_EQ (std::memcmp (alone.getReadPointer (0), together.getReadPointer (ch), sizeof (float) * length), 0)
                    << "channel " << ch << " of " << numChannels << ", " << VectorMath::getName (set);
            }
        }
    }
}

// The meters' peak: a loud sample at every position of every channel, for every
// length around the four- and eight-sample steps of the pass and its tail, is
// found exactly, as the framework's own magnitude finds it.
TEST (BlockPeak, FindsTheLargestMagnitudeAtEveryPositionLengthAndChannelCount)
{
    juce::Random random (18);

    for (int numChannels = 1; numChannels <= 3; ++numChannels)
        for (int numSamples = 1; numSamples <= 40; ++numSamples)
            for (int peakChannel = 0; peakChannel < numChannels; ++peakChannel)
                for (int peakSample = 0; peakSample < numSamples; ++peakSample)
                {
                    juce::AudioBuffer<float> block (numChannels, numSamples);
                    for (int ch = 0; ch < numChannels; ++ch)
                        for (int i = 0; i < numSamples; ++i)
                            block.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

                    block.setSample (peakChannel, peakSample, peakSample % 2 == 0 ? -1.5f : 1.5f);

                    ASSERT_EQ (BlockPeak::magnitude (block), 1.5f) << numChannels << " channels, " << numSamples << " samples, at "
                                                                    << peakChannel << "/" << peakSample;
                    ASSERT_EQ (BlockPeak::magnitude (block), block.getMagnitude (0, numSamples));
                }
}

TEST (BlockPeak, AnEmptyBlockIsZeroAndANaNSampleIsPassedOver)
{
    EXPECT_EQ (BlockPeak::magnitude (juce::AudioBuffer<float> (0, 16)), 0.0f);
    EXPECT_EQ (BlockPeak::magnitude (juce::AudioBuffer<float> (2, 0)), 0.0f);

    // In the four-lane part and in the tail alike.
    juce::AudioBuffer<float> block (1, 11);
    block.clear();
    block.setSample (0, 2, std::numeric_limits<float>::quiet_NaN());
    block.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    block.setSample (0, 5, -0.25f);
    EXPECT_EQ (BlockPeak::magnitude (block), 0.25f);

    // A NaN must not replace the peak its vector lane already holds (samples 0
    // and 8 of 16 share one).
    juce::AudioBuffer<float> sameLane (1, 16);
    sameLane.clear();
    sameLane.setSample (0, 0, -0.75f);
    sameLane.setSample (0, 8, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (BlockPeak::magnitude (sameLane), 0.75f);
}

// Before its first prepare the engine has nothing sized for the block: it must
// return at once and leave the audio as it came, whatever the block.
TEST (RestorationEngine, AnUnpreparedEngineLetsTheAudioThrough)
{
    for (const auto numSamples : { 0, 1, 512 })
    {
        RestorationEngine engine;
        auto block = PluckSignal::generate (44100.0, 2, numSamples);
        const auto input = block;
        engine.process (block, RestorationEngine::Settings {});
        EXPECT_EQ (largestDifference (block, input), 0.0f) << numSamples << " samples";
    }
}

// From telephone rates to 384 kHz, on both instruments and at the strongest
// settings, the output stays finite and within 12 dB of the input's peak: the
// shelf's corner is kept below the Nyquist frequency, where its design would
// otherwise put the poles outside the unit circle.
TEST (RestorationEngine, EveryRateGivesFiniteBoundedOutput)
{
    for (const auto sampleRate : { 8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        for (const auto isBass : { false, true })
            for (const auto amount : { 0.5f, 1.0f })
            {
                RestorationEngine::Settings settings;
                settings.isBass = isBass;
                settings.attack = settings.harmonic = settings.presence = settings.sustain = amount;

                const auto input = PluckSignal::generate (sampleRate, 2, static_cast<int> (sampleRate));
                const auto output = render (InstructionSet::scalar, input, sampleRate, settings);
                const auto name = std::to_string (static_cast<int> (sampleRate)) + " Hz, " + (isBass ? "bass" : "guitar")
                                  + ", amounts " + std::to_string (amount);

                auto finite = true;
                for (int ch = 0; ch < output.getNumChannels(); ++ch)
                    for (int i = 0; i < output.getNumSamples(); ++i)
                        finite = finite && std::isfinite (output.getSample (ch, i));

                ASSERT_TRUE (finite) << name;
                EXPECT_LE (BlockPeak::magnitude (output), 4.0f * BlockPeak::magnitude (input)) << name;
            }
}

// The exciter and the sustain stage fill their tile of amounts once while the
// amount rests. A host that starts with small blocks and then sends larger ones
// (or a longer block after a short one) must get the same sound as one that
// sent the larger blocks all along.
TEST (RestorationEngine, SmallBlocksFirstThenLargerOnesSoundAsLargeOnesThroughout)
{
    constexpr double sampleRate = 48000.0;
    constexpr int warmUpLength = 4096;
    const auto input = PluckSignal::generate (sampleRate, 2, warmUpLength + 8192);
    RestorationEngine::Settings settings;
    settings.attack = settings.harmonic = settings.sustain = settings.presence = 0.7f;

    const auto renderWarmingUpIn = [&] (int warmUpBlock)
    {
        RestorationEngine engine;
        engine.prepare (sampleRate, 2, 1024, settings);
        auto output = input;

        for (int start = 0; start < output.getNumSamples();)
        {
            const auto length = juce::jmin (start < warmUpLength ? warmUpBlock : 1024, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, length);
            engine.process (block, settings);
            start += length;
        }
        return output;
    };

    const auto expected = renderWarmingUpIn (1024);
    for (const auto warmUpBlock : { 16, 100, 256 })
        EXPECT_EQ (largestDifference (renderWarmingUpIn (warmUpBlock), expected), 0.0f) << "warmed up on blocks of " << warmUpBlock;
}
