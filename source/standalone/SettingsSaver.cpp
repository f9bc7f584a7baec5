#include "SettingsSaver.h"

SettingsSaver::SettingsSaver (int delay, std::function<void()> writeSettings)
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

void SettingsSaver::writeIfPending()
{
    stopTimer();

    if (! pending)
        return;

    pending = false;
    write();
}
