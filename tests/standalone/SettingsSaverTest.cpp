#include "standalone/SettingsSaver.h"

#include <gtest/gtest.h>

namespace juce::detail
{
// JUCE's own step of the Linux message loop (its plug-in wrappers use it);
// the tests have no other way to let timers fire.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace

// A knob dragged for minutes keeps changing the state: a saver that waited
// for the changes to stop would leave all of it off the disk.
TEST (SettingsSaver, WritesWhileChangesKeepComing)
{
    int writes = 0;
    SettingsSaver saver (50, [&] { ++writes; });

    for (int i = 0; i < 50; ++i)
    {
        saver.markChanged();
        runMessageLoopFor (10);
    }

    EXPECT_GE (writes, 2) << "half a second of changes with a 50 ms delay";
}

TEST (SettingsSaver, WritesOnceForManyChangesAndNotWithoutOne)
{
    int writes = 0;
    SettingsSaver saver (60000, [&] { ++writes; });

    saver.writeIfPending();
    EXPECT_EQ (writes, 0) << "nothing changed";

    saver.markChanged();
    saver.markChanged();
    EXPECT_TRUE (saver.isPending());
    saver.writeIfPending();
    saver.writeIfPending();
    EXPECT_EQ (writes, 1);
    EXPECT_FALSE (saver.isPending());
}
