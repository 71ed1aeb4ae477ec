#include "EqTestHelpers.h"
#include "processor/BassProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace fe = qm::FreeEq;
namespace field = ids::band;
using namespace eqtest;

namespace
{
class DynEqTest : public EqFixture
{
protected:
    void set (int band, const char* name, float value) { setBand (tree, band, name, value); }

    void run (std::vector<float>* channels, int blockLength = 512)
    {
        runBlocks ([this] (float* const* c, int, int s) { processBlock (eq, params, c, s); }, channels, 2, blockLength);
    }

    // A dynamic bell at 3 kHz: a 3 kHz cosine puts one full period in every 16-sample chunk, so
    // the detector's chunk peak equals the sine's amplitude once it has settled.
    void dynamicBell (int band, float thresholdDb)
    {
        set (band, field::on, 1.0f);
        set (band, field::frequency, 3000.0f);
        set (band, field::dynamic, 1.0f);
        set (band, field::autoThreshold, 0.0f);
        set (band, field::threshold, thresholdDb);
    }

    double bandGainDb (double freq)
    {
        return sineGainDb ([this] (float* const* c, int, int s) { processBlock (eq, params, c, s); }, fs, freq);
    }
};

std::vector<float> levelSine (float levelDb, int length)
{
    return sine (3000.0, fs, juce::Decibels::decibelsToGain (levelDb), length);
}
} // namespace

TEST_F (DynEqTest, WithNoActiveBandTheAudioIsBitIdentical)
{
    // All bands off.
    const auto input = noise (48000, 1, 0.5f);
    std::vector<float> stereo[2] = { input, noise (48000, 2, 0.5f) };
    const auto right = stereo[1];
    run (stereo);
    EXPECT_EQ (stereo[0], input);
    EXPECT_EQ (stereo[1], right);

    // Bands working, one of them dynamic and pulled down, then the whole equaliser bypassed.
    dynamicBell (0, -40.0f);
    set (1, field::on, 1.0f);
    set (1, field::gain, 6.0f);
    std::vector<float> loud[2] = { levelSine (-10.0f, 24000), levelSine (-10.0f, 24000) };
    run (loud);
    ASSERT_LT (published.gainChangeDb[0].load(), -1.0f);

    setParam (tree, juce::String (ids::eqPrefix) + ids::eqBypassSuffix, 1.0f);
    // The working bands fade out first; from then on the equaliser leaves the audio alone.
    std::vector<float> fading[2] = { levelSine (-10.0f, 2400), levelSine (-10.0f, 2400) };
    run (fading);
    std::vector<float> bypassed[2] = { input, right };
    run (bypassed);
    EXPECT_EQ (bypassed[0], input);
    EXPECT_EQ (bypassed[1], right);
    for (int b = 0; b < qm::DynEq::numBands; ++b)
        EXPECT_EQ (published.gainChangeDb[b].load(), 0.0f) << b;
}

