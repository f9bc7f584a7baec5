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
    SettingsSaver saver (50, [&] { ++writes; return true; });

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
    SettingsSaver saver (60000, [&] { ++writes; return true; });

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

// A full disk or a folder gone read-only must not cost the change: it stays
// waiting and goes to disk once a write succeeds.
TEST (SettingsSaver, KeepsTryingAFailedWriteUntilItSucceeds)
{
    int tries = 0;
    bool diskFull = true;
    SettingsSaver saver (20, [&]
    {
        ++tries;
        return ! diskFull;
    });

    saver.markChanged();
    runMessageLoopFor (150);
    EXPECT_GE (tries, 2) << "tried again after the first failure";
    EXPECT_TRUE (saver.isPending()) << "the change is still waiting";
    EXPECT_FALSE (saver.writeIfPending());

    diskFull = false;
    runMessageLoopFor (100);
    EXPECT_FALSE (saver.isPending());

    const auto triesWhenWritten = tries;
    runMessageLoopFor (100);
    EXPECT_EQ (tries, triesWhenWritten) << "nothing more to write";
    EXPECT_TRUE (saver.writeIfPending());
}
