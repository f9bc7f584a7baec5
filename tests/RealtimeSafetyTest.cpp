#include "AllocationCounter.h"
#include "ParameterIDs.h"
#include "ProcessorFixture.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = ParameterIDs;

struct Configuration
{
    double sampleRate;
    int blockSize;
    int numChannels;
};

// Every rate and block size a host may choose. In the realtime-sanitizer tree
// processBlock is marked nonblocking, so this table is also what RTSan watches.
std::vector<Configuration> allConfigurations()
{
    std::vector<Configuration> configurations;
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (const auto size : { 1, 32, 64, 256, 512, 1024, 4096 })
            for (const auto channels : { 1, 2 })
                configurations.push_back ({ rate, size, channels });
    return configurations;
}

void useChannelCount (GlintcraftAudioProcessor& processor, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (processor.setBusesLayout (layout));
}
} // namespace

// The audio callback must never allocate nor look a parameter up by ID, whatever
// the rate, block size, channel count, ramps, monitor mode or bypass.
TEST (RealtimeSafety, ProcessBlockNeverAllocatesNorLooksParametersUp)
{
    for (const auto& config : allConfigurations())
    {
        SCOPED_TRACE (juce::String (config.sampleRate) + " Hz, block " + juce::String (config.blockSize) + ", "
                      + juce::String (config.numChannels) + " channel(s)");

        GlintcraftAudioProcessor processor;
        useChannelCount (processor, config.numChannels);
        processor.prepareToPlay (config.sampleRate, config.blockSize);

        // Twice the prepared size too: hosts do send such blocks.
        juce::AudioBuffer<float> signal (config.numChannels, 2 * config.blockSize);
        juce::MidiBuffer midi;

        for (int step = 0; step < 8; ++step)
        {
            // Every stage ramping towards a new amount in each block.
            const auto amount = (step % 2 == 0) ? 1.0f : 0.2f;
            for (auto* id : { IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite, IDs::sustainShape })
                setPlainValue (processor, id, amount);
            setPlainValue (processor, IDs::wetDryMix, step % 3 == 0 ? 40.0f : 100.0f);
            setPlainValue (processor, IDs::instrument, static_cast<float> ((step / 2) % 2));
            setPlainValue (processor, IDs::monitorMode, static_cast<float> ((step / 4) % 2));
            setPlainValue (processor, IDs::bypass, step == 5 ? 1.0f : 0.0f);

            const auto numSamples = step == 7 ? 2 * config.blockSize : config.blockSize;
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), config.numChannels, 0, numSamples);
            TestSignals::fillPlucks (block, config.sampleRate, step);

            const auto lookupsBefore = processor.getParameterLookupCount();
            AllocationCounter::ScopedCount allocations;
            processor.processBlock (block, midi);
            ASSERT_EQ (allocations.allocations(), 0u) << "step " << step;
            ASSERT_EQ (processor.getParameterLookupCount(), lookupsBefore) << "step " << step;
        }

        // Wrappers ask for the bypass parameter from the audio thread too.
        const auto lookupsBefore = processor.getParameterLookupCount();
        AllocationCounter::ScopedCount allocations;
        EXPECT_NE (processor.getBypassParameter(), nullptr);
        EXPECT_EQ (allocations.allocations(), 0u);
        EXPECT_EQ (processor.getParameterLookupCount(), lookupsBefore);
    }
}

TEST (RealtimeSafety, TheAllocationCounterSeesAllocations)
{
    AllocationCounter::ScopedCount allocations;
    auto vector = std::make_unique<std::vector<float>> (16);
    EXPECT_EQ (allocations.allocations(), 2u);
}

#if defined(__has_feature)
 #if __has_feature(realtime_sanitizer)
namespace
{
volatile float* allocationSink = nullptr;

void allocatesInACallback() GLINTCRAFT_NONBLOCKING
{
    auto* memory = new float[16];
    allocationSink = memory;
    delete[] memory;
}
} // namespace

// Zero reports only mean something if the sanitizer is watching the callbacks.
TEST (RealtimeSafety, TheRealtimeSanitizerStopsAnAllocationInACallback)
{
    EXPECT_DEATH (allocatesInACallback(), "RealtimeSanitizer");
}
 #endif
#endif
