#pragma once

#include "../RealtimeAnnotations.h"
#include "AmountSmoother.h"
#include "VectorMath.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

// Lengthens the ring of a note ("Bloom"): an upward compressor below -30 dBFS.
// With L the envelope level in dB and ratio = 1 + 0.2 * amount, a sample whose
// envelope is under the threshold is raised by (-30 - L) * (1 - 1 / ratio) dB,
// up to +11.67 dB at amount 1 in silence; louder passages pass unchanged.
class SustainShaper
{
public:
    explicit SustainShaper (VectorMath::InstructionSet instructionSet = VectorMath::fastestAvailable());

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
    void processTile (float* const* channels, int numChannels, int start, int length, const float* amounts) noexcept;
    void discardNonFiniteMemory() noexcept;

    const VectorMath::Functions* math;
    double sampleRate = 44100.0;
    // Starts at 0, unlike the other stages: an amount set after the first prepare
    // fades in over the ramp. Playback starts at the amount given to startAt.
    AmountSmoother amount { 0.0f };
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    std::vector<float> envelope;

    // One tile of scratch per channel: the level (envelope, then its logarithm,
    // then dB) and the gain (exponent, then gain).
    std::vector<float> tileLevels;
    std::vector<float> tileGains;
};
