#pragma once

// Counts heap allocations made by the current thread while an instance is alive. In a normal build
// the counting hooks replace the global operator new family and the malloc family for the test
// program; in a sanitizer build, which owns the allocator, the sanitizer calls the hooks itself.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    long count() const;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

private:
    long start;
};

namespace allocationCounter
{
// Called by the hooks for every allocation of any thread.
void note() noexcept;
} // namespace allocationCounter
