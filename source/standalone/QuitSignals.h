#pragma once

#include <functional>

// SIGTERM (logout, shutdown, kill), SIGINT (Ctrl-C) and SIGHUP (the terminal
// went away) ask the app to quit the way its close button does, so the
// settings are written and audio stops before it exits with status 0 (1 when
// the settings could not be written: see SaveBeforeQuit).
// A signal handler can safely do almost nothing, so it only writes a byte to
// a pipe; JUCE's event loop watches the pipe and calls onQuitRequest on the
// message thread. A second signal of the same kind ends the app the default
// way, should a quit ever hang.
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequest);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    void drainPipe();

    std::function<void()> onQuitRequest;
    int pipeEnds[2] { -1, -1 };
};
