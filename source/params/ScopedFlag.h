#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

// Raises a flag for a scope and puts back what it was, so a recall inside a
// restore leaves the restore's flag raised.
class ScopedFlag
{
public:
    explicit ScopedFlag (std::atomic<bool>& flagToRaise) noexcept : flag (flagToRaise), previous (flag.exchange (true)) {}
    ~ScopedFlag() { flag.store (previous); }

private:
    std::atomic<bool>& flag;
    const bool previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedFlag)
};
