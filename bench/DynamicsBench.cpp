#include "stages/Compressor.h"
#include "stages/LowLock.h"
#include "stages/SubFilter.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int materialBlocks = 64;

// Bass-like stereo material: notes of changing level every 0.2 s over a little noise, long
// enough that the stages see attacks, releases and reference changes.
struct Material
{
    std::vector<float> channel[2];

    Material()
    {
        unsigned noise = 1;
        for (int i = 0; i < bench::blockSize * materialBlocks; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            const float level = (i / 9600) % 3 == 0 ? 0.6f : 0.15f;
            const float x = level * (float) std::sin (2.0 * 3.14159265358979 * 55.0 * i / bench::sampleRate)
                          + 0.01f * ((float) (noise >> 8) / 16777216.0f - 0.5f);
            channel[0].push_back (x);
            channel[1].push_back (0.9f * x);
        }
    }

    // Copies block b of the material into the buffer that a stage will process in place.
    void load (int b, float (&buffer)[2][bench::blockSize]) const
    {
        for (int c = 0; c < 2; ++c)
            std::copy_n (channel[c].begin() + b * bench::blockSize, bench::blockSize, buffer[c]);
    }
};

const Material& material()
{
    static const Material m;
    return m;
}

// A block buffer that stages process in place, walking through the material.
struct Playback
{
    float samples[2][bench::blockSize] {};
    float* channels[2] { samples[0], samples[1] };
    int block = 0;
    float sink = 0.0f;

    float* const* next()
    {
        sink += samples[0][bench::blockSize - 1];
        material().load (block, samples);
        block = (block + 1) % materialBlocks;
        return channels;
    }
};

