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
} // namespace chunks
