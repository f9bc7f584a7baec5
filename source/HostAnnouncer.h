#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <cstdint>

// Tells the host again, from the message thread, about parameters the
// processor changed by itself (the macro's four controls, an A/B recall).
// Plug-in wrappers drop every notification made while they apply one of the
// host's own changes: JUCE's VST3 and LV2 wrappers do, so a host that moves
// String Age would otherwise never hear that Spark, Bite, Shimmer and Bloom
// followed, and would keep showing, automating and saving stale values.
// Marking is a single atomic operation, safe on any thread, the audio thread included.
class HostAnnouncer : private juce::Timer
{
public:
    explicit HostAnnouncer (juce::AudioProcessor& processorToAnnounceFor);
    ~HostAnnouncer() override;

    // Call right after the processor set the parameter itself.
    void markChanged (const juce::AudioProcessorParameter& parameter) noexcept;

    // Sends the marked parameters' values to the processor's listeners (the
    // wrapper among them); the timer calls this, tests may too. A parameter that
    // someone else has changed since it was marked is left out: that change was
    // announced, or came from the host, and must not be overwritten with ours.
    void announcePending();

private:
    void timerCallback() override { announcePending(); }

    juce::AudioProcessor& processor;
    static constexpr int maximumParameters = 32;
    std::atomic<std::uint32_t> pending { 0 };
    std::array<std::atomic<float>, maximumParameters> markedValues {};

    JUCE_DECLARE_NON_COPYABLE (HostAnnouncer)
};
