/*
 * Tests that SessionDirtyTracker reports only changes of dirtiness. saved() reports clean, and the
 * first real change reports dirty. A state that returns to its saved value stays dirty until the
 * next saved().
 */
#include "standalone/session/SessionDirtyTracker.h"

#include <gtest/gtest.h>

namespace
{
TEST (SessionDirtyTracker, TellsOfARealChangeOnceUntilTheNextSave)
{
    juce::String state = "bass";
    juce::StringArray told;
    SessionDirtyTracker tracker ([&] { return state; }, [&] (bool dirty) { told.add (dirty ? "dirty" : "clean"); });

    tracker.saved();
    // Notices that changed nothing (a device reopened as it was) are no change.
    tracker.mayHaveChanged();
    EXPECT_EQ (told, juce::StringArray ({ "clean" }));

    state = "guitar";
    tracker.mayHaveChanged();
    state = "bass";
    tracker.mayHaveChanged();
    EXPECT_EQ (told, juce::StringArray ({ "clean", "dirty" }));
    EXPECT_TRUE (tracker.isDirty());

    tracker.saved();
    state = "guitar";
    tracker.mayHaveChanged();
    EXPECT_EQ (told, juce::StringArray ({ "clean", "dirty", "clean", "dirty" }));
}
} // namespace
