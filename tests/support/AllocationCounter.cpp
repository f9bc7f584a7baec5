/*
 * Replaces every global operator new and delete so the test binary can count heap allocations per
 * thread. Each allocation goes through malloc or aligned_alloc and bumps a thread_local counter,
 * but only while the thread's counting depth is above zero, so other threads never add to it. A
 * ScopedCount raises the depth and records the counter at its start, and allocations() returns the
 * difference. Nested scopes therefore each report only the allocations made since they began.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local int countingDepth = 0;
thread_local std::size_t allocationsOnThisThread = 0;

void* allocate (std::size_t size)
{
    if (countingDepth > 0)
        ++allocationsOnThisThread;

    // A request for zero bytes is sent to malloc as one byte, so each call returns its own
    // non-null pointer. A failed malloc throws bad_alloc, as operator new must.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingDepth > 0)
        ++allocationsOnThisThread;

    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc needs the size to be a multiple of the alignment, so the size is rounded up:
    // 10 bytes at alignment 16 gives (10 + 15) / 16 * 16 = 16.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

    if (auto* memory = std::aligned_alloc (align, rounded))
        return memory;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }

namespace AllocationCounter
{
ScopedCount::ScopedCount() : startCount (allocationsOnThisThread) { ++countingDepth; }
ScopedCount::~ScopedCount() { --countingDepth; }
std::size_t ScopedCount::allocations() const noexcept { return allocationsOnThisThread - startCount; }
} // namespace AllocationCounter
