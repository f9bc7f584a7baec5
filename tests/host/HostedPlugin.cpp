/*
 * Finds and loads a built plug-in through JUCE's format classes, then drives it the way a host
 * does, with work on its own thread while the message loop keeps turning. `process` feeds a signal
 * through `processBlock` in host-sized blocks, reusing one block buffer. It writes each block's
 * output back into the signal and stops at the first block whose output is non-finite or
 * subnormal. `noise` and `plucks` supply the two test signals.
 */
#include "HostedPlugin.h"

#include "TestSignals.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace HostedPlugin
{
std::unique_ptr<juce::PluginDescription> find (juce::AudioPluginFormatManager& formats, Format format,
                                               const juce::File& bundle, juce::String& error)
{
    const auto formatName = format == Format::vst3 ? juce::String ("VST3") : juce::String ("LV2");
    juce::AudioPluginFormat* pluginFormat = nullptr;

    // If more than one format has the matching name, the last one wins; if none does, the null
    // check below reports the missing support.
    for (auto* candidate : formats.getFormats())
        if (candidate->getName() == formatName)
            pluginFormat = candidate;

    if (pluginFormat == nullptr)
    {
        error = "this host was built without " + formatName + " support";
        return {};
    }

    if (! bundle.exists())
    {
        error = "no bundle at " + bundle.getFullPathName();
        return {};
    }

    juce::OwnedArray<juce::PluginDescription> found;
    pluginFormat->findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "the " + formatName + " format found no plug-in in " + bundle.getFullPathName();
        return {};
    }

    // Only the first type found is kept, copied out because the OwnedArray deletes its elements
    // when it goes out of scope; any other types in the bundle are ignored.
    return std::make_unique<juce::PluginDescription> (*found.getFirst());
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& formats,
                                                 const juce::PluginDescription& description, juce::String& error)
{
    // The rate and block size here are only the first ones; every check prepares its own.
    return formats.createPluginInstance (description, 44100.0, 512, error);
}

void runWhileMessageLoopTurns (const std::function<void()>& work)
{
    std::atomic<bool> finished { false };
    // The lambda captures work and finished by reference, which holds only because join below
    // waits for the thread before they go out of scope.
    std::thread worker ([&]
                        {
                            work();
                            finished = true;
                        });

    // Turning the loop in 5 ms slices lets messages posted while work runs be handled; work that
    // waits on the message thread would otherwise never finish.
    while (! finished)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    worker.join();
}

void turnMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    // Names are compared after truncation to 1024 characters, and the first match wins, so a later
    // parameter with the same name is never returned.
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

std::optional<juce::String> findBadSample (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* samples = buffer.getReadPointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Zero and normal values pass; a single NaN, infinity or subnormal anywhere fails the
            // buffer.
            const auto kind = std::fpclassify (samples[i]);

            if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL)
                return juce::String (kind == FP_SUBNORMAL ? "subnormal" : "non-finite") + " output "
                       + juce::String (samples[i]) + " at channel " + juce::String (ch) + ", sample " + juce::String (i);
        }
    }

    return {};
}

std::optional<juce::String> process (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& signal, int blockSize,
                                     const std::function<void (int)>& beforeEachBlock)
{
    // One buffer of the block size, reused, as a DAW's audio callback has.
    const auto numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    // processBlock uses one buffer for both input and output, so it needs as many channels as the
    // wider of the two sides.
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;
    auto blockIndex = 0;

    for (int start = 0; start < signal.getNumSamples(); start += blockSize, ++blockIndex)
    {
        const auto length = juce::jmin (blockSize, signal.getNumSamples() - start);
        // With avoidReallocating set, shrinking for a short last block reuses the memory; for
        // example, 1000 samples at block size 512 give blocks of 512 and 488.
        block.setSize (numChannels, length, false, false, true);

        // Plug-in channels beyond the signal's repeat its last channel, so a mono signal feeds
        // both channels of a stereo plug-in.
        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom (ch, 0, signal, juce::jmin (ch, signal.getNumChannels() - 1), start, length);

        if (beforeEachBlock)
            beforeEachBlock (blockIndex);

        // Cleared before every block so MIDI the plug-in wrote into it last block is not fed back
        // in.
        midi.clear();
        instance.processBlock (block, midi);

        // The bad block is not written back, so signal then holds processed output only for the
        // earlier blocks.
        if (auto bad = findBadSample (block))
            return *bad + " of block " + juce::String (blockIndex) + " (signal sample " + juce::String (start) + ")";

        // Output channels beyond the signal's own are dropped.
        for (int ch = 0; ch < juce::jmin (numChannels, signal.getNumChannels()); ++ch)
            signal.copyFrom (ch, start, block, ch, 0, length);
    }

    return {};
}

juce::AudioBuffer<float> noise (int numChannels, int numSamples, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

    return buffer;
}

juce::AudioBuffer<float> plucks (int numChannels, int numSamples, double sampleRate, int seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    TestSignals::fillPlucks (buffer, sampleRate, seed);
    return buffer;
}
} // namespace HostedPlugin
