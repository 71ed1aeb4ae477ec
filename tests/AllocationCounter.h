#pragma once

// Counts heap allocations made by the current thread while an instance is alive. The counting
// hooks replace the global operator new family and malloc/calloc/realloc for the test program.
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
