#pragma once

#include <atomic>
#include <cmath>

// The level a meter shows: the highest block peak since the meter last took it,
// in dBFS with a -100 dB floor, so that a burst between two of its reads still
// reaches it. The audio thread raises it once per block; the meter takes it,
// which reads it and leaves silence in its place. Single atomic operations, so
// any thread may use it without a lock.
class MeterLevel
{
public:
    static constexpr float silenceDb = -100.0f;

    // Raises the level to a block's peak if that is higher. The meter may take
    // the level between the load and the write; the exchange then fails and the
    // block's peak is measured against the silence left in its place. A level
    // that is not finite is never taken: the meter would hold it for ever.
    void raise (float blockDb) noexcept
    {
        if (! std::isfinite (blockDb))
            return;

        auto current = level.load (std::memory_order_relaxed);

        while (blockDb > current && ! level.compare_exchange_weak (current, blockDb, std::memory_order_relaxed))
        {
        }
    }

    float take() noexcept { return level.exchange (silenceDb, std::memory_order_relaxed); }
    float get() const noexcept { return level.load (std::memory_order_relaxed); }
    void clear() noexcept { level.store (silenceDb); }

private:
    std::atomic<float> level { silenceDb };
};
