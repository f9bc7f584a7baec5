#pragma once

#include "../RealtimeAnnotations.h"
#include "AmountSmoother.h"

#include <juce_dsp/juce_dsp.h>
#include <vector>

// Brings back treble sparkle ("Spark"): a second-order high shelf, Q 0.707, on
// every channel. Guitar: corner 5 kHz, up to +6 dB; bass: 2.5 kHz, up to +5 dB.
// The boost in dB is proportional to the amount, so the corner sits at half of it.
// Coefficients are designed once per block, and only while the amount ramps or
// after an instrument change; at amount 0 the shelf is flat but still filters.
class PresenceEQ
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    PresenceEQ();

    void prepare (double newSampleRate, int numChannels);
    void reset();
    void setInstrument (bool shouldBeBass);
    void setAmount (float target);
    // Sets the amount at once, without a ramp: where playback starts.
    void startAt (float amount) noexcept;
    void process (juce::AudioBuffer<float>& buffer) GLINTCRAFT_NONBLOCKING;

    const Coefficients& getCoefficients() const noexcept { return coefficients; }
    const juce::SmoothedValue<float>& getAmountSmoother() const noexcept { return amount.getSmoother(); }

private:
    void updateCoefficients (float amountValue);
    void settleMemories (int numChannels) noexcept;
    void discardNonFiniteMemory (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    // One coefficient set for every channel; each channel keeps the two state
    // values of its transposed direct form II section.
    Coefficients coefficients;
    std::vector<float> firstState;
    std::vector<float> secondState;
    double sampleRate = 44100.0;
    bool isBass = false;
    AmountSmoother amount { 0.5f };
    bool needsUpdate = true;
};
