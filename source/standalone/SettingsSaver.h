#pragma once

#include <juce_events/juce_events.h>
#include <functional>

// Puts changes on disk soon after they happen, from the message thread. The
// first change arms a one-shot timer and every change until it fires goes into
// that one write: nothing waits longer than the delay, not even during a long
// knob drag, and the disk sees at most one write per delay. A write that fails
// (a full disk, a folder that went read-only) leaves the change waiting and is
// tried again after the same delay, for as long as the app runs.
class SettingsSaver : private juce::Timer
{
public:
    // WRITE_SETTINGS answers whether the settings reached the disk.
    SettingsSaver (int delayMilliseconds, std::function<bool()> writeSettings);
    ~SettingsSaver() override;

    void markChanged();

    // Writes now if a change is waiting: before the app quits. False when
    // that write failed, and the change is still waiting.
    bool writeIfPending();

    bool isPending() const noexcept { return pending; }

private:
    void timerCallback() override { writeIfPending(); }

    const int delayMilliseconds;
    std::function<bool()> write;
    bool pending = false;

    JUCE_DECLARE_NON_COPYABLE (SettingsSaver)
};
