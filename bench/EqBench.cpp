#include "BandParams.h"
#include "BenchSupport.h"
#include "processor/EqParameters.h"
#include "stages/DynEq.h"
#include "processor/BassProcessor.h"

#include <vector>

namespace
{
namespace field = ids::band;
using bench::setBand;

// Eight bells spread over the bass range and above; the first `numDynamic` of them are dynamic,
// with thresholds low enough and ballistics fast enough that their gains move all the time.
void eightBells (juce::AudioProcessorValueTreeState& tree, int numDynamic)
{
    const float freqs[qm::DynEq::numBands] = { 60.0f, 120.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f };
    for (int b = 0; b < qm::DynEq::numBands; ++b)
    {
        setBand (tree, b, field::on, 1.0f);
        setBand (tree, b, field::frequency, freqs[b]);
        setBand (tree, b, field::gain, b % 2 == 0 ? 3.0f : -3.0f);
        setBand (tree, b, field::q, 1.5f);
        if (b < numDynamic)
        {
            setBand (tree, b, field::dynamic, 1.0f);
            setBand (tree, b, field::autoThreshold, 0.0f);
            setBand (tree, b, field::threshold, -40.0f);
            setBand (tree, b, field::autoAttack, 0.0f);
            setBand (tree, b, field::attack, 1.0f);
        }
    }
}

// Noise whose level swings by 30 dB every few milliseconds, so dynamic bands never settle.
std::vector<float> swingingNoise (int length)
{
    juce::Random random (7);
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = ((i / 200) % 2 == 0 ? 0.5f : 0.016f) * (2.0f * random.nextFloat() - 1.0f);
    return x;
}

// Runs the eight bells block after block; before each block, move (controls, block) may change
// the settings, as automation does.
template <typename Move>
void runEq (benchmark::State& state, int numDynamic, Move&& move)
{
    const juce::ScopedNoDenormals noDenormals;
    BassProcessor processor; // owns the parameter tree
    eightBells (processor.parameters(), numDynamic);
    const EqParameters params { processor.parameters() };
    qm::DynEqMeters published;
    qm::DynEq eq { published };
    eq.prepare (bench::sampleRate);

    constexpr int numBlocks = 32;
    const auto input = swingingNoise (numBlocks * bench::blockSize);
    std::vector<float> left ((size_t) bench::blockSize), right ((size_t) bench::blockSize);
    float* channels[2] = { left.data(), right.data() };
    int block = 0, done = 0;

    for (auto _ : state)
    {
        const float* source = input.data() + block * bench::blockSize;
        std::copy (source, source + bench::blockSize, left.begin());
        std::copy (source, source + bench::blockSize, right.begin());
        auto controls = params.read();
        move (controls, done++);
        eq.begin (controls);
        eq.process (channels[0], channels[1], bench::blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        block = (block + 1) % numBlocks;
    }
    bench::reportPerSample (state, bench::blockSize);
}

void stillSettings (qm::DynEq::Controls&, int) {}

// Automation that moves every block, so that a glide is always under way.
float swaying (int block, float from, float to) { return block % 2 == 0 ? from : to; }

void EqEightStaticBells (benchmark::State& state) { runEq (state, 0, stillSettings); }
void EqEightBellsFourDynamic (benchmark::State& state) { runEq (state, 4, stillSettings); }

void EqEightBellsOneGliding (benchmark::State& state)
{
    runEq (state, 0, [] (qm::DynEq::Controls& c, int block) { c.bands[1].freq = swaying (block, 120.0f, 150.0f); });
}

void EqEightBellsAllGliding (benchmark::State& state)
{
    runEq (state, 0, [] (qm::DynEq::Controls& c, int block)
    {
        for (auto& band : c.bands)
            band.gainDb += swaying (block, 0.0f, 1.0f);
    });
}

void EqEightBellsFourDynamicOneGliding (benchmark::State& state)
{
    runEq (state, 4, [] (qm::DynEq::Controls& c, int block) { c.bands[1].freq = swaying (block, 120.0f, 150.0f); });
}

// Switched off and on again as soon as it has faded out: always fading.
void EqEightBellsOneFading (benchmark::State& state)
{
    runEq (state, 0, [] (qm::DynEq::Controls& c, int block) { c.bands[1].on = block % 4 < 2; });
}
} // namespace

BENCHMARK (EqEightStaticBells);
BENCHMARK (EqEightBellsFourDynamic);
BENCHMARK (EqEightBellsOneGliding);
BENCHMARK (EqEightBellsAllGliding);
BENCHMARK (EqEightBellsFourDynamicOneGliding);
BENCHMARK (EqEightBellsOneFading);

namespace
{
// One per chunk for every dynamic band whose gain moves.
void EqDesignBell (benchmark::State& state)
{
    qm::Biquad sections[qm::FreeEq::maxSections];
    double gain = 0.0;
    for (auto _ : state)
    {
        gain = gain > 12.0 ? -12.0 : gain + 0.01;
        benchmark::DoNotOptimize (qm::FreeEq::design (sections, qm::FreeEq::bell, bench::sampleRate, 250.0, 1.5, gain));
        benchmark::DoNotOptimize (sections);
    }
}
} // namespace

BENCHMARK (EqDesignBell);
