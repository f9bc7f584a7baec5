#pragma once

#include "RealtimeAnnotations.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <cstdint>

// Tells the host again about parameters the processor changed by itself (the
// macro's four controls, an A/B recall). Plug-in wrappers drop every
// notification made while they apply one of the host's own changes: JUCE's VST3
// and LV2 wrappers do, so a host that moves String Age would otherwise never hear
// that Spark, Bite, Shimmer and Bloom followed, and would keep showing,
// automating and saving stale values.
//
// The next block announces them on the audio thread, once the wrapper has applied
// the host's changes: the wrapper then passes them on with that very block (VST3
// output parameter changes, LV2 output events), also in an offline export, where
// the message thread does not run between blocks. A timer on the message thread
// announces what no block has, for when the host is not processing.
// Marking and announcing use single atomic operations, safe on any thread.
class HostAnnouncer : private juce::Timer
{
public:
    explicit HostAnnouncer (juce::AudioProcessor& processorToAnnounceFor);
    ~HostAnnouncer() override;

    // Call right after the processor set the parameter itself.
    void markChanged (const juce::AudioProcessorParameter& parameter) noexcept;

    // Sends the marked parameters' values to the processor's listeners (the
    // wrapper among them); the processor calls this at the start of each block,
    // the timer on the message thread. A parameter that someone else has changed
    // since it was marked is left out: that change was announced, or came from
    // the host, and must not be overwritten with ours. On the audio thread, JUCE
    // takes each parameter's listener lock while it notifies.
    void announcePending() GLINTCRAFT_NONBLOCKING;

private:
    void timerCallback() override { announcePending(); }

    juce::AudioProcessor& processor;
    static constexpr int maximumParameters = 32;
    std::atomic<std::uint32_t> pending { 0 };
    std::array<std::atomic<float>, maximumParameters> markedValues {};

    JUCE_DECLARE_NON_COPYABLE (HostAnnouncer)
};
