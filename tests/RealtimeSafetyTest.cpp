#include "AllocationCounter.h"
#include "params/ParameterIDs.h"
#include "ProcessorFixture.h"
#include "TestSignals.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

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
        for (const auto size : { 1, 16, 32, 64, 256, 512, 1024, 4096 })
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

namespace
{
struct HostChange
{
    juce::AudioProcessorParameter* parameter;
    float value;
};

// A plug-in wrapper's audio callback: the host's changes for this block, each set
// and announced to the parameter's listeners on this thread (the macro and the A/B
// recall run right here), then the block itself. Marked nonblocking, so the
// realtime sanitizer watches all of it.
void runHostBlock (GlintcraftAudioProcessor& processor, const std::vector<HostChange>& changes, juce::AudioBuffer<float>& block,
                   juce::MidiBuffer& midi) GLINTCRAFT_NONBLOCKING
{
    for (const auto& change : changes)
        change.parameter->setValueNotifyingHost (change.value);

    processor.processBlock (block, midi);
}
} // namespace

// Hosts automate String Age and A/B on their audio thread, and send back values
// they were told. From the first block of a new processor on, none of that may
// allocate or look a parameter up by ID. JUCE's parameter-listener locks are the
// one exception, named in the realtime sanitizer's suppressions.
TEST (RealtimeSafety, HostAutomationOfTheMacroAndABOnTheAudioThreadNeitherAllocatesNorLooksUp)
{
    for (const auto& config : { Configuration { 48000.0, 32, 2 }, Configuration { 44100.0, 512, 1 }, Configuration { 96000.0, 1, 2 } })
    {
        SCOPED_TRACE (juce::String (config.sampleRate) + " Hz, block " + juce::String (config.blockSize));

        GlintcraftAudioProcessor processor;
        useChannelCount (processor, config.numChannels);
        processor.prepareToPlay (config.sampleRate, config.blockSize);

        auto* stringAge = processor.parameters.getParameter (IDs::stringAge);
        auto* abCompare = processor.parameters.getParameter (IDs::abCompare);
        auto* spark = processor.parameters.getParameter (IDs::presenceAmount);
        auto* bloom = processor.parameters.getParameter (IDs::sustainShape);

        // The host's audio thread, not the thread that built the processor: host
        // echoes are only looked for there.
        std::vector<std::string> faults;
        std::thread audio ([&]
                           {
                               juce::AudioBuffer<float> block (config.numChannels, config.blockSize);
                               juce::MidiBuffer midi;
                               std::vector<HostChange> changes;
                               changes.reserve (4);
                               auto heardSpark = spark->getValue();

                               for (int step = 0; step < 48 && faults.empty(); ++step)
                               {
                                   // String Age ramps in every block; in some blocks the host also sends back
                                   // the Spark it heard blocks ago, switches A/B or moves Bloom by hand.
                                   changes.clear();
                                   changes.push_back ({ stringAge, 0.5f + 0.4f * std::sin (0.3f * static_cast<float> (step)) });
                                   if (step % 5 == 4)
                                       changes.push_back ({ spark, heardSpark });
                                   if (step % 7 == 6)
                                       changes.push_back ({ abCompare, abCompare->getValue() > 0.5f ? 0.0f : 1.0f });
                                   if (step % 11 == 10)
                                       changes.push_back ({ bloom, 0.1f * static_cast<float> (step % 10) });
                                   if (step % 5 == 0)
                                       heardSpark = spark->getValue();

                                   TestSignals::fillPlucks (block, config.sampleRate, step);

                                   const auto lookupsBefore = processor.getParameterLookupCount();
                                   std::size_t allocations = 0;
                                   {
                                       AllocationCounter::ScopedCount count;
                                       runHostBlock (processor, changes, block, midi);
                                       allocations = count.allocations();
                                   }

                                   if (allocations != 0 || processor.getParameterLookupCount() != lookupsBefore)
                                       faults.push_back ("step " + std::to_string (step) + ": " + std::to_string (allocations) + " allocations, "
                                                         + std::to_string (processor.getParameterLookupCount() - lookupsBefore) + " lookups");
                               }
                           });
        audio.join();
        EXPECT_TRUE (faults.empty()) << faults.front();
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
