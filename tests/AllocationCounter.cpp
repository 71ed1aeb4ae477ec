#include "AllocationCounter.h"

#include <atomic>

namespace
{
// Only allocations of a thread that asked for counting are counted, so that JUCE's own threads
// (timers, message thread) cannot make an audio-thread test fail or pass by accident.
thread_local bool countingThisThread = false;
std::atomic<long> allocations { 0 };
} // namespace

void allocationCounter::note() noexcept
{
    if (countingThisThread)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

ScopedAllocationCount::ScopedAllocationCount() : start (allocations.load())
{
    countingThisThread = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    countingThisThread = false;
}

long ScopedAllocationCount::count() const
{
    return allocations.load() - start;
}
