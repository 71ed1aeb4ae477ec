#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;

// Reports the cost per stereo sample and how many times faster than real time that is.
inline void reportPerSample (benchmark::State& state, int64_t samplesPerIteration)
{
    const auto samples = (double) (samplesPerIteration * (int64_t) state.iterations());
    state.SetItemsProcessed ((int64_t) samples);
    state.counters["per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace bench
