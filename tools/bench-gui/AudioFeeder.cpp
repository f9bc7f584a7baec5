#include "AudioFeeder.h"

#include "ProcStats.h"

#include <chrono>

AudioFeeder::AudioFeeder (juce::AudioProcessor& processorToFeed, juce::AudioBuffer<float> signalToPlay,
                          double rate, int samplesPerBlock)
    : processor (processorToFeed),
      signal (std::move (signalToPlay)),
      sampleRate (rate),
      blockSize (samplesPerBlock),
      thread ([this] { run(); })
{
    while (feederThreadId.load() == 0)
        std::this_thread::yield();
}

AudioFeeder::~AudioFeeder()
{
    running = false;
    thread.join();
}

void AudioFeeder::run()
{
    feederThreadId = ProcStats::currentThreadId();

    using Clock = std::chrono::steady_clock;
    const auto blockDuration = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));
    // A thread that fell this far behind (the machine was busy) starts a new
    // schedule instead of playing the missed blocks back to back.
    const auto greatestLag = 10 * blockDuration;

    juce::AudioBuffer<float> block (signal.getNumChannels(), blockSize);
    juce::MidiBuffer midi;
    auto position = 0;
    auto deadline = Clock::now();

    while (running.load())
    {
        // The next blockSize samples of the signal, wrapping round at its end.
        for (int filled = 0; filled < blockSize;)
        {
            const auto count = juce::jmin (blockSize - filled, signal.getNumSamples() - position);

            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                block.copyFrom (ch, filled, signal, ch, position, count);

            filled += count;
            position = (position + count) % signal.getNumSamples();
        }

        processor.processBlock (block, midi);

        deadline += blockDuration;
        const auto now = Clock::now();

        if (now - deadline > greatestLag)
            deadline = now;
        else
            std::this_thread::sleep_until (deadline);
    }
}
