/*
 * Builds deterministic test audio (a sine and a sequence of noisy-attack plucks) and measures it,
 * with a tail RMS and a byte-exact buffer comparison.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>

// Signals and measurements shared by the engine tests.
namespace TestSignals
{
inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate, float level = 0.5f)
{
    // Phase comes straight from the sample index, so every channel is the same and each call
    // starts at phase zero.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, level * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)));
}

// Decaying plucks with sharp attacks: exercises every stage, including the
// sustain stage's quiet tails.
inline void fillPlucks (juce::AudioBuffer<float>& buffer, double sampleRate, int seed = 1)
{
    juce::Random random (seed);
    // Each note lasts a quarter second: 12,000 samples at 48 kHz.
    const auto noteLength = static_cast<int> (sampleRate * 0.25);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        // Phase restarts per channel but runs on across notes, so each pitch change has no jump in
        // the waveform.
        auto phase = 0.0;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto inNote = i % noteLength;
            // Steps through 110, 220, 330 and 440 Hz, one per note, then repeats.
            const auto frequency = 110.0 * (1 + (i / noteLength) % 4);
            phase += juce::MathConstants<double>::twoPi * frequency / sampleRate;
            // Decays from each note's start with a 40 ms time constant.
            const auto envelope = std::exp (-inNote / (sampleRate * 0.04));
            // Noise is added only in a note's first 64 samples; the one Random runs on across
            // channels, so the channels' attacks differ.
            const auto noise = inNote < 64 ? 0.3 * (random.nextDouble() * 2.0 - 1.0) : 0.0;
            buffer.setSample (ch, i, static_cast<float> (0.8 * envelope * (std::sin (phase) + noise)));
        }
    }
}

// RMS of one channel from a sample index on.
inline double rms (const juce::AudioBuffer<float>& buffer, int channel, int from)
{
    auto sum = 0.0;
    for (int i = from; i < buffer.getNumSamples(); ++i)
    {
        const auto sample = static_cast<double> (buffer.getSample (channel, i));
        sum += sample * sample;
    }
    // from must be below the sample count.
    return std::sqrt (sum / (buffer.getNumSamples() - from));
}

inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;

    return true;
}
} // namespace TestSignals
