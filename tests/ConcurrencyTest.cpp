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

namespace
{
// Two sounds with every field different, and only values that survive the trip
// through a parameter's normalised value exactly, so a snapshot made of parts of
// both is told apart from either.
const SoundSnapshot soundOne { 0.25f, 0.0f, 0.5f, 0.75f, 0.125f, 0.375f, 50.0f };
const SoundSnapshot soundTwo { 0.625f, 1.0f, 0.875f, 0.0625f, 0.9375f, 0.1875f, 25.0f };

void setLive (GlintcraftAudioProcessor& processor, const SoundSnapshot& sound)
{
    setPlainValue (processor, ParameterIDs::stringAge, sound.stringAge);
    setPlainValue (processor, ParameterIDs::presenceAmount, sound.presence);
    setPlainValue (processor, ParameterIDs::attackRestore, sound.attack);
    setPlainValue (processor, ParameterIDs::harmonicExcite, sound.harmonic);
    setPlainValue (processor, ParameterIDs::sustainShape, sound.sustain);
    setPlainValue (processor, ParameterIDs::instrument, sound.instrument);
    setPlainValue (processor, ParameterIDs::wetDryMix, sound.wetDry);
}

SoundSnapshot live (const GlintcraftAudioProcessor& processor)
{
    using namespace ParameterIDs;
    return { plainValue (processor, stringAge), plainValue (processor, instrument), plainValue (processor, presenceAmount),
             plainValue (processor, attackRestore), plainValue (processor, harmonicExcite), plainValue (processor, sustainShape),
             plainValue (processor, wetDryMix) };
}

SoundSnapshot snapshotIn (const juce::XmlElement& xml, const juce::String& prefix)
{
    const auto field = [&] (const char* suffix) { return static_cast<float> (xml.getDoubleAttribute (prefix + suffix)); };
    return { field ("StringAge"), field ("Instrument"), field ("Presence"), field ("Attack"), field ("Harmonic"), field ("Sustain"), field ("WetDry") };
}

bool isOneOfTheSounds (const SoundSnapshot& snapshot)
{
    return snapshot == soundOne || snapshot == soundTwo;
}

// Live sound one, setting B sound two.
void holdBothSounds (GlintcraftAudioProcessor& processor)
{
    setLive (processor, soundOne);
    setPlainValue (processor, ParameterIDs::abCompare, 1.0f);
    setLive (processor, soundTwo);
    setPlainValue (processor, ParameterIDs::abCompare, 0.0f);
}

constexpr int numSwitches = 3000;
} // namespace

// A host switching A/B on one of its threads while another saves the state:
// every saved setting is one whole sound, never parts of both, and once the
// switching stops the live sound and the other setting are still the two sounds.
TEST (Concurrency, ABSwitchedOnOneThreadWhileAnotherSavesTheState)
{
    GlintcraftAudioProcessor processor;
    holdBothSounds (processor);
    ASSERT_EQ (live (processor), soundOne);
    ASSERT_EQ (processor.getSnapshotB(), soundTwo);

    std::atomic<bool> switching { true };
    std::thread host ([&]
                      {
                          for (int i = 0; i < numSwitches; ++i)
                              setPlainValue (processor, ParameterIDs::abCompare, i % 2 == 0 ? 1.0f : 0.0f);
                          switching = false;
                      });

    auto saves = 0, tornSaves = 0;
    while (switching)
    {
        const auto xml = stateXml (processor);
        ++saves;
        if (! isOneOfTheSounds (snapshotIn (*xml, "snapA")) || ! isOneOfTheSounds (snapshotIn (*xml, "snapB")))
            ++tornSaves;
    }
    host.join();

    EXPECT_EQ (tornSaves, 0) << "of " << saves << " saves";
    ASSERT_EQ (plainValue (processor, ParameterIDs::abCompare), 0.0f);
    EXPECT_EQ (live (processor), soundOne);
    EXPECT_EQ (processor.getSnapshotB(), soundTwo);
}

// The same with restores: the thread sanitizer watches the exchange, and the
// processor comes out sane and restores exactly once the threads are done.
TEST (Concurrency, ABSwitchedOnOneThreadWhileAnotherRestoresStates)
{
    GlintcraftAudioProcessor source;
    holdBothSounds (source);
    const auto stateOnA = saveState (source);
    setPlainValue (source, ParameterIDs::abCompare, 1.0f);
    const auto stateOnB = saveState (source);

    GlintcraftAudioProcessor processor;
    std::atomic<bool> switching { true };
    std::thread host ([&]
                      {
                          for (int i = 0; i < numSwitches; ++i)
                              setPlainValue (processor, ParameterIDs::abCompare, i % 2 == 0 ? 1.0f : 0.0f);
                          switching = false;
                      });

    for (int i = 0; switching; ++i)
    {
        restoreState (processor, i % 2 == 0 ? stateOnA : stateOnB);
        saveState (processor);
    }
    host.join();

    EXPECT_TRUE (everyValueIsSane (processor));
    restoreState (processor, stateOnB);
    EXPECT_EQ (saveState (processor), stateOnB);
    EXPECT_EQ (live (processor), soundTwo);
    EXPECT_EQ (processor.getSnapshotA(), soundOne);
}
