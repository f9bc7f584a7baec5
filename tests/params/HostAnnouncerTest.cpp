#include "params/ParameterIDs.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>
#include <array>
#include <functional>
#include <optional>
#include <thread>

struct HostAnnouncerInspector
{
    static int timerInterval (const HostAnnouncer& announcer) { return announcer.getTimerInterval(); }
};

namespace
{
namespace IDs = ParameterIDs;

const char* const linkedIDs[] = { IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite, IDs::sustainShape };

// The last value heard per parameter index, kept without allocating: announcements
// reach it from the audio thread, where the real wrappers store them lock-free.
struct HeardValues
{
    std::array<std::optional<float>, 16> values;

    size_t count (int index) const { return values[static_cast<size_t> (index)].has_value() ? 1u : 0u; }
    float operator[] (int index) const { return values[static_cast<size_t> (index)].value_or (-1.0f); }
    bool empty() const { return std::none_of (values.begin(), values.end(), [] (const auto& v) { return v.has_value(); }); }
    void clear() { values.fill (std::nullopt); }
};

// Listens as JUCE's VST3 and LV2 wrappers do: every notification that arrives
// while the wrapper is applying one of the host's own changes is dropped.
struct WrapperLikeListener : juce::AudioProcessorListener
{
    bool applyingHostChange = false;
    HeardValues heard;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (! applyingHostChange)
            heard.values[static_cast<size_t> (index)] = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

int indexOf (GlintcraftAudioProcessor& processor, const char* id)
{
    return processor.parameters.getParameter (id)->getParameterIndex();
}

std::array<float, 4> offsets (const GlintcraftAudioProcessor& processor)
{
    return { processor.getLinkedOffset (MacroLink::presenceLink), processor.getLinkedOffset (MacroLink::attackLink),
             processor.getLinkedOffset (MacroLink::harmonicLink), processor.getLinkedOffset (MacroLink::sustainLink) };
}
} // namespace

TEST (HostAnnouncer, TheHostHearsTheLinkedControlsFollowItsOwnStringAgeChange)
{
    GlintcraftAudioProcessor processor;
    setPlainValue (processor, IDs::sustainShape, 0.1f); // offset -0.4
    WrapperLikeListener wrapper;
    processor.addListener (&wrapper);

    wrapper.applyingHostChange = true;
    processor.parameters.getParameter (IDs::stringAge)->setValueNotifyingHost (0.8f);
    wrapper.applyingHostChange = false;
    ASSERT_TRUE (wrapper.heard.empty()) << "the wrapper dropped the macro's notifications";

    const auto offsetsBefore = offsets (processor);
    processor.getHostAnnouncer().announcePending();

    const float expected[] = { 0.8f, 0.8f, 0.8f, 0.4f };
    for (size_t i = 0; i < std::size (linkedIDs); ++i)
    {
        ASSERT_EQ (wrapper.heard.count (indexOf (processor, linkedIDs[i])), 1u) << linkedIDs[i];
        EXPECT_NEAR (wrapper.heard[indexOf (processor, linkedIDs[i])], expected[i], 1.0e-6f) << linkedIDs[i];
    }

    EXPECT_EQ (wrapper.heard.count (indexOf (processor, IDs::stringAge)), 0u) << "the host's own change is not echoed";
    EXPECT_EQ (offsets (processor), offsetsBefore) << "an announcement is not a new hand-set value";
    processor.removeListener (&wrapper);
}

TEST (HostAnnouncer, AnABRecallIsAnnouncedOnceAndLaterChangesAreNotOverwritten)
{
    GlintcraftAudioProcessor processor;
    WrapperLikeListener wrapper;
    processor.addListener (&wrapper);

    setPlainValue (processor, IDs::presenceAmount, 0.7f);
    processor.getHostAnnouncer().announcePending();
    wrapper.heard.clear();
    processor.getHostAnnouncer().announcePending();
    EXPECT_TRUE (wrapper.heard.empty()) << "a change the host already heard is not sent again";

    wrapper.applyingHostChange = true;
    setPlainValue (processor, IDs::abCompare, 1.0f);
    wrapper.applyingHostChange = false;

    // The host moves Bite before the announcement goes out: its value is the host's, not ours.
    setPlainValue (processor, IDs::attackRestore, 0.9f);
    wrapper.heard.clear();
    processor.getHostAnnouncer().announcePending();

    EXPECT_NEAR (wrapper.heard[indexOf (processor, IDs::presenceAmount)], 0.5f, 1.0e-6f) << "setting B recalled";
    EXPECT_NEAR (wrapper.heard[indexOf (processor, IDs::wetDryMix)], 1.0f, 1.0e-6f);
    EXPECT_EQ (wrapper.heard.count (indexOf (processor, IDs::attackRestore)), 0u) << "a later change is not overwritten";

    wrapper.heard.clear();
    processor.getHostAnnouncer().announcePending();
    EXPECT_TRUE (wrapper.heard.empty());
    processor.removeListener (&wrapper);
}

// An offline export: the host automates String Age on its processing thread and
// the message thread does not run between blocks. What the wrapper dropped while
// it applied the change reaches it with the next block, on that thread.
TEST (HostAnnouncer, TheNextBlockTellsTheHostWithoutTheMessageThread)
{
    GlintcraftAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    setPlainValue (processor, IDs::presenceAmount, 0.8f); // offset +0.3
    setPlainValue (processor, IDs::sustainShape, 0.1f);   // offset -0.4
    processor.getHostAnnouncer().announcePending();
    WrapperLikeListener wrapper;
    processor.addListener (&wrapper);

    std::thread exporter ([&]
                          {
                              juce::AudioBuffer<float> block (2, 64);
                              juce::MidiBuffer midi;
                              for (const auto age : { 0.9f, 0.6f, 0.0f })
                              {
                                  wrapper.applyingHostChange = true;
                                  processor.parameters.getParameter (IDs::stringAge)->setValueNotifyingHost (age);
                                  wrapper.applyingHostChange = false;

                                  block.clear();
                                  processor.processBlock (block, midi);
                              }
                          });
    exporter.join();

    const float expected[] = { 0.3f, 0.0f, 0.0f, 0.0f };
    for (size_t i = 0; i < std::size (linkedIDs); ++i)
    {
        ASSERT_EQ (wrapper.heard.count (indexOf (processor, linkedIDs[i])), 1u) << linkedIDs[i];
        EXPECT_NEAR (wrapper.heard[indexOf (processor, linkedIDs[i])], expected[i], 1.0e-6f) << linkedIDs[i];
    }

    wrapper.heard.clear();
    processor.getHostAnnouncer().announcePending();
    EXPECT_TRUE (wrapper.heard.empty()) << "the blocks told the host already";
    processor.removeListener (&wrapper);
}

// The window's own changes stay on the message thread: a block must not announce
// them, or every listener (the editor's attachments among them) would be called
// from the audio thread and post messages from there.
TEST (HostAnnouncer, ChangesMadeOnTheMessageThreadAreNotAnnouncedByTheNextBlock)
{
    GlintcraftAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    WrapperLikeListener wrapper;
    processor.addListener (&wrapper);

    wrapper.applyingHostChange = true;
    processor.parameters.getParameter (IDs::stringAge)->setValueNotifyingHost (0.8f);
    wrapper.applyingHostChange = false;

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> block (2, 64);
                           juce::MidiBuffer midi;
                           block.clear();
                           processor.processBlock (block, midi);
                       });
    audio.join();
    EXPECT_TRUE (wrapper.heard.empty()) << "the audio thread announced a change made on the message thread";

    processor.getHostAnnouncer().announcePending();
    for (const auto* id : linkedIDs)
        EXPECT_NEAR (wrapper.heard[indexOf (processor, id)], 0.8f, 1.0e-6f) << id << " is announced by the message thread";
    processor.removeListener (&wrapper);
}

