/*
 * score lays out back-to-back notes from a seeded juce::Random. generate renders them into a
 * cleared buffer channel by channel, summing six decaying harmonics per sample and adding noise
 * over each note's first 2 ms. shareBelow replays the sustain envelope to count quiet samples. The
 * same Random feeds the score and then the noise, so equal arguments give the same buffer, while
 * each channel draws fresh noise.
 */
#include "PluckSignal.h"

#include <cmath>

namespace PluckSignal
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Open-string fundamentals of a guitar, low E to high E.
constexpr double fundamentals[] { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };

struct Note
{
    int start, length;
    double frequency, level, decaySeconds;
};

std::vector<Note> score (double sampleRate, int numSamples, juce::Random& random)
{
    std::vector<Note> notes;
    for (auto start = 0; start < numSamples;)
    {
        Note note;
        note.start = start;
        // Notes last 0.3 to 1.0 s.
        note.length = static_cast<int> (sampleRate * (0.3 + 0.7 * random.nextDouble()));
        // About half of them sound an octave up.
        note.frequency = fundamentals[random.nextInt (6)] * (random.nextBool() ? 1.0 : 2.0);
        note.level = 0.35 + 0.5 * random.nextDouble();
        note.decaySeconds = 0.08 + 0.25 * random.nextDouble();
        notes.push_back (note);

        // Now and then the string is damped before the next pick.
        start += note.length + (random.nextInt (4) == 0 ? static_cast<int> (sampleRate * 0.05) : 0);
    }
    return notes;
}
} // namespace

juce::AudioBuffer<float> generate (double sampleRate, int numChannels, int numSamples)
{
    juce::Random random (2024);
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    // Gaps between notes stay at zero because the buffer is cleared and only note spans are
    // written.
    signal.clear();

    const auto notes = score (sampleRate, numSamples, random);
    const auto attackSamples = static_cast<int> (sampleRate * 0.002);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // The second channel: a second pickup, a little quieter and brighter.
        const auto channelGain = ch == 0 ? 1.0 : 0.8;
        const auto brightness = ch == 0 ? 1.0 : 1.3;
        auto* samples = signal.getWritePointer (ch);

        for (const auto& note : notes)
        {
            // The last note is cut at the buffer's end.
            const auto end = juce::jmin (numSamples, note.start + note.length);
            for (int i = note.start; i < end; ++i)
            {
                const auto t = (i - note.start) / sampleRate;
                auto value = 0.0;

                // Harmonics decay faster the higher they are, as on a real string.
                for (int harmonic = 1; harmonic <= 6; ++harmonic)
                    value += std::sin (twoPi * note.frequency * harmonic * t) / harmonic
                             * std::exp (-t * harmonic * brightness / (note.decaySeconds * 3.0));

                // With a decay of 0.2 s, the fundamental on the first channel has fallen to
                // exp(-1/3)·exp(-1) ≈ 0.26 at t = 0.2 s.
                value *= std::exp (-t / note.decaySeconds);

                // At 48 kHz the noise covers the first 96 samples of each note, at ±0.6 before the
                // level scaling.
                if (i - note.start < attackSamples)
                    value += 0.6 * (random.nextDouble() * 2.0 - 1.0);

                samples[i] = static_cast<float> (note.level * channelGain * 0.6 * value);
            }
        }
    }

    return signal;
}

double shareBelow (const juce::AudioBuffer<float>& signal, double sampleRate, float thresholdDb)
{
    // The sustain stage's own envelope: 5 ms attack, 50 ms release.
    const auto threshold = static_cast<double> (juce::Decibels::decibelsToGain (thresholdDb));
    const auto attack = std::exp (-1.0 / (sampleRate * 0.005));
    const auto release = std::exp (-1.0 / (sampleRate * 0.05));
    long below = 0;

    for (int ch = 0; ch < signal.getNumChannels(); ++ch)
    {
        auto envelope = 0.0;
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            const auto level = std::abs (static_cast<double> (signal.getSample (ch, i)));
            const auto coeff = level > envelope ? attack : release;
            envelope = coeff * envelope + (1.0 - coeff) * level;
            // Each sample-channel counts once, so the result is a share from 0 to 1; -30 dB is a
            // threshold of about 0.0316.
            below += envelope < threshold ? 1 : 0;
        }
    }

    return static_cast<double> (below) / (signal.getNumChannels() * static_cast<double> (signal.getNumSamples()));
}
} // namespace PluckSignal
