#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

// The live plain values of the parameters the processor reads, each looked up
// once by its ID when the processor is built: the audio path, the macro and the
// A/B switch read them through these pointers, never by ID.
struct ParameterValues
{
    explicit ParameterValues (juce::AudioProcessorValueTreeState& parameters);

    std::atomic<float>* const stringAge;
    std::atomic<float>* const instrument;
    std::atomic<float>* const presenceAmount;
    std::atomic<float>* const attackRestore;
    std::atomic<float>* const harmonicExcite;
    std::atomic<float>* const sustainShape;
    std::atomic<float>* const wetDryMix;
    std::atomic<float>* const monitorMode;
    std::atomic<float>* const bypass;
};
