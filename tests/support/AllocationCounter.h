#pragma once

#include <cstddef>

// Counts heap allocations made by the current thread while a ScopedCount is
// alive. The test binary replaces the global operator new to do so.
namespace AllocationCounter
{
class ScopedCount
{
public:
    ScopedCount();
    ~ScopedCount();

    ScopedCount (const ScopedCount&) = delete;
    ScopedCount& operator= (const ScopedCount&) = delete;

    std::size_t allocations() const noexcept;

private:
    std::size_t startCount;
};
} // namespace AllocationCounter
