#include "StateTestHelpers.h"
#include "TestSignals.h"

#include <atomic>
#include <thread>

namespace
{
using namespace StateTestHelpers;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 32;
constexpr int numBlocks = 3000;   // two seconds of audio, played again until the other threads are done
constexpr int numChanges = 2000;  // made by the other thread while audio runs

// The audio thread of a host: blocks of 32 until stopped, output checked as it goes.
struct AudioThread
{
    GlintcraftAudioProcessor& processor;
    std::atomic<bool> stopRequested { false }, finished { false };
    std::atomic<int> firstBadBlock { -1 };
    std::thread thread;

    explicit AudioThread (GlintcraftAudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (sampleRate, blockSize);

        thread = std::thread ([this]
                              {
                                  juce::AudioBuffer<float> source (2, numBlocks * blockSize);
                                  TestSignals::fillPlucks (source, sampleRate);
                                  juce::AudioBuffer<float> block (2, blockSize);
                                  juce::MidiBuffer midi;

                                  for (int b = 0; ! stopRequested; b = (b + 1) % numBlocks)
                                  {
                                      for (int ch = 0; ch < 2; ++ch)
                                          block.copyFrom (ch, 0, source, ch, b * blockSize, blockSize);

                                      processor.processBlock (block, midi);

                                      if (firstBadBlock < 0 && ! std::isfinite (block.getMagnitude (0, blockSize)))
                                          firstBadBlock = b;
                                  }

                                  finished = true;
                              });
    }

    void stopAndJoin()
    {
        stopRequested = true;
        thread.join();
    }
};

// What the editor's timer and the meters read while audio runs.
void pollLikeTheEditor (GlintcraftAudioProcessor& processor, const std::atomic<bool>& finished)
{
    auto sum = 0.0f;
    while (! finished)
    {
        sum += processor.getInputLevelDb() + processor.getOutputLevelDb();
        for (auto* id : { ParameterIDs::stringAge, ParameterIDs::presenceAmount, ParameterIDs::wetDryMix })
            sum += plainValue (processor, id);
        std::this_thread::yield();
    }
    EXPECT_TRUE (std::isfinite (sum));
}
} // namespace

// Hosts automate from threads of their own while the audio thread runs. Under
// ThreadSanitizer (scripts/sanitize tsan) these show any data race between the
// audio path, the macro, the A/B switch and the state functions.
TEST (Concurrency, EveryParameterAutomatedFromAnotherThreadWhileAudioRuns)
{
    GlintcraftAudioProcessor processor;
    AudioThread audio (processor);
    std::thread editor ([&] { pollLikeTheEditor (processor, audio.finished); });

    juce::Random random (7);
    useNormally (processor, random, numChanges);

    audio.stopAndJoin();
    editor.join();
    EXPECT_EQ (audio.firstBadBlock.load(), -1);
    EXPECT_TRUE (everyValueIsSane (processor));
}

TEST (Concurrency, StatesRestoredFromAnotherThreadWhileAudioRuns)
{
    std::vector<juce::MemoryBlock> states;
    for (int seed = 1; seed <= 4; ++seed)
    {
        GlintcraftAudioProcessor source;
        juce::Random random (seed);
        useNormally (source, random, 12);
        states.push_back (saveState (source));
    }

    GlintcraftAudioProcessor processor;
    AudioThread audio (processor);
    std::thread editor ([&] { pollLikeTheEditor (processor, audio.finished); });

    for (size_t restores = 0; restores < numChanges / 4; ++restores)
        restoreState (processor, states[restores % states.size()]);

    audio.stopAndJoin();
    editor.join();
    EXPECT_EQ (audio.firstBadBlock.load(), -1);

    restoreState (processor, states.front());
    EXPECT_EQ (saveState (processor), states.front());
}
