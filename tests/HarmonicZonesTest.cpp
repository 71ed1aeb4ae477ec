#include "processor/HarmonicZones.h"
#include "TestHelpers.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>


namespace
{
using test::noise;

constexpr double rate = 48000.0;

HarmonicControls zones (float a1, float a2, float a3, float a4, float s1 = 250.0f, float s2 = 700.0f, float s3 = 2000.0f)
{
    HarmonicControls c;
    c.zonePercent[0] = a1;
    c.zonePercent[1] = a2;
    c.zonePercent[2] = a3;
    c.zonePercent[3] = a4;
    c.splitHz[0] = s1;
    c.splitHz[1] = s2;
    c.splitHz[2] = s3;
    return c;
}

// Runs both channels (channel 1 gets the negated input) and returns channel 0's added harmonics.
std::vector<float> addedHarmonics (HarmonicZones& stage, const std::vector<float>& in)
{
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        float sum = 0.0f;
        out[i] = stage.process (0, in[i], sum) - in[i];
        stage.process (1, -in[i], sum);
    }
    return out;
}

HarmonicZones prepared (const HarmonicControls& controls)
{
    HarmonicZones stage;
    stage.prepare (rate);
    stage.begin (controls);
    return stage;
}
} // namespace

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
    for (float x : noise (4096, 0.8f, 7))
    {
        float sum = 0.0f;
        ASSERT_EQ (stage.process (0, x, sum), x);
        ASSERT_EQ (sum, 0.0f);
    }
}

TEST_P (HarmonicZonesSilent, LeavesTheHarmonicRingEmpty)
{
    const auto& c = GetParam();
    BassProcessor p;
    p.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (3);

    for (int z = 1; z <= 4; ++z)
        test::setParam (p, "ha" + juce::String (z), 100.0f);
    test::fillNoise (buffer, random, 0.5f);
    test::process (p, buffer);
    const auto loudest = [&p] { return juce::FloatVectorOperations::findMaximum (p.scope.harmonics, qm::Scope::size); };
    ASSERT_GT (loudest(), 0.0f) << "the ring must show harmonics while the zones are on";

    test::setParam (p, "harm", c.harm);
    for (int z = 0; z < 4; ++z)
        test::setParam (p, "ha" + juce::String (z + 1), c.amounts[z]);
    test::setParam (p, "harmbyp", c.bypassed ? 1.0f : 0.0f);

    for (int block = 0; block < qm::Scope::size / 512; ++block)
    {
        test::fillNoise (buffer, random, 0.5f);
        test::process (p, buffer);
    }
    auto range = juce::FloatVectorOperations::findMinAndMax (p.scope.harmonics, qm::Scope::size);
    EXPECT_EQ (range.getStart(), 0.0f);
    EXPECT_EQ (range.getEnd(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Cases, HarmonicZonesSilent,
                          testing::Values (SilentCase { "harmAtZero", 0.0f, { 100, 100, 100, 100 }, false },
                                           SilentCase { "allZonesAtZero", 100.0f, { 0, 0, 0, 0 }, false },
                                           SilentCase { "bypassed", 100.0f, { 100, 100, 100, 100 }, true }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (HarmonicZones, SplitOrderDoesNotMatter)
{
    const auto in = noise (9600, 0.5f, 7);
    auto sorted = prepared (zones (100, 40, 70, 20, 250, 700, 2000));
    const auto reference = addedHarmonics (sorted, in);
    ASSERT_GT (test::rms (reference), 1.0e-3);

    const float orders[][3] = { { 2000, 250, 700 }, { 700, 2000, 250 }, { 2000, 700, 250 }, { 250, 2000, 700 } };
    for (const auto& order : orders)
    {
        auto stage = prepared (zones (100, 40, 70, 20, order[0], order[1], order[2]));
        EXPECT_EQ (stage.zoneLow (1), 250.0f);
        EXPECT_EQ (stage.zoneHigh (2), 2000.0f);
        EXPECT_EQ (addedHarmonics (stage, in), reference) << order[0] << " " << order[1] << " " << order[2];
    }
}

// A zone whose edges coincide is still designed; what it lets through stays below what a real zone
// adds from the same input and nothing blows up.
TEST (HarmonicZones, CoincidingSplitsAreHarmless)
{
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
        EXPECT_LT (test::rms (fromEmpty), 0.5 * test::rms (fromRegular)) << "zone " << c.emptyZone;
    }
}

// A 100 Hz tone in the 250-700 Hz zone: its third harmonic comes out, the tone itself does not.
TEST (HarmonicZones, HarmonicsLandInsideTheZone)
{
    auto stage = prepared (zones (0, 100, 0, 0));
    const auto in = test::sine (100.0, rate, 0.3f, 48000);
    auto added = addedHarmonics (stage, in);
    added.erase (added.begin(), added.begin() + 24000);

    const double fundamental = test::amplitudeAt (added, 100.0, rate);
    const double third = test::amplitudeAt (added, 300.0, rate);
    const double farAbove = test::amplitudeAt (added, 1500.0, rate);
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
        const auto in = test::sine (110.0, rate, levels[k], 48000);
        auto added = addedHarmonics (stage, in);
        added.erase (added.begin(), added.begin() + 24000);
        ratio[k] = test::rms (added) / levels[k];
    }
    EXPECT_GT (ratio[0], 0.01);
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
    auto direct = resumed;

    resumed.begin (zones (0, 100, 0, 0));
    addedHarmonics (resumed, between);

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
    reused.prepare (44100.0);
    reused.begin (zones (100, 100, 100, 100));
    addedHarmonics (reused, in);
    reused.prepare (rate);
    reused.begin (zones (100, 100, 100, 100));
    EXPECT_EQ (addedHarmonics (reused, in), first);
}
