#pragma once

#include <algorithm>

// Stages work through a block in short stretches: each pass over a stretch keeps its scratch
// arrays in registers and level-one cache, and the passes between the recurrences vectorise.
namespace chunks
{
inline constexpr int length = 256;

// Calls process (offset, count) for consecutive stretches of at most `length` samples.
template <typename Process>
void forEach (int numSamples, Process&& process) noexcept
{
    for (int done = 0; done < numSamples; done += length)
        process (done, std::min (length, numSamples - done));
}

// Two serial passes over the n samples of a stretch in one loop, the second a batch behind the
// first: after each batch of the first, between (from, count) turns its results into what the
// second needs, typically in vector instructions. Recurrences that do not depend on each other
// then overlap in the processor instead of running one after the other.
template <int batch, typename First, typename Between, typename Second>
void staggered (int n, First&& first, Between&& between, Second&& second) noexcept
{
    const int whole = n / batch * batch;
    if (whole > 0)
    {
        for (int k = 0; k < batch; ++k)
            first (k);
        between (0, batch);
    }
    for (int i = batch; i < whole; i += batch)
    {
        for (int k = 0; k < batch; ++k)
        {
            first (i + k);
            second (i - batch + k);
        }
        between (i, batch);
    }

    // Then the first pass's partial batch, and the rest of the second.
    const int tail = n - whole;
    for (int k = 0; k < tail; ++k)
        first (whole + k);
    if (tail > 0)
        between (whole, tail);
    for (int i = std::max (0, whole - batch); i < n; ++i)
        second (i);
}
} // namespace chunks
