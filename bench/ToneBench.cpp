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
        // The fixed seed gives every run the same noise, within 0.025 either side of the tone.
        juce::Random random (1);
        for (int i = 0; i < bench::blockSize; ++i)
        {
            const float tone = 0.5f * std::sin (2.0f * 3.14159265f * 55.0f * (float) i / (float) bench::sampleRate);
            left[(size_t) i] = tone + 0.05f * (random.nextFloat() - 0.5f);
            // A second random draw keeps the right channel from being a scaled copy of the left.
            right[(size_t) i] = 0.9f * tone + 0.05f * (random.nextFloat() - 0.5f);
        }
    }
};

// Every block hands the zones the controls of its turn; one set at rest, two that alternate keep
// everything gliding.
void timeHarmonicZones (benchmark::State& state, const std::vector<HarmonicZones::Controls>& turns)
{
    const juce::ScopedNoDenormals noDenormals;
    HarmonicZones zones;
    zones.prepare (bench::sampleRate, qm::glides::Moves::glide);
    const StereoBlock in;
    StereoBlock block;
    float* channels[] { block.left.data(), block.right.data() };
    std::vector<float> harmonics (bench::blockSize);

    size_t turn = 0;
    for (auto _ : state)
    {
        zones.begin (turns[turn++ % turns.size()]);
        block.left = in.left;
        block.right = in.right;
        zones.process (channels[0], channels[1], bench::blockSize, harmonics.data());
        benchmark::DoNotOptimize (block.left.data());
        benchmark::DoNotOptimize (harmonics.data());
        benchmark::ClobberMemory();
    }
    bench::reportPerSample (state, bench::blockSize);
}

HarmonicZones::Controls allZones (float percent, float firstSplitHz)
{
    HarmonicZones::Controls controls;
    std::fill (std::begin (controls.zonePercent), std::end (controls.zonePercent), percent);
    controls.splitHz[0] = firstSplitHz;
    return controls;
}

void harmonicZonesFourAtFull (benchmark::State& state)
{
    timeHarmonicZones (state, { allZones (100.0f, 250.0f) });
}

// The amounts and a split that crosses another, always on their way.
void harmonicZonesGliding (benchmark::State& state)
{
    timeHarmonicZones (state, { allZones (100.0f, 250.0f), allZones (60.0f, 900.0f) });
}

// Times a stage on a fresh copy of the same stereo block each round; `begin` sets it up per block.
// The stage has been prepared.
template <typename Stage, typename Begin>
void timeStereoStage (benchmark::State& state, Stage& stage, Begin&& begin)
{
    const juce::ScopedNoDenormals noDenormals;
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
    drive.prepare (bench::sampleRate, qm::glides::Moves::glide);
    timeStereoStage (state, drive, [] (Drive& d) { d.begin ({ false, 50.0f, 60.0f, 2500.0f }); });
}

// The drive and both limits, always on their way.
void driveGliding (benchmark::State& state)
{
    Drive drive;
    drive.prepare (bench::sampleRate, qm::glides::Moves::glide);
    int turn = 0;
    timeStereoStage (state, drive, [&turn] (Drive& d)
                     { d.begin (turn++ % 2 == 0 ? Drive::Controls { false, 50.0f, 60.0f, 2500.0f }
                                                : Drive::Controls { false, 70.0f, 90.0f, 1500.0f }); });
}

void limiterOn (benchmark::State& state)
{
    Limiter limiter;
    limiter.prepare (bench::sampleRate);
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
BENCHMARK (harmonicZonesGliding);
BENCHMARK (driveHalfOnLimitedBand);
BENCHMARK (driveGliding);
BENCHMARK (limiterOn);
BENCHMARK (limiterChanging);
