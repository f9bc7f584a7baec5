#pragma once

// Ctrl-C and termination requests during a render: instead of dying with a
// half-written temporary file, the program notes the request and the render
// loop stops at the next block and cleans up.
namespace InterruptSignal
{
bool wasRaised() noexcept;

// Catches SIGINT and SIGTERM while it exists; the previous handlers return after.
class ScopedHandler
{
public:
    ScopedHandler();
    ~ScopedHandler();

    ScopedHandler (const ScopedHandler&) = delete;
    ScopedHandler& operator= (const ScopedHandler&) = delete;

private:
    using Handler = void (*) (int);
    Handler previousInterrupt, previousTerminate;
};
} // namespace InterruptSignal
