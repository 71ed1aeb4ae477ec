/*
 * Tests a stereo stage that divides the spectrum into four adjoining zones and adds shaped
 * harmonics from each to the signal in place, while the harmonics of both channels are summed into
 * a separate buffer. Small helpers build the settings, take a stage through its setup and return
 * what it added, so that many tests can compare two runs bit for bit. A plain model that works
 * sample by sample gives an independent result for the block processing. The last group lets the
 * settings glide and checks both the way and the landing. The stage is driven in one order:
 * prepare, then begin with the settings of a block, then process.
 */
#include "stages/HarmonicZones.h"
#include "CaseNames.h"
#include "TestHelpers.h"
#include "ToneMeasure.h"
#include "dsp/FreeEq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>


namespace
{
using test::noise;


// Amounts are in percent, lowest zone first; splits are in Hz and may come in any order.
// harmPercent and bypassed keep the defaults of Controls, so a test that depends on them sets them
// afterwards.
HarmonicZones::Controls zones (float a1, float a2, float a3, float a4, float s1 = 250.0f, float s2 = 700.0f, float s3 = 2000.0f)
{
    HarmonicZones::Controls c;
    c.zonePercent[0] = a1;
    c.zonePercent[1] = a2;
    c.zonePercent[2] = a3;
    c.zonePercent[3] = a4;
    c.splitHz[0] = s1;
    c.splitHz[1] = s2;
    c.splitHz[2] = s3;
    return c;
}

// Runs both channels as one block (channel 1 gets the negated input) and returns channel 0's added
// harmonics.
std::vector<float> addedHarmonics (HarmonicZones& stage, const std::vector<float>& in)
{
    std::vector<float> left = in, right (in.size()), sum (in.size());
    std::transform (in.begin(), in.end(), right.begin(), [] (float x) { return -x; });
    stage.process (left.data(), right.data(), (int) in.size(), sum.data());

    // The stage adds to its input in place, so subtracting the input leaves the harmonics, apart
    // from the rounding of that addition.
    for (size_t i = 0; i < in.size(); ++i)
        left[i] -= in[i];
    return left;
}

// Prepares without asking for glides, so new settings take effect as a step. The stage is returned
// by value and carries its filter and envelope states along when copied, which later tests use.
HarmonicZones prepared (const HarmonicZones::Controls& controls)
{
    HarmonicZones stage;
    stage.prepare (test::rate);
    stage.begin (controls);
    return stage;
}
} // namespace

// One way of making the stage silent, checked on the stage alone and through the whole processor.
struct SilentCase
{
    const char* name;
    float harm;
    float amounts[4];
    bool bypassed;
};

class HarmonicZonesSilent : public testing::TestWithParam<SilentCase> {};

TEST_P (HarmonicZonesSilent, AddsNothing)
{
    const auto& c = GetParam();
    auto controls = zones (c.amounts[0], c.amounts[1], c.amounts[2], c.amounts[3]);
    controls.harmPercent = c.harm;
    controls.bypassed = c.bypassed;
    auto stage = prepared (controls);

    EXPECT_FALSE (stage.active());
    const auto in = noise (300, 0.8f, 8);
    auto left = in, right = in;
    // Filled with ones so that the check below proves process writes zeros even when it has
    // nothing to add; a sum left untouched would fail.
    std::vector<float> sum (in.size(), 1.0f);
    stage.process (left.data(), right.data(), (int) in.size(), sum.data());
    // Exact equality: a silent stage must pass the samples through unchanged, not merely closely.
    EXPECT_EQ (left, in);
    EXPECT_EQ (right, in);
    EXPECT_EQ (sum, std::vector<float> (in.size(), 0.0f));
}

