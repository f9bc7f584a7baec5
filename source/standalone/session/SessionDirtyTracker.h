#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Whether the state has changed since the session last saved it (or opened
// it). Told of everything that may have changed it, it compares the state
// with the one saved, so the wrapper's own notices while a device opens or a
// state is restored do not count as changes; once dirty it stays so, without
// looking again, until the next save.
class SessionDirtyTracker
{
public:
    // The state as it would be saved, in a form that compares; and who to
    // tell when it becomes dirty or clean.
    SessionDirtyTracker (std::function<juce::String()> currentState, std::function<void (bool dirty)> onDirtyChanged);

    void saved();
    void mayHaveChanged();

    bool isDirty() const noexcept { return dirty; }

private:
    std::function<juce::String()> currentState;
    std::function<void (bool)> onDirtyChanged;
    juce::String savedState;
    bool dirty = false;
};
