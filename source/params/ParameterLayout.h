#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The ten parameters as hosts see them: names, ranges, defaults and order. The
// order is each parameter's index, which hosts store with automation and
// saved projects, so a new parameter only ever goes at the end.
namespace ParameterLayout
{
juce::AudioProcessorValueTreeState::ParameterLayout create();
} // namespace ParameterLayout
