#pragma once

#include "../RealtimeAnnotations.h"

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
// What was changed on a host's thread (automation applied on the processing
// thread) the next block announces on the audio thread, once the wrapper has
// applied the host's changes: the wrapper then passes it on with that very block
// (VST3 output parameter changes, LV2 output events), also in an offline export,
// where the message thread does not run between blocks. What was changed on the
// message thread (the thread that built the processor) stays with the timer
// there: announcing it from the audio thread would make the editor's attachments
// post messages from that thread. The timer also announces what no block has,
// for when the host is not processing.
// Marking and announcing use single atomic operations, safe on any thread.
class HostAnnouncer : private juce::Timer
{
public:
    explicit HostAnnouncer (juce::AudioProcessor& processorToAnnounceFor);
    ~HostAnnouncer() override;

    // Call right after the processor set the parameter itself.
    void markChanged (const juce::AudioProcessorParameter& parameter) noexcept;

    // Sends the marked parameters' values to the processor's listeners (the
    // wrapper among them). A parameter that someone else has changed since it was
    // marked is left out: that change was announced, or came from the host, and
    // must not be overwritten with ours.
    // announcePending sends everything marked; the timer calls it, tests may too.
    void announcePending();

    // The processor calls this at the start of each block: it sends only what was
    // marked on a thread other than the message thread. JUCE takes each
    // parameter's listener lock while it notifies.
    void announceHostThreadChanges() GLINTCRAFT_NONBLOCKING;

private:
    // Lets the tests see the timer's pace without widening the public interface.
    friend struct HostAnnouncerInspector;

    void timerCallback() override;
    void announce (std::uint32_t marked) GLINTCRAFT_NONBLOCKING;

    juce::AudioProcessor& processor;
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();
    static constexpr int maximumParameters = 32;
    std::atomic<std::uint32_t> pendingFromMessageThread { 0 }, pendingFromHostThreads { 0 };
    std::array<std::atomic<float>, maximumParameters> markedValues {};

    JUCE_DECLARE_NON_COPYABLE (HostAnnouncer)
};
