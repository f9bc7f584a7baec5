#pragma once

#include "../RealtimeAnnotations.h"
#include "AmountSmoother.h"
#include "VectorMath.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

// Adds back upper harmonics ("Shimmer"). Each channel's high band is taken with
// a one-pole high-pass, driven into tanh and added to the untouched signal:
//   hp[n] = a * (hp[n-1] + x[n] - x[n-1])   corner 2 kHz (guitar) or 800 Hz (bass)
//   y[n]  = x[n] + 0.3 * amount * tanh((1 + 3 * amount) * hp[n])
// The addition never exceeds 0.3 * amount in magnitude.
class HarmonicExciter
{
public:
    explicit HarmonicExciter (VectorMath::InstructionSet instructionSet = VectorMath::fastestAvailable());

    void prepare (double newSampleRate, int numChannels);
    void reset();
    void setInstrument (bool shouldBeBass);
    void setAmount (float target);
    // Sets the amount at once, without a ramp: where playback starts.
    void startAt (float amount) noexcept;
    void process (juce::AudioBuffer<float>& buffer) GLINTCRAFT_NONBLOCKING;

    float getHighPassCoefficient() const noexcept { return highPassCoeff; }
    float getCurrentAmount() const noexcept { return amount.getCurrentValue(); }

private:
    void updateCoefficient() noexcept;
    void processTile (float* const* channels, int numChannels, int start, int length, const float* amounts) noexcept;
    void discardNonFiniteMemory() noexcept;

    const VectorMath::Functions* math;
    double sampleRate = 44100.0;
    bool isBass = false;
    AmountSmoother amount { 0.5f };
    float highPassCoeff = 0.0f;
    std::vector<float> previousInput;
    std::vector<float> highPassState;

    // One tile of scratch per channel: the driven high band, which the tile's
    // tanh pass saturates in place.
    std::vector<float> tileBands;
};