// A person moves String Age in the window, with the message loop running: the
// timer hurries so that the host hears the four linked controls follow within
// 100 ms, and then goes back to its idle pace, so a still window is not woken
// fifty times a second for nothing.
TEST (HostAnnouncer, HurriesForAChangeOnTheMessageThreadThenIdlesAgain)
{
    GlintcraftAudioProcessor processor;
    WrapperLikeListener wrapper;
    processor.addListener (&wrapper);
    auto& announcer = processor.getHostAnnouncer();
    const auto idleInterval = HostAnnouncerInspector::timerInterval (announcer);
    ASSERT_GE (idleInterval, 500);

    // The wrapper drops what arrives while its own change is applied, as it does
    // when a host moves the macro; the timer has to tell it again.
    wrapper.applyingHostChange = true;
    setPlainValue (processor, IDs::stringAge, 0.8f);
    wrapper.applyingHostChange = false;

    const auto allHeard = [&]
    {
        return std::all_of (std::begin (linkedIDs), std::end (linkedIDs),
                            [&] (const char* id) { return wrapper.heard.count (indexOf (processor, id)) == 1; });
    };

    // The timers run here as the message loop would run them.
    const auto runTimersUntil = [] (double milliseconds, const std::function<bool()>& done)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (! done() && juce::Time::getMillisecondCounterHiRes() - start < milliseconds)
        {
            juce::Timer::callPendingTimersSynchronously();
            juce::Thread::sleep (1);
        }
    };

    runTimersUntil (100.0, allHeard);
    EXPECT_TRUE (allHeard()) << "within 100 ms";

    runTimersUntil (1500.0, [] { return false; });
    EXPECT_EQ (HostAnnouncerInspector::timerInterval (announcer), idleInterval) << "idle again once announced";
    processor.removeListener (&wrapper);
}
