#pragma once

#include <sys/types.h>

// CPU time (user plus system) a process or one of its threads has used so far,
// read from /proc, in seconds. Returns a negative value when the entry cannot be
// read (the process has gone, or the id is unknown).
namespace CpuTime
{
double ofProcess (pid_t pid);
double ofThread (pid_t pid, pid_t threadId);

// The kernel's id of the calling thread, as /proc/<pid>/task names it.
pid_t currentThreadId();
} // namespace CpuTime