// Reports the time per stereo sample (shown in seconds, e.g. "12.3n").
void reportPerSample (benchmark::State& state)
{
    state.counters["per_stereo_sample"] =
        benchmark::Counter ((double) state.iterations() * bench::blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void subFilter (benchmark::State& state)
{
    SubFilter filter;
    filter.prepare (bench::sampleRate);
    Playback playback;
    const juce::ScopedNoDenormals noDenormals; // as in the processor's block
    for (auto _ : state)
    {
        filter.setFrequency (30.0f);
        float* const* channels = playback.next();
        filter.process (channels[0], channels[1], bench::blockSize);
    }
    benchmark::DoNotOptimize (playback.sink);
    reportPerSample (state);
}

// The sub filter in front of Low Lock, as in the chain.
void subFilterAndLowLock (benchmark::State& state)
{
    LowLockHistory history;
    LowLock lock (history);
    lock.prepare (bench::sampleRate);
    SubFilter sub;
    sub.prepare (bench::sampleRate);
    const LowLock::Controls controls { 100.0f, 2.0f, true, false };
    Playback playback;
    const juce::ScopedNoDenormals noDenormals; // as in the processor's block
    for (auto _ : state)
    {
        sub.setFrequency (30.0f);
        lock.begin (controls);
        float* const* channels = playback.next();
        sub.process (channels[0], channels[1], bench::blockSize);
        lock.process (channels[0], channels[1], bench::blockSize);
    }
    benchmark::DoNotOptimize (playback.sink);
    reportPerSample (state);
}

// The sub filter in front of Low Lock with their settings on the move all the time: every block
// asks for the other of two settings, so that every glide (range 0: the frequency, the amount and
// the low gain) or every fade as well (range 1: the lock on and off, and with it the automatic
// gain and the mixed bands) is always on its way.
void subFilterAndLowLockMoving (benchmark::State& state)
{
    LowLockHistory history;
    LowLock lock (history);
    lock.prepare (bench::sampleRate);
    SubFilter sub;
    sub.prepare (bench::sampleRate);
    const bool switches = state.range (0) == 1;
    const LowLock::Controls controls[2] { { 100.0f, 2.0f, true, false },
                                          switches ? LowLock::Controls { 0.0f, 0.0f, true, false }
                                                   : LowLock::Controls { 60.0f, 4.0f, true, false } };
    const float frequencies[2] { 30.0f, 50.0f };
    int which = 0;
    Playback playback;
    const juce::ScopedNoDenormals noDenormals; // as in the processor's block
    for (auto _ : state)
    {
        sub.setFrequency (frequencies[which]);
        lock.begin (controls[which]);
        which = 1 - which;
        float* const* channels = playback.next();
        sub.process (channels[0], channels[1], bench::blockSize);
        lock.process (channels[0], channels[1], bench::blockSize);
    }
    benchmark::DoNotOptimize (playback.sink);
    reportPerSample (state);
}

void compressor (benchmark::State& state)
{
    Compressor comp;
    comp.prepare (bench::sampleRate);
    Compressor::Controls controls;
    controls.style = (Compressor::Style) state.range (0);
    controls.thresholdDb = -24.0f;
    controls.mixPercent = 80.0f;
    Playback playback;
    const juce::ScopedNoDenormals noDenormals; // as in the processor's block
    for (auto _ : state)
    {
        comp.begin (controls);
        float* const* channels = playback.next();
        comp.process (channels[0], channels[1], bench::blockSize);
    }
    benchmark::DoNotOptimize (playback.sink);
    reportPerSample (state);
}

// The compressor while its settings move: each block sends a new threshold, and with `all` new
// targets for the ratio, the mix, the side chain's corner and the attack too, so that they glide
// all the time.
void compressorGliding (benchmark::State& state, bool all)
{
    Compressor comp;
    comp.prepare (bench::sampleRate);
    Compressor::Controls controls;
    controls.style = (Compressor::Style) state.range (0);
    Playback playback;
    const juce::ScopedNoDenormals noDenormals; // as in the processor's block
    for (auto _ : state)
    {
        const bool odd = playback.block % 2 == 1;
        controls.thresholdDb = odd ? -24.0f : -27.0f;
        if (all)
        {
            controls.ratio = odd ? 4.0f : 5.0f;
            controls.mixPercent = odd ? 80.0f : 75.0f;
            controls.sideChainHz = odd ? 100.0f : 120.0f;
            controls.attackMs = odd ? 10.0f : 12.0f;
        }
        comp.begin (controls);
        float* const* channels = playback.next();
        comp.process (channels[0], channels[1], bench::blockSize);
    }
    benchmark::DoNotOptimize (playback.sink);
    reportPerSample (state);
}

// The compressor crossfading from one style to the next all the time: a crossfade lasts about
// two blocks, and the style changes every other block.
void compressorFading (benchmark::State& state)
{
    Compressor comp;
    comp.prepare (bench::sampleRate);
    Compressor::Controls controls;
    controls.thresholdDb = -24.0f;
    controls.mixPercent = 80.0f;
    const auto style = (Compressor::Style) state.range (0);
    Playback playback;
    const juce::ScopedNoDenormals noDenormals; // as in the processor's block
    for (auto _ : state)
    {
        controls.style = playback.block % 4 < 2 ? style : (Compressor::Style) ((style + 1) % 4);
        comp.begin (controls);
        float* const* channels = playback.next();
        comp.process (channels[0], channels[1], bench::blockSize);
    }
    benchmark::DoNotOptimize (playback.sink);
    reportPerSample (state);
}

// The three stages in the processor's order, each with everything on.
void dynamicsChain (benchmark::State& state)
{
    SubFilter filter;
    LowLockHistory history;
    LowLock lock (history);
    Compressor comp;
    filter.prepare (bench::sampleRate);
    lock.prepare (bench::sampleRate);
    comp.prepare (bench::sampleRate);
    Compressor::Controls controls;
    controls.style = (Compressor::Style) state.range (0);
    Playback playback;
    const juce::ScopedNoDenormals noDenormals; // as in the processor's block
    for (auto _ : state)
    {
        filter.setFrequency (30.0f);
        lock.begin ({ 100.0f, 2.0f, true, false });
        comp.begin (controls);
        float* const* channels = playback.next();
        filter.process (channels[0], channels[1], bench::blockSize);
        lock.process (channels[0], channels[1], bench::blockSize);
        comp.process (channels[0], channels[1], bench::blockSize);
    }
    benchmark::DoNotOptimize (playback.sink);
    reportPerSample (state);
}
} // namespace

BENCHMARK (subFilter);
BENCHMARK (subFilterAndLowLock);
BENCHMARK (subFilterAndLowLockMoving)->DenseRange (0, 1)->ArgName ("switches");
BENCHMARK (compressor)->DenseRange (Compressor::clean, Compressor::fet)->ArgName ("style");
BENCHMARK_CAPTURE (compressorGliding, threshold, false)->DenseRange (Compressor::clean, Compressor::fet)->ArgName ("style");
BENCHMARK_CAPTURE (compressorGliding, everything, true)->DenseRange (Compressor::clean, Compressor::fet)->ArgName ("style");
BENCHMARK (compressorFading)->DenseRange (Compressor::clean, Compressor::fet)->ArgName ("style");
BENCHMARK (dynamicsChain)->DenseRange (Compressor::clean, Compressor::fet)->ArgName ("style");
