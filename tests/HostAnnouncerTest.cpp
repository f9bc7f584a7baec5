/*
 * Tests how the processor tells the host about linked-control values that a wrapper dropped while
 * it applied one of the host's own changes. WrapperLikeListener stands in for the wrapper: the
 * test raises its flag around a host-side write, so the notifications from the String Age macro or
 * an A/B recall go unheard. announcePending then sends those values once. It skips the parameter
 * the host itself set, values already announced, and controls the host moved again before the
 * announcement. Announcing must leave the macro offsets as they were.
 */
#include "ParameterIDs.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>
#include <map>

namespace
{
namespace IDs = ParameterIDs;

// The four controls the String Age macro moves, in the same order as offsets() and the expected
// values below.
const char* const linkedIDs[] = { IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite, IDs::sustainShape };

// Listens as JUCE's VST3 and LV2 wrappers do: every notification that arrives
// while the wrapper is applying one of the host's own changes is dropped.
struct WrapperLikeListener : juce::AudioProcessorListener
{
    // The test sets this around each host-side write; while it is true every notification is lost,
    // as in the wrapper.
    bool applyingHostChange = false;
    // Keyed by parameter index and keeping only the last value, so count() tells whether an index
    // was heard at all.
    std::map<int, float> heard;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (! applyingHostChange)
            heard[index] = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// Turns an ID into the index that audioProcessorParameterChanged receives, so the test can look it
// up in heard.
int indexOf (GlintcraftAudioProcessor& processor, const char* id)
{
    return processor.parameters.getParameter (id)->getParameterIndex();
}

// Captured before and after an announcement to show that announcing does not count as a hand-set
// change.
std::array<float, 4> offsets (const GlintcraftAudioProcessor& processor)
{
    return { processor.getLinkedOffset (GlintcraftAudioProcessor::presenceLink), processor.getLinkedOffset (GlintcraftAudioProcessor::attackLink),
             processor.getLinkedOffset (GlintcraftAudioProcessor::harmonicLink), processor.getLinkedOffset (GlintcraftAudioProcessor::sustainLink) };
}
} // namespace

TEST (HostAnnouncer, TheHostHearsTheLinkedControlsFollowItsOwnStringAgeChange)
{
    GlintcraftAudioProcessor processor;
    // With the macro at its default 0.5, setting 0.1 by hand gives an offset of 0.1 - 0.5 = -0.4.
    setPlainValue (processor, IDs::sustainShape, 0.1f); // offset -0.4
    WrapperLikeListener wrapper;
    processor.addListener (&wrapper);

    wrapper.applyingHostChange = true;
    processor.parameters.getParameter (IDs::stringAge)->setValueNotifyingHost (0.8f);
    wrapper.applyingHostChange = false;
    ASSERT_TRUE (wrapper.heard.empty()) << "the wrapper dropped the macro's notifications";

    const auto offsetsBefore = offsets (processor);
    processor.getHostAnnouncer().announcePending();

    // Each value is macro 0.8 plus its offset: the three zero offsets give 0.8, and sustain gives
    // 0.8 - 0.4 = 0.4.
    const float expected[] = { 0.8f, 0.8f, 0.8f, 0.4f };
    for (size_t i = 0; i < std::size (linkedIDs); ++i)
    {
        ASSERT_EQ (wrapper.heard.count (indexOf (processor, linkedIDs[i])), 1u) << linkedIDs[i];
        EXPECT_NEAR (wrapper.heard[indexOf (processor, linkedIDs[i])], expected[i], 1.0e-6f) << linkedIDs[i];
    }

    // String Age's only notification came while the flag was up, and the announcer does not resend
    // the host's own change.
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
    // The first call already sent presence, so a second call with nothing new must stay silent.
    processor.getHostAnnouncer().announcePending();
    EXPECT_TRUE (wrapper.heard.empty()) << "a change the host already heard is not sent again";

    wrapper.applyingHostChange = true;
    // Switching to B stores A and recalls B's defaults while the wrapper is deaf, so the whole
    // recall waits for the announcer.
    setPlainValue (processor, IDs::abCompare, 1.0f);
    wrapper.applyingHostChange = false;

    // The host moves Bite before the announcement goes out: its value is the host's, not ours.
    setPlainValue (processor, IDs::attackRestore, 0.9f);
    // attackRestore was heard directly because the flag was down; clearing here leaves only what
    // the announcement itself sends.
    wrapper.heard.clear();
    processor.getHostAnnouncer().announcePending();

    EXPECT_NEAR (wrapper.heard[indexOf (processor, IDs::presenceAmount)], 0.5f, 1.0e-6f) << "setting B recalled";
    // wetDryMix is announced even though B's default matches what A held, because the recall
    // announces each value it sets.
    EXPECT_NEAR (wrapper.heard[indexOf (processor, IDs::wetDryMix)], 1.0f, 1.0e-6f);
    EXPECT_EQ (wrapper.heard.count (indexOf (processor, IDs::attackRestore)), 0u) << "a later change is not overwritten";

    wrapper.heard.clear();
    // Everything pending went out above, so nothing is sent again.
    processor.getHostAnnouncer().announcePending();
    EXPECT_TRUE (wrapper.heard.empty());
    processor.removeListener (&wrapper);
}
