#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A recorded-DI stand-in for the benchmarks: plucked notes of varying length and
// pitch, each with a short noisy pick attack and an exponential decay of its
// harmonics, some followed by a short gap. The tails fall well below -30 dBFS, so
// the sustain stage's quiet branch runs for a good share of every note, as it
// does on real playing.
namespace PluckSignal
{
juce::AudioBuffer<float> generate (double sampleRate, int numChannels, int numSamples);

// Share of the samples whose level is below the threshold, for the report.
double shareBelow (const juce::AudioBuffer<float>& signal, double sampleRate, float thresholdDb);
} // namespace PluckSignal