// Static bands before, between and after the dynamic ones filter whole stretches while the
// dynamic ones move chunk by chunk; a long block must come out exactly as blocks of one chunk do.
TEST_F (DynEqTest, LongBlocksGiveWhatChunkSizedBlocksGive)
{
    set (0, field::on, 1.0f);
    set (0, field::gain, 4.0f);
    set (0, field::frequency, 80.0f);
    dynamicBell (2, -40.0f);
    set (3, field::on, 1.0f);
    set (3, field::gain, -3.0f);
    set (3, field::frequency, 500.0f);
    dynamicBell (5, -30.0f);
    set (5, field::frequency, 1200.0f);
    set (7, field::on, 1.0f);
    set (7, field::gain, 2.0f);
    set (7, field::frequency, 6000.0f);

    qm::DynEqMeters chunkedPublished;
    auto chunked = std::make_unique<qm::DynEq> (chunkedPublished);
    chunked->prepare (fs);

    std::vector<float> input[2] = { levelSine (-12.0f, 8064), noise (8064, 5, 0.3f) };
    for (size_t i = 0; i < input[0].size(); ++i)
        input[0][i] += 0.2f * input[1][i];
    std::vector<float> longBlocks[2] = { input[0], input[1] };
    std::vector<float> chunkBlocks[2] = { input[0], input[1] };

    run (longBlocks, 1008); // 63 chunks: a full stretch of 32 and a shorter one
    runBlocks ([&] (float* const* c, int, int s) { processBlock (*chunked, params, c, s); }, chunkBlocks, 2, 16);

    // The processor hands a block over in stretches of 256 samples.
    qm::DynEqMeters stretchedPublished;
    auto stretched = std::make_unique<qm::DynEq> (stretchedPublished);
    stretched->prepare (fs);
    std::vector<float> stretchBlocks[2] = { input[0], input[1] };
    runBlocks ([&] (float* const* c, int, int s)
    {
        stretched->begin (params.read());
        for (int from = 0; from < s; from += 256)
            stretched->process (c[0] + from, c[1] + from, std::min (256, s - from));
    }, stretchBlocks, 2, 1008);

    ASSERT_LT (published.gainChangeDb[2].load(), -1.0f);
    EXPECT_EQ (chunkedPublished.gainChangeDb[2].load(), published.gainChangeDb[2].load());
    EXPECT_TRUE (longBlocks[0] == chunkBlocks[0]);
    EXPECT_TRUE (longBlocks[1] == chunkBlocks[1]);
    EXPECT_TRUE (longBlocks[0] == stretchBlocks[0]);
    EXPECT_TRUE (longBlocks[1] == stretchBlocks[1]);
    EXPECT_EQ (stretchedPublished.gainChangeDb[2].load(), published.gainChangeDb[2].load());
    EXPECT_NE (longBlocks[0], input[0]);
}

TEST_F (DynEqTest, StaticBandsAtZeroGainOrZeroRangeAreLeftOut)
{
    struct Case { const char* what; float gain, range; bool dynamic, processed; };
    const Case cases[] = {
        { "bell at 0 dB", 0.0f, -6.0f, false, false },
        { "bell at 0.1 dB", 0.1f, -6.0f, false, true },
        { "bell at -0.1 dB", -0.1f, -6.0f, false, true },
        { "dynamic bell with no range at 0 dB", 0.0f, 0.0f, true, false },
        { "dynamic bell with no range at 3 dB", 3.0f, 0.0f, true, true },
    };

    for (const auto& c : cases)
    {
        eq.prepare (fs);
        set (0, field::on, 1.0f);
        set (0, field::frequency, 3000.0f);
        set (0, field::gain, c.gain);
        set (0, field::range, c.range);
        set (0, field::dynamic, c.dynamic ? 1.0f : 0.0f);
        set (0, field::autoThreshold, 0.0f);
        set (0, field::threshold, -70.0f);

        const auto input = levelSine (-6.0f, 48000);
        std::vector<float> x[2] = { input, input };
        run (x);
        EXPECT_EQ (x[0] != input, c.processed) << c.what;
        EXPECT_NEAR (bandGainDb (3000.0), c.gain, 0.005) << c.what;
        // Never dynamic, so the band's level is never published.
        EXPECT_EQ (published.levelDb[0].load(), -100.0f) << c.what;
        EXPECT_EQ (published.gainChangeDb[0].load(), 0.0f) << c.what;
    }
}

TEST_F (DynEqTest, ManualThresholdMovesTheAmountTenDecibelsAboveIt)
{
    struct Case { float levelDb, amount; };
    for (const Case c : { Case { -10.0f, 1.0f }, Case { -20.0f, 1.0f }, Case { -25.0f, 0.5f }, Case { -30.0f, 0.0f },
                          Case { -45.0f, 0.0f } })
    {
        eq.prepare (fs);
        dynamicBell (0, -30.0f);
        std::vector<float> x[2] = { levelSine (c.levelDb, 48000), levelSine (c.levelDb, 48000) };
        run (x);

        const float range = -6.0f; // the default
        EXPECT_NEAR (published.levelDb[0].load(), c.levelDb, 0.05) << c.levelDb;
        EXPECT_EQ (published.thresholdDb[0].load(), -30.0f) << c.levelDb;
        EXPECT_NEAR (published.gainChangeDb[0].load(), c.amount * range, 0.03) << c.levelDb;

        // The band's gain follows: the output sine is that much quieter than the input.
        const std::vector<float> tail (x[0].end() - 4800, x[0].end());
        const auto reference = levelSine (c.levelDb, 4800);
        EXPECT_NEAR (rmsDb (tail, 0) - rmsDb (reference, 0), c.amount * range, 0.05) << c.levelDb;
    }
}

