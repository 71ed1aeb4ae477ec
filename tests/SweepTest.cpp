#include "AllocationCounter.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

// Whatever a host may set and however it slices the audio: every parameter at its minimum, at its
// maximum or at random values changed every block, at sample rates from 8 to 384 kHz, in blocks of
// 0 to 8192 samples, mono and stereo. The output stays finite and, with the limiter on, under the
// ceiling (the ceilings in force while a change of them fades in); the published values stay in
// their ranges; the audio thread never allocates.
namespace
{
enum class Values { minimum, maximum, random };

struct SweepCase
{
    double rate;
    int channels;
    Values values;
};

const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 };
const int fixedSizes[] = { 0, 1, 2, 3, 15, 16, 17, 511, 4096, 8192 };
constexpr int maxBlock = 8192;
constexpr int randomBlocks = 48;

std::vector<SweepCase> sweepCases()
{
    std::vector<SweepCase> cases;
    for (double sampleRate : rates)
        for (int channels : { 1, 2 })
            for (Values values : { Values::minimum, Values::maximum, Values::random })
                cases.push_back ({ sampleRate, channels, values });
    return cases;
}

std::string describe (const SweepCase& c)
{
    const char* values[] = { "minimum", "maximum", "random" };
    return std::to_string ((int) c.rate) + " Hz, " + std::to_string (c.channels) + " channel(s), "
         + values[(int) c.values] + " values";
}

// Switches that take a stage out of the chain or turn it off stay at the setting that runs it,
// so that the extremes reach every stage; every other parameter, switches of a stage's manner
// included, goes to the end of its range.
float engagedSwitch (const juce::String& id)
{
    static const juce::StringArray runWhenZero { "bypass", "compon", "lockbyp", "harmbyp", "drivebyp", "fqbyp" };
    static const juce::StringArray runWhenOne { "lowauto", "lim" };
    if (runWhenZero.contains (id))
        return 0.0f;
    if (runWhenOne.contains (id) || id.endsWith ("on") || id.endsWith ("dyn"))
        return 1.0f;
    return -1.0f;
}

void setExtremes (BassProcessor& p, float normalised)
{
    for (auto* param : p.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (param)->paramID;
        const float engaged = engagedSwitch (id);
        param->setValueNotifyingHost (engaged >= 0.0f ? engaged : normalised);
    }
}

// A quarter of the values at each end of the range, the rest anywhere, so extremes meet each other.
void setRandom (BassProcessor& p, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (auto* param : p.getParameters())
    {
        const float pick = unit (random);
        param->setValueNotifyingHost (pick < 0.25f ? 0.0f : pick < 0.5f ? 1.0f : unit (random));
    }
}

// Bass notes, noise, silence and overs well above full scale, so every stage sees work and rest.
void fillInput (juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate, std::mt19937& random, long long& phase)
{
    const float levels[] = { 0.0f, 1.0e-4f, 0.3f, 1.0f, 4.0f };
    const float level = levels[random() % std::size (levels)];
    const double frequency = 40.0 + (double) (random() % 80);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto tone = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) (phase + i) / sampleRate);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, level * (0.7f * tone + 0.3f * noise (random)));
    }
    phase += numSamples;
}

bool isOn (BassProcessor& p, const char* id) { return test::getParam (p, id) > 0.5f; }

// The bound on the output, sample by sample. A change of the limiter's settings fades in over a
// short time, and one made on the way waits for that fade to end, so a sample stays under the
// highest ceiling in force over the tenth of a second before it, and only if the limiter was on
// the output all that time.
class CeilingsInForce
{
public:
    explicit CeilingsInForce (double sampleRate) : window ((long long) (0.1 * sampleRate)) {}

    void blockStarts (long long at, bool limited, float ceiling)
    {
        blocks.push_back ({ at, limited, ceiling });
        while (blocks.size() > 1 && blocks[1].start <= at - window)
            blocks.erase (blocks.begin());
    }

    // Infinite where nothing bounds the sample.
    float boundAt (long long at) const
    {
        float bound = 0.0f;
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const bool inForceInTheWindow = b + 1 == blocks.size() || blocks[b + 1].start > at - window;
            if (! inForceInTheWindow || (b + 1 < blocks.size() && blocks[b + 1].start == blocks[b].start))
                continue;
            if (! blocks[b].limited)
                return std::numeric_limits<float>::infinity();
            bound = std::max (bound, blocks[b].ceiling);
        }
        return bound;
    }

private:
    struct Block
    {
        long long start;
        bool limited;
        float ceiling;
    };
    long long window;
    std::vector<Block> blocks;
};

