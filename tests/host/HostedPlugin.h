#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>
#include <optional>

// Loading a built plug-in and driving it the way a DAW does: through JUCE's
// format classes, with audio on its own thread while the message thread runs.
namespace HostedPlugin
{
enum class Format { vst3, lv2 };

// Describes the first plug-in found in the VST3 bundle or LV2 bundle at path;
// on failure returns nothing and explains why in error.
std::unique_ptr<juce::PluginDescription> find (juce::AudioPluginFormatManager& formats, Format format,
                                               const juce::File& bundle, juce::String& error);

// Loads the plug-in described; on failure returns nothing and explains why in error.
std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& formats,
                                                 const juce::PluginDescription& description, juce::String& error);

// Runs work on a thread of its own (the audio thread, a host's worker) while
// this thread keeps the message loop turning, as a DAW's message thread does.
void runWhileMessageLoopTurns (const std::function<void()>& work);

// Lets the message loop handle what is pending for the given time.
void turnMessageLoop (int milliseconds);

// The host-side parameter shown under this name, or null.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);

// Describes the first sample that is not finite or is subnormal, if any.
std::optional<juce::String> findBadSample (const juce::AudioBuffer<float>& buffer);

// Feeds signal through the plug-in in blocks of blockSize (the last block may be
// shorter), output written back into signal. beforeEachBlock runs on the calling
// thread before every block; it gets the block index. Returns where the first bad
// output sample was, if any.
std::optional<juce::String> process (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& signal, int blockSize,
                                     const std::function<void (int)>& beforeEachBlock = {});

// Noise and plucked strings, the two test signals, for the given channels and length.
juce::AudioBuffer<float> noise (int numChannels, int numSamples, juce::int64 seed);
juce::AudioBuffer<float> plucks (int numChannels, int numSamples, double sampleRate, int seed);
} // namespace HostedPlugin