TEST_F (DynEqTest, AttackAndReleaseFollowTheirTimeConstants)
{
    struct Case { float attackMs, releaseMs; };
    for (const Case c : { Case { 10.0f, 100.0f }, Case { 50.0f, 400.0f } })
    {
        eq.prepare (fs);
        dynamicBell (0, -40.0f);
        set (0, field::autoAttack, 0.0f);
        set (0, field::autoRelease, 0.0f);
        set (0, field::attack, c.attackMs);
        set (0, field::release, c.releaseMs);

        // 20 dB above the threshold: the target amount is 1 from the first settled chunk.
        // Blocks of 480 samples publish the amount after 30 chunks each.
        const int blocks = (int) std::lround (c.attackMs * 48.0 / 480.0);
        std::vector<float> x[2] = { levelSine (-20.0f, blocks * 480 + 480), levelSine (-20.0f, blocks * 480 + 480) };
        run (x, 480);
        const double attackT = (blocks * 30 + 1) * 16.0 / 48.0;
        EXPECT_NEAR (published.gainChangeDb[0].load() / -6.0, 1.0 - std::exp (-attackT / c.attackMs), 0.03) << c.attackMs;

        std::vector<float> settle[2] = { levelSine (-20.0f, 96000), levelSine (-20.0f, 96000) };
        run (settle, 480);
        ASSERT_NEAR (published.gainChangeDb[0].load(), -6.0f, 0.01);

        // Measured two time constants after the sound stops; the envelope takes a few chunks to
        // fall below the threshold, which the tolerance covers.
        const int releaseBlocks = (int) std::lround (2.0 * c.releaseMs * 48.0 / 480.0);
        std::vector<float> quiet[2] = { std::vector<float> ((size_t) releaseBlocks * 480 + 480),
                                        std::vector<float> ((size_t) releaseBlocks * 480 + 480) };
        run (quiet, 480);
        const double releaseT = (releaseBlocks * 30 + 1) * 16.0 / 48.0;
        EXPECT_NEAR (published.gainChangeDb[0].load() / -6.0, std::exp (-releaseT / c.releaseMs), 0.02) << c.releaseMs;
    }
}

TEST_F (DynEqTest, AutomaticThresholdSitsThreeDecibelsAboveTheGatedMeanLevel)
{
    dynamicBell (0, -30.0f);
    set (0, field::autoThreshold, 1.0f);

    std::vector<float> silence[2] = { std::vector<float> (4800), std::vector<float> (4800) };
    run (silence);
    EXPECT_EQ (published.thresholdDb[0].load(), 0.0f);
    EXPECT_EQ (published.levelDb[0].load(), -120.0f);

    std::vector<float> x[2] = { levelSine (-20.0f, 48000), levelSine (-20.0f, 48000) };
    run (x);
    EXPECT_NEAR (published.thresholdDb[0].load(), -17.0f, 0.05);
    EXPECT_NEAR (published.gainChangeDb[0].load(), 0.0f, 0.01); // 3 dB below the threshold

    // Material below -70 dB does not count (only the envelope's fall through the gate does).
    std::vector<float> faint[2] = { levelSine (-80.0f, 96000), levelSine (-80.0f, 96000) };
    run (faint);
    EXPECT_NEAR (published.levelDb[0].load(), -80.0f, 0.1);
    EXPECT_GT (published.thresholdDb[0].load(), -17.5f);
    EXPECT_LT (published.thresholdDb[0].load(), -16.9f);
}

