#include "ProcStats.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace ProcStats
{
namespace
{
// Fields 14 and 15 of a stat line are utime and stime in clock ticks. The second
// field, the command name, may itself hold spaces and parentheses, so counting
// starts after its closing parenthesis, where field 3 begins.
double fromStatFile (const std::string& path)
{
    std::ifstream file (path);
    std::string line;

    if (! std::getline (file, line))
        return -1.0;

    const auto nameEnd = line.rfind (')');

    if (nameEnd == std::string::npos)
        return -1.0;

    std::istringstream fields (line.substr (nameEnd + 1));
    std::string field;
    unsigned long long userTicks = 0, systemTicks = 0;

    for (int index = 3; index <= 15 && fields >> field; ++index)
    {
        if (index == 14)
            userTicks = std::stoull (field);
        else if (index == 15)
            systemTicks = std::stoull (field);
    }

    return static_cast<double> (userTicks + systemTicks) / static_cast<double> (sysconf (_SC_CLK_TCK));
}
} // namespace

double cpuSecondsOfProcess (pid_t pid)
{
    return fromStatFile ("/proc/" + std::to_string (pid) + "/stat");
}

double cpuSecondsOfThread (pid_t pid, pid_t threadId)
{
    return fromStatFile ("/proc/" + std::to_string (pid) + "/task/" + std::to_string (threadId) + "/stat");
}

long long wakeUpsOfThread (pid_t pid, pid_t threadId)
{
    std::ifstream file ("/proc/" + std::to_string (pid) + "/task/" + std::to_string (threadId) + "/status");
    const std::string key = "voluntary_ctxt_switches:";

    for (std::string line; std::getline (file, line);)
        if (line.rfind (key, 0) == 0)
            return std::stoll (line.substr (key.size()));

    return -1;
}

pid_t currentThreadId()
{
    return static_cast<pid_t> (syscall (SYS_gettid));
}
} // namespace ProcStats
