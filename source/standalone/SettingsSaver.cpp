#include "SettingsSaver.h"

SettingsSaver::SettingsSaver (int delay, std::function<bool()> writeSettings)
    : delayMilliseconds (delay), write (std::move (writeSettings))
{
}

SettingsSaver::~SettingsSaver()
{
    stopTimer();
}

void SettingsSaver::markChanged()
{
    // Restarting the timer here would put off the write for as long as changes
    // keep coming; a change already waiting is written when the timer fires.
    if (pending)
        return;

    pending = true;
    startTimer (delayMilliseconds);
}

bool SettingsSaver::writeIfPending()
{
    stopTimer();

    if (! pending)
        return true;

    pending = false;
    if (write())
        return true;

    // Still not on disk: it stays waiting, and the timer tries again.
    pending = true;
    startTimer (delayMilliseconds);
    return false;
}
