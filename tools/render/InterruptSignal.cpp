#include "InterruptSignal.h"

#include <csignal>

namespace InterruptSignal
{
namespace
{
// The only kind of object a signal handler may portably write.
volatile std::sig_atomic_t raised = 0;

void noteSignal (int)
{
    raised = 1;
}
} // namespace

bool wasRaised() noexcept
{
    return raised != 0;
}

ScopedHandler::ScopedHandler()
    : previousInterrupt (std::signal (SIGINT, noteSignal)),
      previousTerminate (std::signal (SIGTERM, noteSignal))
{
}

ScopedHandler::~ScopedHandler()
{
    std::signal (SIGINT, previousInterrupt);
    std::signal (SIGTERM, previousTerminate);
}
} // namespace InterruptSignal
