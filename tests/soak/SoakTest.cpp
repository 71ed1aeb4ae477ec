#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

// Ten minutes of audio through the full chain with every block automated. Each minute is 40 s of
// plucked bass notes, then 20 s of digital silence in which every filter and envelope decays from
// loud towards nothing: were denormal numbers not flushed, the seconds in which the states pass
// through them would cost half as much again as the notes. The processing time per block must not
// grow from the first minute to the last either.
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int minutes = 10;
constexpr int blocksPerMinute = (int) (60.0 * rate) / blockSize;
constexpr int loudBlocks = (int) (40.0 * rate) / blockSize;
constexpr int blocksPerSecond = (int) rate / blockSize;

// Medians of this many blocks vary by a tenth at most on a busy machine.
constexpr double slowerAllowed = 1.25;

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

double median (std::vector<double> v)
{
    std::nth_element (v.begin(), v.begin() + (long) v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Every stage at work: Low Lock, the compressor, four harmonic zones, band-limited drive, eight
// equaliser bands (four dynamic) and the limiter.
void engageEveryStage (BassProcessor& p)
{
    const std::pair<const char*, float> settings[] = {
        { "lock", 100.0f }, { "ha1", 80.0f }, { "ha2", 60.0f }, { "ha3", 40.0f }, { "ha4", 20.0f },
        { "drive", 50.0f }, { "drvlo", 80.0f }, { "drvhi", 4000.0f }, { "ceil", -3.0f },
    };
    for (const auto& [id, value] : settings)
        test::setParam (p, id, value);
    for (int b = 1; b <= 8; ++b)
    {
        const auto band = "fq" + juce::String (b);
        test::setParam (p, band + "on", 1.0f);
        test::setParam (p, band + "f", 50.0f * (float) b);
        test::setParam (p, band + "g", 3.0f);
        test::setParam (p, band + "dyn", b <= 4 ? 1.0f : 0.0f);
    }
}

// Automation moves what shapes the sound, never what takes a stage out.
std::vector<juce::AudioProcessorParameter*> automatable (BassProcessor& p)
{
    static const juce::StringArray fixed { "bypass", "compon", "learn", "lim", "lowauto", "lockbyp", "harmbyp", "drivebyp", "fqbyp" };
    std::vector<juce::AudioProcessorParameter*> params;
    for (auto* param : p.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (param)->paramID;
        if (! fixed.contains (id) && ! id.endsWith ("on") && ! id.endsWith ("dyn"))
            params.push_back (param);
    }
    return params;
}

// Plucked notes from 41 to 110 Hz at uneven levels, each decaying over a quarter to a full second.
class BassLine
{
public:
    void fill (juce::AudioBuffer<float>& block)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            if (--untilNextNote <= 0)
                pluck();
            const auto v = (float) (amplitude * std::sin (phase));
            phase += juce::MathConstants<double>::twoPi * frequency / rate;
            amplitude *= decay;
            block.setSample (0, i, v);
            block.setSample (1, i, 0.9f * v);
        }
    }

private:
    std::mt19937 random { 7 };
    int untilNextNote = 0;
    double phase = 0.0, frequency = 55.0, amplitude = 0.0, decay = 1.0;

    void pluck()
    {
        std::uniform_real_distribution<double> unit (0.0, 1.0);
        frequency = 41.0 * std::pow (110.0 / 41.0, unit (random));
        amplitude = 0.2 + 0.8 * unit (random);
        decay = std::exp (-1.0 / ((0.25 + 0.75 * unit (random)) * rate));
        untilNextNote = (int) ((0.2 + 0.6 * unit (random)) * rate);
    }
};

// Median processing time per block, in seconds.
struct MinuteCost
{
    double loud;
    double silence;
    double slowestSecondOfSilence;
};

MinuteCost costOf (const std::vector<double>& loud, const std::vector<double>& silence)
{
    double slowest = 0.0;
    for (size_t from = 0; from + blocksPerSecond <= silence.size(); from += blocksPerSecond)
        slowest = std::max (slowest, median ({ silence.begin() + (long) from, silence.begin() + (long) from + blocksPerSecond }));
    return { median (loud), median (silence), slowest };
}
} // namespace

TEST (Soak, TenMinutesWithAutomationKeepTheirPaceThroughLongSilences)
{
    BassProcessor processor;
    engageEveryStage (processor);
    processor.prepareToPlay (rate, blockSize);
    const auto params = automatable (processor);

    std::mt19937 random (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    BassLine bass;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<MinuteCost> costs;
    long nonFinite = 0;

    for (int minute = 0; minute < minutes; ++minute)
    {
        std::vector<double> loud, silence;
        for (int b = 0; b < blocksPerMinute; ++b)
        {
            for (int k = 0; k < 4; ++k)
                params[random() % params.size()]->setValueNotifyingHost (unit (random));
            if (b < loudBlocks)
                bass.fill (block);
            else
                block.clear();

            const double start = threadCpuSeconds();
            processor.processBlock (block, midi);
            const double seconds = threadCpuSeconds() - start;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    nonFinite += std::isfinite (block.getSample (c, i)) ? 0 : 1;
            (b < loudBlocks ? loud : silence).push_back (seconds);
        }
        costs.push_back (costOf (loud, silence));
        std::printf ("minute %2d: median block %6.2f us with bass, %6.2f us in silence, %6.2f us in its slowest second\n",
                     minute + 1, costs.back().loud * 1.0e6, costs.back().silence * 1.0e6,
                     costs.back().slowestSecondOfSilence * 1.0e6);
    }

    EXPECT_EQ (nonFinite, 0);
    EXPECT_LE (costs.back().loud, costs.front().loud * slowerAllowed) << "the last minute's notes are slower than the first's";
    EXPECT_LE (costs.back().silence, costs.front().silence * slowerAllowed) << "the last silence is slower than the first";
    for (int minute = 0; minute < minutes; ++minute)
        EXPECT_LE (costs[(size_t) minute].slowestSecondOfSilence, costs[(size_t) minute].loud * slowerAllowed)
            << "decaying states slow the silence after the notes of minute " << minute + 1;
}
