#pragma once

#include "CommandLine.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Sets the processor's parameters from the command line the way the editor does:
// plain value to normalised, with host notification, so the processor's own
// listeners react (the macro moves its four controls, a linked control records
// its offset). Every setting is checked before any is applied.
class ParameterAssigner
{
public:
    explicit ParameterAssigner (juce::AudioProcessor& processorToSet);

    // An empty string when every setting names a parameter and fits its range,
    // otherwise what is wrong with the first one that does not.
    juce::String check (const std::vector<ParameterSetting>& settings) const;

    void apply (const std::vector<ParameterSetting>& settings);

private:
    juce::RangedAudioParameter* find (const juce::String& parameterID) const;

    juce::AudioProcessor& processor;
};
