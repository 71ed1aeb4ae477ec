#include "BenchSupport.h"
#include "stages/Drive.h"
#include "stages/HarmonicZones.h"
#include "stages/Limiter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace
{
// One block of stereo bass-like material: a low tone with some noise on top.
struct StereoBlock
{
    std::vector<float> left, right;

    StereoBlock() : left (bench::blockSize), right (bench::blockSize)
    {
        juce::Random random (1);
        for (int i = 0; i < bench::blockSize; ++i)
        {
            const float tone = 0.5f * std::sin (2.0f * 3.14159265f * 55.0f * (float) i / (float) bench::sampleRate);
            left[(size_t) i] = tone + 0.05f * (random.nextFloat() - 0.5f);
            right[(size_t) i] = 0.9f * tone + 0.05f * (random.nextFloat() - 0.5f);
        }
    }
};

void harmonicZonesFourAtFull (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    HarmonicZones zones;
    zones.prepare (bench::sampleRate);
    HarmonicZones::Controls controls;
    std::fill (std::begin (controls.zonePercent), std::end (controls.zonePercent), 100.0f);
    const StereoBlock in;
    StereoBlock block;
    float* channels[] { block.left.data(), block.right.data() };
    std::vector<float> harmonics (bench::blockSize);

    for (auto _ : state)
    {
        zones.begin (controls);
        block.left = in.left;
        block.right = in.right;
        zones.process (channels[0], channels[1], bench::blockSize, harmonics.data());
        benchmark::DoNotOptimize (block.left.data());
        benchmark::DoNotOptimize (harmonics.data());
        benchmark::ClobberMemory();
    }
    bench::reportPerSample (state, bench::blockSize);
}

// Times a stage on a fresh copy of the same stereo block each round; `begin` sets it up per block.
template <typename Stage, typename Begin>
void timeStereoStage (benchmark::State& state, Stage& stage, Begin&& begin)
{
    const juce::ScopedNoDenormals noDenormals;
    stage.prepare (bench::sampleRate);
    StereoBlock in;
    StereoBlock work;

    for (auto _ : state)
    {
        work = in;
        float* channels[] { work.left.data(), work.right.data() };
        begin (stage);
        stage.process (channels[0], channels[1], bench::blockSize);
        benchmark::DoNotOptimize (work.left.data());
        benchmark::DoNotOptimize (work.right.data());
    }
    bench::reportPerSample (state, bench::blockSize);
}

void driveHalfOnLimitedBand (benchmark::State& state)
{
    Drive drive;
    timeStereoStage (state, drive, [] (Drive& d) { d.begin ({ false, 50.0f, 60.0f, 2500.0f }); });
}

void limiterOn (benchmark::State& state)
{
    Limiter limiter;
    timeStereoStage (state, limiter, [] (Limiter& l) { l.begin ({ true, -6.0f, 3.0f }); });
}
// Every block asks for the other of two output gains, so that a change always fades in.
void limiterChanging (benchmark::State& state)
{
    Limiter limiter;
    bool louder = false;
    timeStereoStage (state, limiter, [&louder] (Limiter& l)
    {
        louder = ! louder;
        l.begin ({ true, -6.0f, louder ? 3.0f : 0.0f });
    });
}
} // namespace

BENCHMARK (harmonicZonesFourAtFull);
BENCHMARK (driveHalfOnLimitedBand);
BENCHMARK (limiterOn);
BENCHMARK (limiterChanging);
