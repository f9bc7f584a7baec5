#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The processor's parameters as text, for --list and for error messages.
namespace ParameterTable
{
// Every parameter in host order: ID, name, range, default, one per line under a heading.
juce::String list (const juce::AudioProcessor& processor);

// "0 to 1", "0 to 100 %", "0 to 1 (0 Guitar, 1 Bass)".
juce::String describeRange (const juce::RangedAudioParameter& parameter);

// Shortest decimal text: 0.5, 100, 0.333333.
juce::String formatNumber (double value);
} // namespace ParameterTable
