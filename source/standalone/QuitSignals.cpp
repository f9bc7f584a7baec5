/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the message thread: the handler writes one byte
 * into a non-blocking pipe, JUCE's Linux event loop notices the read end, and drainPipe empties it
 * before calling onQuitRequest.
 */
#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int quitSignals[] = { SIGTERM, SIGINT, SIGHUP };

// Written by the handler, which may only call async-signal-safe functions.
volatile std::sig_atomic_t writeEnd = -1;

void noteQuitSignal (int)
{
    // write may change errno, and the interrupted code must find its own value still there.
    const auto savedErrno = errno;
    const char byte = 'q';
    [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
    errno = savedErrno;
}

void setHandler (void (*handler) (int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset (&action.sa_mask);
    action.sa_flags = flags;

    for (auto quitSignal : quitSignals)
        sigaction (quitSignal, &action, nullptr);
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> callback)
    : onQuitRequest (std::move (callback))
{
    // On failure no handler is installed, the signals keep their default action, and the
    // destructor does nothing since pipeEnds stay -1.
    if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    writeEnd = pipeEnds[1];
    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int) { drainPipe(); });

    // SA_RESETHAND: the handler runs once, a repeated signal takes the default action.
    setHandler (noteQuitSignal, static_cast<int> (SA_RESTART | SA_RESETHAND));
}

QuitSignals::~QuitSignals()
{
    if (pipeEnds[0] < 0)
        return;

    // Handlers go back to default before the pipe closes, so a late signal never writes into a
    // closed or reused descriptor.
    setHandler (SIG_DFL, 0);
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    writeEnd = -1;
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}

void QuitSignals::drainPipe()
{
    char bytes[16];
    // Several signals arriving before one wakeup are read together and become a single request.
    while (::read (pipeEnds[0], bytes, sizeof (bytes)) > 0)
    {
    }

    onQuitRequest();
}
