#pragma once

#include <sys/types.h>

// What /proc tells about a process or one of its threads so far. Each returns a
// negative value when the entry cannot be read (the process has gone, or the id
// is unknown).
namespace ProcStats
{
// CPU time, user plus system, in seconds.
double cpuSecondsOfProcess (pid_t pid);
double cpuSecondsOfThread (pid_t pid, pid_t threadId);

// How often the thread went to sleep waiting for something (a timer, a message,
// the X server) and was woken again: what an idle window costs apart from drawing.
long long wakeUpsOfThread (pid_t pid, pid_t threadId);

// The kernel's id of the calling thread, as /proc/<pid>/task names it.
pid_t currentThreadId();
} // namespace ProcStats