TEST_F (DynEqTest, PassBandsStayStaticWithDynamicOn)
{
    for (const int type : { (int) fe::highPass, (int) fe::lowPass })
    {
        eq.prepare (fs);
        set (0, field::on, 1.0f);
        set (0, field::type, (float) type);
        set (0, field::frequency, 1000.0f);
        set (0, field::dynamic, 1.0f);
        set (0, field::autoThreshold, 0.0f);
        set (0, field::threshold, -70.0f);

        EXPECT_NEAR (bandGainDb (1000.0), -3.01, 0.02) << type;
        EXPECT_EQ (published.gainChangeDb[0].load(), 0.0f) << type;
        EXPECT_EQ (published.levelDb[0].load(), -100.0f) << type;
        EXPECT_EQ (published.thresholdDb[0].load(), -30.0f) << type;
    }
}

TEST_F (DynEqTest, SectionsBroughtBackIntoUseStartFromSilence)
{
    // A loud high pass leaves state in its sections; a change takes a section out of use, silence
    // lets the rest die away, and bringing the section back must not replay its old state.
    struct Case { const char* what; const char* name; float away, back; };
    const Case cases[] = {
        { "slope 24 -> 12 -> 24 dB/oct", field::q, 1.0f, 2.0f },
        { "band off and on again", field::on, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        eq.prepare (fs);
        set (0, field::on, 1.0f);
        set (0, field::type, (float) fe::highPass);
        set (0, field::frequency, 1000.0f);
        set (0, field::q, 2.0f);

        std::vector<float> loud[2] = { sine (2000.0, fs, 0.9f, 24000), sine (2500.0, fs, 0.9f, 24000) };
        run (loud);

        const juce::ScopedNoDenormals noDenormals;
        set (0, c.name, c.away);
        std::vector<float> quiet[2] = { std::vector<float> (48000), std::vector<float> (48000) };
        run (quiet);

        set (0, c.name, c.back);
        std::vector<float> after[2] = { std::vector<float> (4800), std::vector<float> (4800) };
        run (after);
        EXPECT_LT (peakOf (after[0]), 1.0e-6) << c.what;
        EXPECT_LT (peakOf (after[1]), 1.0e-6) << c.what;
    }
}

TEST_F (DynEqTest, PrepareResetsThePublishedValues)
{
    for (int b = 0; b < qm::DynEq::numBands; ++b)
    {
        EXPECT_EQ (published.gainChangeDb[b].load(), 0.0f);
        EXPECT_EQ (published.levelDb[b].load(), -100.0f);
        EXPECT_EQ (published.thresholdDb[b].load(), -30.0f);
    }

    for (int b = 0; b < qm::DynEq::numBands; ++b)
        dynamicBell (b, -60.0f);
    std::vector<float> x[2] = { levelSine (-10.0f, 24000), levelSine (-10.0f, 24000) };
    run (x);
    ASSERT_LT (published.gainChangeDb[7].load(), -1.0f);

    eq.prepare (44100.0);
    for (int b = 0; b < qm::DynEq::numBands; ++b)
    {
        EXPECT_EQ (published.gainChangeDb[b].load(), 0.0f) << b;
        EXPECT_EQ (published.levelDb[b].load(), -100.0f) << b;
        EXPECT_EQ (published.thresholdDb[b].load(), -30.0f) << b;
    }
}

// An editor may open before the host prepares the processor: the published values read as at rest.
TEST (DynEqPublished, ReadAsAtRestFromConstruction)
{
    qm::DynEqMeters published;
    const qm::DynEq eq { published };
    for (int b = 0; b < qm::DynEq::numBands; ++b)
    {
        EXPECT_EQ (published.gainChangeDb[b].load(), 0.0f);
        EXPECT_EQ (published.levelDb[b].load(), -100.0f);
        EXPECT_EQ (published.thresholdDb[b].load(), -30.0f);
    }
    EXPECT_EQ (BassProcessor().auditionedBand().load(), -1);
}
