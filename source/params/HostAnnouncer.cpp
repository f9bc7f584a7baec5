#include "HostAnnouncer.h"

namespace
{
// Often enough that a host's display follows the macro smoothly while a person
// moves a control.
constexpr int announceIntervalMs = 20;

// With nothing of the message thread's pending, the timer only looks for what a
// host's thread marked while no block came to announce it (a host that is not
// processing); once a second, so that a still window is not woken for it.
constexpr int idleIntervalMs = 1000;
} // namespace

HostAnnouncer::HostAnnouncer (juce::AudioProcessor& processorToAnnounceFor)
    : processor (processorToAnnounceFor)
{
    jassert (processor.getParameters().size() <= maximumParameters);
    startTimer (idleIntervalMs);
}

HostAnnouncer::~HostAnnouncer()
{
    stopTimer();
}

void HostAnnouncer::markChanged (const juce::AudioProcessorParameter& parameter) noexcept
{
    const auto index = parameter.getParameterIndex();

    if (index >= 0 && index < maximumParameters)
    {
        markedValues[static_cast<size_t> (index)].store (parameter.getValue());

        // The processor is built on the message thread; comparing thread IDs
        // takes no lock, unlike asking the message manager.
        if (juce::Thread::getCurrentThreadId() != messageThread)
        {
            pendingFromHostThreads.fetch_or (std::uint32_t { 1 } << index);
            return;
        }

        pendingFromMessageThread.fetch_or (std::uint32_t { 1 } << index);

        if (getTimerInterval() != announceIntervalMs)
            startTimer (announceIntervalMs);
    }
}

void HostAnnouncer::timerCallback()
{
    announcePending();

    if (getTimerInterval() != idleIntervalMs)
        startTimer (idleIntervalMs);
}

void HostAnnouncer::announcePending()
{
    announce (pendingFromMessageThread.exchange (0) | pendingFromHostThreads.exchange (0));
}

void HostAnnouncer::announceHostThreadChanges() GLINTCRAFT_NONBLOCKING
{
    // Nearly every block finds nothing marked: a plain read then saves the locked
    // exchange. A mark that lands just after it waits for the next block, as one
    // landing just after the exchange would.
    if (pendingFromHostThreads.load (std::memory_order_relaxed) == 0)
        return;

    announce (pendingFromHostThreads.exchange (0));
}

void HostAnnouncer::announce (std::uint32_t marked) GLINTCRAFT_NONBLOCKING
{
    const auto& parameters = processor.getParameters();

    for (int index = 0; index < juce::jmin (parameters.size(), maximumParameters); ++index)
    {
        if ((marked & (std::uint32_t { 1 } << index)) == 0)
            continue;

        // The value is the current one, so listeners that already know it (the
        // parameter state, the editor's attachments) see no change.
        auto* parameter = parameters[index];
        const auto value = parameter->getValue();

        if (juce::exactlyEqual (value, markedValues[static_cast<size_t> (index)].load()))
            parameter->sendValueChangedMessageToListeners (value);
    }
}
