#pragma once

#include <array>
#include <atomic>
#include <limits>

// The last values the processor itself gave one control (the macro, an A/B
// recall). A host that was told such a value may send it back a few blocks
// later, after the macro has moved on; this tells that stale echo apart from a
// person's move. Single atomics only, so any thread may use it, the audio thread
// included; threads racing on it can at worst miss or keep one value.
class OwnValueHistory
{
public:
    OwnValueHistory() noexcept { forget(); }

    void remember (float value) noexcept
    {
        values[next.fetch_add (1) % capacity].store (value);
    }

    bool contains (float value) const noexcept
    {
        for (const auto& v : values)
            if (v.load() == value)
                return true;

        return false;
    }

    // After a person's move a host no longer sends back what it had been told before.
    void forget() noexcept
    {
        for (auto& v : values)
            v.store (std::numeric_limits<float>::quiet_NaN());
    }

private:
    // Enough for the blocks that pass between an announcement and its echo while
    // automation moves the macro in every block.
    static constexpr unsigned capacity = 32;
    std::array<std::atomic<float>, capacity> values;
    std::atomic<unsigned> next { 0 };
};
