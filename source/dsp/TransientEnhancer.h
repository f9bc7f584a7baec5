#pragma once

#include "../RealtimeAnnotations.h"
#include "AmountSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

// Restores pick attack ("Bite"). A fast-attack envelope follows each channel;
// whenever it rises, the sample's gain rises with it:
//   gain = 1 + 8 * amount * rise,  rise = max(env[n] - env[n-1], 0)
// so onsets are emphasised while steady and decaying parts pass (almost) as they are.
class TransientEnhancer
{
public:
    TransientEnhancer();

    void prepare (double newSampleRate, int numChannels);
    void reset();
    void setAmount (float target);
    // Sets the amount at once, without a ramp: where playback starts.
    void startAt (float amount) noexcept;
    void process (juce::AudioBuffer<float>& buffer) GLINTCRAFT_NONBLOCKING;

    float getCurrentAmount() const noexcept { return amount.getCurrentValue(); }
    const juce::SmoothedValue<float>& getAmountSmoother() const noexcept { return amount.getSmoother(); }
    const std::vector<float>& getEnvelopes() const noexcept { return envelope; }

private:
    void discardNonFiniteMemory() noexcept;

    double sampleRate = 44100.0;
    AmountSmoother amount { 0.5f };
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    std::vector<float> envelope;
    std::vector<float> previousEnvelope;
};
