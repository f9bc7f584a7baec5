#pragma once

#include "../RealtimeAnnotations.h"
#include "HarmonicExciter.h"
#include "PresenceEQ.h"
#include "SustainShaper.h"
#include "TransientEnhancer.h"
#include "VectorMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The whole audio path after the parameters: the four stages in their fixed
// order (transient, exciter, presence, sustain), the dry copy, and the wet/dry mix
// or the Delta monitor. It knows nothing of parameters: each block brings the
// plain values it is to use.
class RestorationEngine
{
public:
    struct Settings
    {
        bool isBass = false;
        float attack = 0.5f, harmonic = 0.5f, presence = 0.5f, sustain = 0.5f;
        float wetShare = 1.0f; // 0..1
        bool deltaMonitoring = false;
    };

    // The instruction set of the exciter's and the sustain stage's vector passes;
    // the scalar one reproduces a plain per-sample loop over the C library.
    explicit RestorationEngine (VectorMath::InstructionSet instructionSet = VectorMath::fastestAvailable());

    // Sizes everything for blocks of up to maximumBlockSize samples. Playback
    // starts at the settings, with no ramp: every stage at its amount, the shelf
    // and the exciter at their instrument, the mix at its share. The first block
    // after this starts at its own settings the same way, so values changed in
    // between (a state restored after prepare) are where playback starts too;
    // from then on changes ramp.
    void prepare (double sampleRate, int numChannels, int maximumBlockSize, const Settings& settings);

    // Clears the stages' signal memories; sizes, coefficients and ramps stay.
    void reset();

    // Processes the block in place. Channels beyond the prepared count are left
    // alone; a block longer than prepared goes through in pieces of the prepared
    // length, exactly as a host keeping to that length would have sent it. Before
    // the first prepare the block passes unchanged.
    void process (juce::AudioBuffer<float>& buffer, const Settings& settings) GLINTCRAFT_NONBLOCKING;

    const juce::AudioBuffer<float>& getDryBuffer() const noexcept { return dryBuffer; }

private:
    void startAt (const Settings& settings) noexcept;
    void processChunk (juce::AudioBuffer<float>& chunk, bool deltaMonitoring) GLINTCRAFT_NONBLOCKING;
    void mix (juce::AudioBuffer<float>& chunk) noexcept;

    TransientEnhancer transientEnhancer;
    HarmonicExciter harmonicExciter;
    PresenceEQ presenceEQ;
    SustainShaper sustainShaper;
    juce::AudioBuffer<float> dryBuffer;
    juce::SmoothedValue<float> wetMix { 1.0f };

    int preparedBlockSize = 0;
    int preparedChannels = 0;
    bool startsAtNextSettings = false;
};