TEST_P (HarmonicZonesSilent, LeavesTheHarmonicRingEmpty)
{
    const auto& c = GetParam();
    BassProcessor p;
    p.prepareToPlay (test::rate, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (3);

    // All zones go to full first, so that the ring holds something. Without this a ring that is
    // never written would pass the test.
    for (int z = 1; z <= 4; ++z)
        test::setParam (p, "ha" + juce::String (z), 100.0f);
    test::fillNoise (buffer, random, 0.5f);
    test::process (p, buffer);
    const auto& harmonics = p.meters().capture.harmonics;
    // Compares the atomics where they stand, as they cannot be copied.
    const auto level = [] (const std::atomic<float>& a, const std::atomic<float>& b) { return a.load() < b.load(); };
    const auto loudest = [&] { return std::max_element (harmonics.begin(), harmonics.end(), level)->load(); };
    ASSERT_GT (loudest(), 0.0f) << "the ring must show harmonics while the zones are on";

    test::setParam (p, "harm", c.harm);
    for (int z = 0; z < 4; ++z)
        test::setParam (p, "ha" + juce::String (z + 1), c.amounts[z]);
    test::setParam (p, "harmbyp", c.bypassed ? 1.0f : 0.0f);

    // Runs Scope::size samples in blocks of 512, so that what the audible block left in the ring
    // is overwritten before the whole ring is checked.
    for (int block = 0; block < qm::Scope::size / 512; ++block)
    {
        test::fillNoise (buffer, random, 0.5f);
        test::process (p, buffer);
    }
    // With both the lowest and the highest value at 0, each entry is 0, including any that could
    // have been negative.
    const auto [lowest, highest] = std::minmax_element (harmonics.begin(), harmonics.end(), level);
    EXPECT_EQ (lowest->load(), 0.0f);
    EXPECT_EQ (highest->load(), 0.0f);
}

// Each case silences the stage by one setting alone and leaves the other two wide open, so none
// can hide behind another.
INSTANTIATE_TEST_SUITE_P (Cases, HarmonicZonesSilent,
                          testing::Values (SilentCase { "harmAtZero", 0.0f, { 100, 100, 100, 100 }, false },
                                           SilentCase { "allZonesAtZero", 100.0f, { 0, 0, 0, 0 }, false },
                                           SilentCase { "bypassed", 100.0f, { 100, 100, 100, 100 }, true }),
                          test::NameOfCase {});

TEST (HarmonicZones, SplitOrderDoesNotMatter)
{
    const auto in = noise (9600, 0.5f, 7);
    auto sorted = prepared (zones (100, 40, 70, 20, 250, 700, 2000));
    const auto reference = addedHarmonics (sorted, in);
    // Keeps the comparisons below from passing because both sides are silent.
    ASSERT_GT (test::rms (reference), 1.0e-3);

    const float orders[][3] = { { 2000, 250, 700 }, { 700, 2000, 250 }, { 2000, 700, 250 }, { 250, 2000, 700 } };
    for (const auto& order : orders)
    {
        // The amounts stay in the same order while the splits are shuffled: an amount belongs to a
        // zone by its place in the spectrum, so 100 stays with the zone below 250 Hz whichever
        // split holds that value.
        auto stage = prepared (zones (100, 40, 70, 20, order[0], order[1], order[2]));
        EXPECT_EQ (stage.zoneLow (1), 250.0f);
        EXPECT_EQ (stage.zoneHigh (2), 2000.0f);
        EXPECT_EQ (addedHarmonics (stage, in), reference) << order[0] << " " << order[1] << " " << order[2];
    }
}

// The edges the stage works between are the splits sorted between its outer edges, with equal
// splits in their own order; the window drags each split between its neighbours in that order.
TEST (HarmonicZones, EdgesAreTheSortedSplitsBetweenTheOuterEdges)
{
    struct Case
    {
        const char* name;
        float splits[HarmonicZones::numSplits];
        // All zone edges from low to high: the outer 80 and 6000 Hz with the sorted splits
        // between. Zone z reaches from entry z to entry z + 1.
        std::array<float, HarmonicZones::numZones + 1> hz;
        // Which split supplies each inner edge. For splits 2000, 250, 700 it is 1, 2, 0: the
        // lowest edge comes from split 1, the next from split 2 and the highest from split 0. For
        // 700, 250, 700 the equal splits 0 and 2 keep their order, giving 1, 0, 2.
        std::array<int, HarmonicZones::numSplits> order;
    };
    const Case cases[] = {
        { "sorted", { 250, 700, 2000 }, { 80, 250, 700, 2000, 6000 }, { 0, 1, 2 } },
        { "reversed", { 2000, 700, 250 }, { 80, 250, 700, 2000, 6000 }, { 2, 1, 0 } },
        { "middle first", { 700, 250, 2000 }, { 80, 250, 700, 2000, 6000 }, { 1, 0, 2 } },
        { "highest first", { 2000, 250, 700 }, { 80, 250, 700, 2000, 6000 }, { 1, 2, 0 } },
        { "first and last equal", { 700, 250, 700 }, { 80, 250, 700, 700, 6000 }, { 1, 0, 2 } },
        { "last two equal, below the first", { 2000, 700, 700 }, { 80, 700, 700, 2000, 6000 }, { 1, 2, 0 } },
        { "all the same", { 700, 700, 700 }, { 80, 700, 700, 700, 6000 }, { 0, 1, 2 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto edges = HarmonicZones::edgesFor (c.splits);
        EXPECT_EQ (edges.hz, c.hz);
        EXPECT_EQ (edges.split, c.order);

        // The edges must also arrive in a stage that has been through begin, with neighbouring
        // zones sharing an edge exactly.
        const auto stage = prepared (zones (100, 100, 100, 100, c.splits[0], c.splits[1], c.splits[2]));
        for (int z = 0; z < HarmonicZones::numZones; ++z)
        {
            EXPECT_EQ (stage.zoneLow (z), c.hz[(size_t) z]) << z;
            EXPECT_EQ (stage.zoneHigh (z), c.hz[(size_t) z + 1]) << z;
        }
    }
}

// A zone whose edges coincide is still designed; what it lets through stays below what a real zone
// adds from the same input and nothing blows up.
TEST (HarmonicZones, CoincidingSplitsAreHarmless)
{
    // Zones are counted after sorting. Splits 700, 700, 2000 give the edges 80, 700, 700, 2000,
    // 6000, so zone 1 has no width and zone 2 reaches from 700 to 2000 Hz.
    struct Case
    {
        float splits[3];
        int emptyZone;
        int regularZone;
    };
    const Case cases[] = { { { 700, 700, 2000 }, 1, 2 },
                           { { 700, 700, 700 }, 2, 3 },
                           { { 120, 120, 2000 }, 1, 2 },
                           { { 250, 6000, 6000 }, 3, 1 } };

    const auto in = noise (24000, 0.5f, 7);
    for (const auto& c : cases)
    {
        // Only the zone without width is turned up, so whatever is added comes from it alone.
        float only[4] {};
        only[c.emptyZone] = 100.0f;
        auto empty = prepared (zones (only[0], only[1], only[2], only[3], c.splits[0], c.splits[1], c.splits[2]));
        const auto fromEmpty = addedHarmonics (empty, in);

        float regularOnly[4] {};
        regularOnly[c.regularZone] = 100.0f;
        auto regular = prepared (zones (regularOnly[0], regularOnly[1], regularOnly[2], regularOnly[3],
                                        c.splits[0], c.splits[1], c.splits[2]));
        const auto fromRegular = addedHarmonics (regular, in);

        for (float v : fromEmpty)
            ASSERT_TRUE (std::isfinite (v));
        // The limit is half, not zero, because the filters have finite slopes. In the model below,
        // four sections meet at the shared edge, each about 3 dB down there, so some 12 dB below
        // full level still gets through.
        EXPECT_LT (test::rms (fromEmpty), 0.5 * test::rms (fromRegular)) << "zone " << c.emptyZone;
    }
}

// A 100 Hz tone in the 250-700 Hz zone: its third harmonic comes out, the tone itself does not.
TEST (HarmonicZones, HarmonicsLandInsideTheZone)
{
    // The zone listens lower than it sounds: in the model below its input filter starts at 250 / 3
    // = 83 Hz, which lets the 100 Hz tone reach the shaper, and the filters after the shaper start
    // at 250 Hz and hold the tone back.
    auto stage = prepared (zones (0, 100, 0, 0));
    const auto in = test::sine (100.0, test::rate, 0.3f, 48000);
    auto added = addedHarmonics (stage, in);
    // Drops the first half, where the filters and the envelope are still settling.
    added.erase (added.begin(), added.begin() + 24000);

    const double fundamental = test::amplitudeAt (added, 100.0, test::rate);
    const double third = test::amplitudeAt (added, 300.0, test::rate);
    const double farAbove = test::amplitudeAt (added, 1500.0, test::rate);
    // The absolute floor is needed because the two ratios below could also hold between values
    // that are all close to nothing. A factor of 10 is 20 dB.
    EXPECT_GT (third, 0.01);
    EXPECT_GT (third, 10.0 * fundamental);
    EXPECT_GT (third, 10.0 * farAbove);
}

// The shaper works on the envelope-normalised signal, so the harmonics follow the input level.
TEST (HarmonicZones, HarmonicLevelFollowsInputLevel)
{
    double ratio[2] {};
    const float levels[2] { 0.3f, 0.03f };
    for (int k = 0; k < 2; ++k)
    {
        auto stage = prepared (zones (60, 100, 80, 50));
        const auto in = test::sine (110.0, test::rate, levels[k], 48000);
        auto added = addedHarmonics (stage, in);
        added.erase (added.begin(), added.begin() + 24000);
        // Harmonics per unit of input level. The two inputs are 20 dB apart, so a shaper driven by
        // the raw level would give clearly different ratios.
        ratio[k] = test::rms (added) / levels[k];
    }
    EXPECT_GT (ratio[0], 0.01);
    // The 5 % leave room for the small constant added to the envelope before the division, which
    // weighs more at the lower level.
    EXPECT_NEAR (ratio[1] / ratio[0], 1.0, 0.05);
}

// A zone that is switched off keeps its filter and envelope states until it comes back.
TEST (HarmonicZones, SilentZoneStatesHoldStill)
{
    const auto warm = noise (4800, 0.5f, 11);
    const auto between = noise (4800, 0.5f, 12);
    const auto probe = noise (4800, 0.5f, 13);

    auto resumed = prepared (zones (100, 100, 0, 0));
    addedHarmonics (resumed, warm);
    // Copied after the warm-up, so both stages hold the same states from here on.
    auto direct = resumed;

    // Zone 0 goes off while zone 1 keeps running, so the stage really processes this stretch
    // instead of being idle as a whole.
    resumed.begin (zones (0, 100, 0, 0));
    addedHarmonics (resumed, between);

    // Zone 1 is off in both now: its states differ after the stretch that only one stage heard,
    // and must not reach the comparison. Equal output then means zone 0 was left exactly as the
    // warm-up ended.
    resumed.begin (zones (100, 0, 0, 0));
    direct.begin (zones (100, 0, 0, 0));
    EXPECT_EQ (addedHarmonics (resumed, probe), addedHarmonics (direct, probe));
}

TEST (HarmonicZones, PrepareClearsStatesAndRedesigns)
{
    const auto in = noise (4800, 0.5f, 7);
    auto fresh = prepared (zones (100, 100, 100, 100));
    const auto first = addedHarmonics (fresh, in);

    auto reused = prepared (zones (100, 100, 100, 100));
    // A different rate gives different coefficients, so the return to the first rate matches only
    // if prepare both clears the states and has the filters designed again.
    reused.prepare (44100.0);
    reused.begin (zones (100, 100, 100, 100));
    addedHarmonics (reused, in);
    reused.prepare (test::rate);
    reused.begin (zones (100, 100, 100, 100));
    EXPECT_EQ (addedHarmonics (reused, in), first);
}

namespace
{
// The zones written out plainly, one zone of one channel at a time: the model the stage must match.
class ReferenceZones
{
public:
    // One-pole coefficients with time constants of 4 ms for attack and 60 ms for release. At 48
    // kHz the attack is exp (-1 / 192), about 0.9948: the envelope keeps that share of its value
    // at each sample.
    explicit ReferenceZones (double sampleRateHz)
        : sampleRate (sampleRateHz),
          attack ((float) std::exp (-1.0 / (0.004 * sampleRateHz))),
          release ((float) std::exp (-1.0 / (0.06 * sampleRateHz)))
    {
    }

    // Takes the amounts from the controls and the edges from the stage, which sorts the splits.
    void begin (const HarmonicZones::Controls& controls, const HarmonicZones& stage)
    {
        // Full harmonics is a gain of 2. With harmPercent 50 this is 1, and a zone at 60 % then
        // gets 60 x 1 x 0.01 = 0.6. Changing the order of the products can change their float
        // rounding.
        const float amount = controls.bypassed ? 0.0f : controls.harmPercent * 0.01f * 2.0f;
        for (int z = 0; z < HarmonicZones::numZones; ++z)
        {
            amounts[(size_t) z] = controls.zonePercent[z] * amount * 0.01f;
            // Only coefficients are replaced, so begin can run before each block, even one of a
            // single sample, without disturbing the running filters.
            for (auto& channel : zones)
                design (channel[(size_t) z], stage.zoneLow (z), stage.zoneHigh (z));
        }
    }

    // Advances the states of one channel by one sample, so it must be called exactly once per
    // sample and channel, in order. A zone at 0 is not stepped, which is how its states hold
    // still. The input itself is not part of the result.
    float harmonics (int channel, float x)
    {
        float h = 0.0f;
        for (size_t z = 0; z < amounts.size(); ++z)
            if (amounts[z] > 0.0f)
                h += amounts[z] * zones[(size_t) channel][z].step (x, attack, release);
        return h;
    }

private:
    struct Zone
    {
        qm::Biquad preHighPass, preLowPass, postHighPass[2], postLowPass[2];
        float envelope = 0.0f;

        float step (float x, float attackCoefficient, float releaseCoefficient)
        {
            // The band limits what drives the shaper before the envelope is taken, so a zone
            // reacts to its own input range only.
            const float b = preLowPass.process (preHighPass.process (x));
            const float level = std::abs (b);
            const bool rising = level > envelope;
            const float coefficient = rising ? attackCoefficient : releaseCoefficient;
            envelope = coefficient * envelope + (1.0f - coefficient) * level;

            // Dividing by the envelope makes the shape independent of level. The small constant
            // keeps the division finite in silence, and the clamp bounds the peaks that come
            // before the envelope has risen.
            const float c = std::clamp (b / (envelope + 0.0001f), -1.5f, 1.5f);
            // An odd part and an even part, scaled back by the envelope. For a sine of amplitude
            // 1, c x |c| has a fundamental of 8 / (3 pi), about 0.849, and c x c a mean of 0.5;
            // both are subtracted, which leaves mostly harmonics. At c = 1 the bracket gives 0.39
            // and at c = -1 it gives 0.21, so a negated input does not simply negate the
            // harmonics.
            const float shaped = envelope * (0.6f * (c * std::abs (c) - 0.849f * c) + 0.6f * (c * c - 0.5f));
            return postLowPass[1].process (postLowPass[0].process (postHighPass[1].process (postHighPass[0].process (shaped))));
        }
    };

    // For a zone from 250 to 700 Hz the input filters pass 83 to 350 Hz and the output filters 250
    // to 700 Hz, the latter with two sections per side for steeper slopes. The cap at 0.45 of the
    // sample rate keeps the corners below half the rate.
    void design (Zone& zone, float lo, float hi) const
    {
        using namespace qm::FreeEq;
        constexpr double q = 0.7071;
        const double top = 0.45 * sampleRate;
        // Scratch for one design after another: each result has to be copied out before the next
        // call overwrites it.
        qm::Biquad designed;
        highPassSection (designed, sampleRate, std::max ((double) lo / 3.0, 25.0), q);
        zone.preHighPass.copyCoefficients (designed);
        lowPassSection (designed, sampleRate, std::min ((double) hi / 2.0, top), q);
        zone.preLowPass.copyCoefficients (designed);
        highPassSection (designed, sampleRate, lo, q);
        for (auto& section : zone.postHighPass)
            section.copyCoefficients (designed);
        lowPassSection (designed, sampleRate, std::min ((double) hi, top), q);
        for (auto& section : zone.postLowPass)
            section.copyCoefficients (designed);
    }

    double sampleRate;
    float attack, release;
    std::array<float, HarmonicZones::numZones> amounts {};
    // Indexed by channel, then zone; the channels share the amounts but no filter or envelope
    // state.
    std::array<std::array<Zone, HarmonicZones::numZones>, 2> zones {};
};

struct ModelCase
{
    const char* name;
    int blockSize;
    float amounts[2][4]; // alternate from block to block
};

// Runs one block in place; returns the harmonic sum per sample.
std::vector<float> run (HarmonicZones& stage, std::vector<float>* channels)
{
    const int n = (int) channels[0].size();
    std::vector<float> sum ((size_t) n, 0.0f);
    stage.process (channels[0].data(), channels[1].data(), n, sum.data());
    return sum;
}
} // namespace

class HarmonicZonesModel : public testing::TestWithParam<ModelCase> {};

// Blocks that end inside and beyond the stage's internal stretches, with zones going silent and
// coming back: the output and the harmonic sum follow the model.
TEST_P (HarmonicZonesModel, MatchesThePlainPerZoneComputation)
{
    const auto& c = GetParam();
    HarmonicZones stage;
    stage.prepare (test::rate);
    ReferenceZones model (test::rate);

    // Different signals at different levels, so swapped channels or an envelope shared between
    // them would show up.
    const auto left = noise (6000, 0.6f, 21), right = noise (6000, 0.3f, 22);
    float worst = 0.0f;
    for (size_t start = 0, block = 0; start < left.size(); start += (size_t) c.blockSize, ++block)
    {
        const float* a = c.amounts[block % 2];
        // The splits are out of order on purpose: sorted, the edges are 80, 150, 700, 2500 and
        // 6000 Hz.
        const auto controls = zones (a[0], a[1], a[2], a[3], 700.0f, 150.0f, 2500.0f);
        stage.begin (controls);
        // Must follow the stage's own begin, because the model reads the sorted edges from it.
        model.begin (controls, stage);
        ASSERT_TRUE (stage.active());

        // The last block may be short: 6000 samples in blocks of 512 end with one of 368.
        const size_t end = std::min (left.size(), start + (size_t) c.blockSize);
        std::vector<float> channels[2] { { left.begin() + (long) start, left.begin() + (long) end },
                                         { right.begin() + (long) start, right.begin() + (long) end } };
        const auto sum = run (stage, channels);

        for (size_t i = 0; i < channels[0].size(); ++i)
        {
            float expectedSum = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
            {
                const float x = (ch == 0 ? left : right)[start + i];
                const float h = model.harmonics (ch, x);
                expectedSum += h;
                worst = std::max (worst, std::abs (channels[ch][i] - (x + h)));
            }
            // The sum holds the harmonics of both channels without the input.
            worst = std::max (worst, std::abs (sum[i] - expectedSum));
        }
    }
    // Exact where a * b + c is not fused into one rounding; the margin is for compilers that fuse.
    EXPECT_LE (worst, 1.0e-5f);
}

// The sizes end on, just past and well inside a stretch of 64 samples: 150 is two stretches and 22
// samples. Both rows of each case keep at least one zone on, as the test asserts an active stage
// in each block.
INSTANTIATE_TEST_SUITE_P (
    Cases, HarmonicZonesModel,
    testing::Values (ModelCase { "blocks", 512, { { 100, 100, 100, 100 }, { 100, 100, 100, 100 } } },
                     ModelCase { "blocksAcrossStretches", 150, { { 0, 100, 30, 0 }, { 80, 0, 30, 55 } } },
                     ModelCase { "singleSampleBlocks", 1, { { 100, 0, 0, 40 }, { 0, 70, 0, 40 } } },
                     ModelCase { "longBlocks", 700, { { 20, 100, 0, 60 }, { 0, 100, 100, 0 } } },
                     ModelCase { "stretchLengthBlocks", 64, { { 100, 50, 0, 100 }, { 100, 100, 100, 100 } } },
                     ModelCase { "blocksJustPastAStretch", 65, { { 0, 0, 0, 100 }, { 40, 0, 0, 100 } } },
                     ModelCase { "singleSampleBlocksAllZones", 1, { { 100, 100, 100, 100 }, { 0, 100, 0, 0 } } }),
    test::NameOfCase {});

// While the settings move the zones glide to them; at rest they are what a step would give.
namespace zoneGlides
{
namespace
{
using Controls = HarmonicZones::Controls;

struct Output
{
    std::vector<float> left, right, sum;
    // Exact comparison of all three buffers; a NaN in either output also makes it false.
    bool operator== (const Output& other) const { return left == other.left && right == other.right && sum == other.sum; }
};

// The input on channel 0 and its negation on channel 1, in blocks that each start with `controls`.
Output play (HarmonicZones& stage, const Controls& controls, const std::vector<float>& in, int blockSize)
{
    Output out { in, in, std::vector<float> (in.size()) };
    std::transform (in.begin(), in.end(), out.right.begin(), [] (float x) { return -x; });
    for (size_t from = 0; from < in.size(); from += (size_t) blockSize)
    {
        const int length = (int) std::min ((size_t) blockSize, in.size() - from);
        stage.begin (controls);
        stage.process (out.left.data() + from, out.right.data() + from, length, out.sum.data() + from);
    }
    return out;
}

HarmonicZones gliding (const Controls& controls)
{
    HarmonicZones stage;
    // Differs from the stepping helper only in this argument. The first begin after it takes its
    // settings at once, as there is nothing to glide from.
    stage.prepare (test::rate, qm::glides::Moves::glide);
    stage.begin (controls);
    return stage;
}

Controls mixed (Controls c, float harmPercent, bool bypassed = false)
{
    c.harmPercent = harmPercent;
    c.bypassed = bypassed;
    return c;
}

struct GlideCase
{
    const char* name;
    Controls from, to;
};

// Between them the cases move amounts, the overall mix and a split, and start two glides from a
// silent stage. The last one takes the first split from 250 Hz past 700 and 2000 Hz to 3000 Hz.
const GlideCase glideCases[] = {
    { "amounts", zones (100, 100, 100, 100), zones (20, 70, 0, 100) },
    { "mix", zones (100, 60, 40, 30), mixed (zones (100, 60, 40, 30), 35.0f) },
    { "bypassOff", mixed (zones (100, 60, 40, 30), 100.0f, true), zones (100, 60, 40, 30) },
    { "zoneFromSilence", zones (0, 0, 0, 0), zones (0, 100, 0, 0) },
    { "splitAcrossTheOthers", zones (100, 60, 40, 30), zones (100, 60, 40, 30, 3000, 700, 2000) },
};

class HarmonicZonesGlide : public testing::TestWithParam<GlideCase> {};

// Once the glide is over and a silence has emptied every state (denormals flushed, as on the audio
// thread), the stage is the one that had the target from the start, to the bit.
TEST_P (HarmonicZonesGlide, LandsOnItsTargetToTheBit)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto& c = GetParam();
    auto moved = gliding (c.from);
    play (moved, c.from, noise (4800, 0.5f, 31), 512);
    const auto onTheWay = play (moved, c.to, noise (14400, 0.5f, 32), 512);
    // Eight seconds at 48 kHz. With a release of 60 ms that is 133 time constants, while about 88
    // take a value of 1 below the smallest normal float, where it is flushed to 0. A shorter
    // silence could leave a remnant that breaks the exact comparison.
    play (moved, c.to, std::vector<float> (8 * 48000, 0.0f), 4096);

    auto stepped = prepared (c.from);
    play (stepped, c.from, noise (4800, 0.5f, 31), 512);
    // A stage that steps hears the same input and must differ; otherwise the landing below would
    // say nothing about glides.
    EXPECT_FALSE (onTheWay == play (stepped, c.to, noise (14400, 0.5f, 32), 512)) << "the settings must glide";

    auto direct = gliding (c.to);
    const auto probe = noise (4800, 0.5f, 33);
    const auto landed = play (moved, c.to, probe, 512);
    // Makes sure that the landed stage adds something, so the equality is not one of two silent
    // stages.
    EXPECT_GT (test::rms (test::difference (landed.left, probe)), 1.0e-3);
    EXPECT_TRUE (landed == play (direct, c.to, probe, 512));
}

// At rest the glides change nothing: the stage gives what it gives when every setting steps.
TEST_P (HarmonicZonesGlide, StandsStillAsWhenStepped)
{
    const auto& c = GetParam();
    const auto in = noise (6000, 0.5f, 34);
    // From single samples to blocks of uneven length, as the block size must not matter at rest.
    for (const int blockSize : { 1, 37, 512, 700 })
    {
        auto stepped = prepared (c.to);
        auto glided = gliding (c.to);
        EXPECT_TRUE (play (glided, c.to, in, blockSize) == play (stepped, c.to, in, blockSize)) << "blocks of " << blockSize;
    }
}

// A reset forgets where the settings were: the next begin starts at its own.
TEST_P (HarmonicZonesGlide, StartsAtTheSettingsAfterReset)
{
    auto reused = gliding (GetParam().from);
    play (reused, GetParam().from, noise (4800, 0.5f, 35), 512);
    // No new prepare follows, so the rate and the gliding mode have to survive the reset while the
    // states and the old settings go.
    reused.reset();
    auto fresh = gliding (GetParam().to);
    const auto probe = noise (4800, 0.5f, 36);
    EXPECT_TRUE (play (reused, GetParam().to, probe, 512) == play (fresh, GetParam().to, probe, 512));
}

INSTANTIATE_TEST_SUITE_P (Cases, HarmonicZonesGlide, testing::ValuesIn (glideCases), test::NameOfCase {});

// The first split glides from 250 Hz past both others to 3 kHz. The edges are the splits in order
// all the way, and none of them jumps: per chunk each moves no faster than the split's glide.
TEST (HarmonicZonesSplitGlide, EdgesKeepTheirOrderAndMoveWithoutAJump)
{
    const auto from = zones (100, 60, 40, 30), to = zones (100, 60, 40, 30, 3000, 700, 2000);
    auto stage = gliding (from);
    // The length has to be a whole number of chunks, since the loop below copies a full chunk each
    // time.
    const auto in = noise (48000 / 2, 0.5f, 37);
    constexpr int chunk = qm::glides::designChunk;

    std::vector<std::array<float, 3>> edges;
    for (size_t start = 0; start < in.size(); start += chunk)
    {
        play (stage, to, std::vector<float> (in.begin() + (long) start, in.begin() + (long) start + chunk), chunk);
        // The three inner edges by rank, not by split. When the moving split passes 700 Hz, the
        // lowest edge stays there and the second edge takes over the movement.
        edges.push_back ({ stage.zoneLow (1), stage.zoneLow (2), stage.zoneLow (3) });
    }

    // The split's glide: the whole way on a log scale in a tenth of a second, a cubic whose speed
    // peaks at 1.5 times its mean.
    const double chunks = 0.1 * test::rate / chunk;
    // The way is ln (3000 / 250) = 2.48, so at its peak the glide covers 3.73 divided by the
    // number of chunks in a single chunk. That peak lies halfway on the log scale, near 866 Hz,
    // where the second edge carries it.
    const double fastest = 1.5 * std::log (3000.0 / 250.0) / chunks;
    double fastestSeen = 0.0;
    for (size_t k = 1; k < edges.size(); ++k)
    {
        // Equal neighbours count as sorted, which allows for the moment when two splits meet.
        ASSERT_TRUE (std::is_sorted (edges[k].begin(), edges[k].end())) << "chunk " << k;
        for (size_t e = 0; e < 3; ++e)
            fastestSeen = std::max (fastestSeen, std::abs (std::log ((double) edges[k][e] / edges[k - 1][e])));
    }
    // The lower bound shows that the movement was really seen; the upper one, with 5 % of slack,
    // rules out a jump.
    EXPECT_GT (fastestSeen, 0.5 * fastest);
    EXPECT_LE (fastestSeen, 1.05 * fastest);
    // The glide is long over by now, and the edges must sit on the target values exactly.
    EXPECT_EQ (edges.back(), (std::array<float, 3> { 700.0f, 2000.0f, 3000.0f }));
}
} // namespace
} // namespace zoneGlides