// The first thing wrong with a processed block, or an empty string.
std::string problemAfterBlock (BassProcessor& p, const juce::AudioBuffer<float>& block, int numSamples,
                               const CeilingsInForce& ceilings, long long blockStart)
{
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = block.getSample (c, i);
            const float ceiling = ceilings.boundAt (blockStart + i);
            if (! std::isfinite (x))
                return "sample " + std::to_string (i) + " of channel " + std::to_string (c) + " is not finite";
            if (std::abs (x) > ceiling * 1.00001f)
                return "sample " + std::to_string (i) + " is " + std::to_string (x) + ", above the ceiling " + std::to_string (ceiling);
        }

    const auto within = [] (float v, float low, float high) { return std::isfinite (v) && v >= low && v <= high; };
    const MeterFeed& feed = p.meters();
    const struct { const char* name; float value, low, high; } published[] = {
        { "compGrHold", feed.compGrHold.load(), 0.0f, 1000.0f },
        { "compGrMax", feed.compGrMax.load(), 0.0f, 1000.0f },
        { "lockCutMax", feed.lockCutMax.load(), 0.0f, 1000.0f },
        { "limGrMax", feed.limGrMax.load(), 0.0f, 100.0f },
        { "lockAutoGain", feed.lockAutoGain.load(), 0.0f, 10.0f },
    };
    for (const auto& v : published)
        if (! within (v.value, v.low, v.high))
            return std::string (v.name) + " is " + std::to_string (v.value);

    for (int b = 0; b < qm::DynEq::numBands; ++b)
        if (! within (p.meters().eq.gainChangeDb[b].load(), -18.0f, 18.0f) || ! within (p.meters().eq.levelDb[b].load(), -120.0f, 1000.0f)
            || ! within (p.meters().eq.thresholdDb[b].load(), -70.0f, 1000.0f))
            return "a published value of equaliser band " + std::to_string (b + 1) + " is out of range";

    const auto& history = feed.lockHistory;
    for (size_t i = 0; i < LowLockHistory::size; ++i)
        if (! within (history.in[i], -1000.0f, 1000.0f) || ! within (history.out[i], -1000.0f, 1000.0f)
            || ! within (history.gain[i], -1000.0f, 1000.0f) || ! within (history.ref[i], -200.0f, 1000.0f))
            return "Low Lock history entry " + std::to_string (i) + " is out of range";
    if (! within ((float) history.pos.load(), 0.0f, LowLockHistory::size - 1))
        return "lockHistPos is " + std::to_string (history.pos.load());

    const int learnt = feed.learnCount.load();
    if (learnt < 0 || learnt > LearnCapture::capacity)
        return "learnCount is " + std::to_string (learnt);
    for (int i = 0; i < learnt; ++i)
        if (! within (feed.learnDb[(size_t) i], -120.0f, 1000.0f))
            return "learnDb entry " + std::to_string (i) + " is " + std::to_string (feed.learnDb[(size_t) i].load());
    return {};
}

// Runs one case; returns what went wrong first, with the block it went wrong in.
std::string runCase (const SweepCase& c)
{
    std::mt19937 random ((unsigned) c.rate + (unsigned) c.channels * 7u + (unsigned) c.values * 131u);
    BassProcessor processor;
    if (c.values != Values::random)
        setExtremes (processor, c.values == Values::minimum ? 0.0f : 1.0f);
    processor.prepareToPlay (c.rate, maxBlock);

    std::vector<int> sizes (std::begin (fixedSizes), std::end (fixedSizes));
    std::uniform_int_distribution<int> anySize (0, maxBlock);
    for (int b = 0; b < randomBlocks; ++b)
        sizes.push_back (anySize (random));

    juce::AudioBuffer<float> buffer (c.channels, maxBlock);
    juce::MidiBuffer midi;
    long long phase = 0;
    CeilingsInForce ceilings (c.rate);
    for (size_t b = 0; b < sizes.size(); ++b)
    {
        if (c.values == Values::random)
        {
            setRandom (processor, random);
            processor.auditionedBand().store (random() % 8 == 0 ? (int) (random() % 8) : -1);
        }
        if (b % 8 == 7) // the processor's timer jobs, as a host's message thread would run them
        {
            processor.applyModePreset();
            processor.finishLearn();
        }

        const int n = sizes[b];
        const long long blockStart = phase;
        fillInput (buffer, n, c.rate, random, phase);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), c.channels, n);
        const bool limited = ! isOn (processor, "bypass") && isOn (processor, "lim") && processor.auditionedBand().load() < 0;
        ceilings.blockStarts (blockStart, limited, juce::Decibels::decibelsToGain (test::getParam (processor, "ceil")));

        long allocations = 0;
        {
            const ScopedAllocationCount count;
            processor.processBlock (block, midi);
            allocations = count.count();
        }

        auto problem = allocations != 0 ? std::to_string (allocations) + " allocation(s) on the audio thread"
                                        : problemAfterBlock (processor, block, n, ceilings, blockStart);
        if (! problem.empty())
            return problem + " in block " + std::to_string (b) + " of " + std::to_string (n) + " samples";
    }
    return {};
}
} // namespace

TEST (Sweep, EveryRateBlockSizeLayoutAndSettingGivesFiniteBoundedOutput)
{
    for (const auto& c : sweepCases())
        EXPECT_EQ (runCase (c), "") << describe (c);
}
