#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <sys/types.h>
#include <thread>

// Plays a signal through a processor from a thread of its own, one block at a
// time at the pace a sound card would ask for them, looping the signal. It stands
// in for the standalone wrapper's audio callback.
class AudioFeeder
{
public:
    // The processor must already be prepared for the rate, the block size and
    // the signal's channel count.
    AudioFeeder (juce::AudioProcessor& processor, juce::AudioBuffer<float> signal, double sampleRate, int blockSize);
    ~AudioFeeder();

    // The kernel's id of the feeding thread, for its share of the CPU time.
    pid_t threadId() const noexcept { return feederThreadId.load(); }

private:
    void run();

    juce::AudioProcessor& processor;
    const juce::AudioBuffer<float> signal;
    const double sampleRate;
    const int blockSize;

    std::atomic<bool> running { true };
    std::atomic<pid_t> feederThreadId { 0 };
    std::thread thread;
};
