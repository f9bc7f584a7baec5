/*
 * Compares the string currentState gives with the one taken at the last saved(): saved() reports
 * clean every time, and mayHaveChanged() reports dirty once until the next save.
 */
#include "SessionDirtyTracker.h"

SessionDirtyTracker::SessionDirtyTracker (std::function<juce::String()> state, std::function<void (bool)> onChange)
    : currentState (std::move (state))
    , onDirtyChanged (std::move (onChange))
{
}

void SessionDirtyTracker::saved()
{
    savedState = currentState();
    dirty = false;
    onDirtyChanged (false);
}

void SessionDirtyTracker::mayHaveChanged()
{
    if (dirty || currentState() == savedState)
        return;

    dirty = true;
    onDirtyChanged (true);
}
