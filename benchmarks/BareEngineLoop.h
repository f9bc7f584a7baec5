#pragma once

#include <vector>

// The engine's per-sample arithmetic written as plainly as possible, as the
// yardstick for what the real processor costs: fixed amounts (no smoothing), one
// loop per stage, no framework classes. Per sample and channel: the transient
// envelope and gain, the one-pole high-pass into tanhf, one biquad high shelf,
// the sustain envelope with log10f and, below -30 dBFS, powf, and the wet/dry mix.
// It is not bit-identical to the processor and does not try to be.
class BareEngineLoop
{
public:
    // Amounts 0..1 for the four stages, as the processor's parameters hold them.
    struct Amounts
    {
        float attack, harmonic, presence, sustain;
        float wet = 1.0f;
    };

    void prepare (double sampleRate, int numChannels, int maximumBlockSize, Amounts amountsToUse);
    void process (float* const* channels, int numChannels, int numSamples);

private:
    struct ChannelState
    {
        float transientEnvelope = 0.0f, previousTransientEnvelope = 0.0f;
        float previousInput = 0.0f, highPass = 0.0f;
        float biquadState1 = 0.0f, biquadState2 = 0.0f;
        float sustainEnvelope = 0.0f;
    };

    Amounts amounts {};
    float transientAttack = 0.0f, transientRelease = 0.0f;
    float highPassCoeff = 0.0f;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float sustainAttack = 0.0f, sustainRelease = 0.0f;
    std::vector<ChannelState> states;
    std::vector<std::vector<float>> dry;
};
