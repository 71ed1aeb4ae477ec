#include "../CaseNames.h"
#include "../EqTestHelpers.h"
#include "GraphFixture.h"
#include "eqgraph/DynPanel.h"

using namespace graphtest;
using qm::FreeEq::BandType;

namespace
{
const double probeHz[] = { 25.0, 40.0, 63.0, 100.0, 160.0, 250.0, 630.0, 1000.0, 2500.0, 6300.0, 12000.0, 19000.0 };

class Curve : public GraphFixture
{
};
} // namespace

TEST_F (Curve, BandsOffOrBypassedGiveZeroEverywhere)
{
    addBand (0, BandType::bell, 200.0f, 9.0f);
    set (0, field::on, 0.0f);
    addBand (1, BandType::highPass, 300.0f, 0.0f, 4.0f);
    set (1, field::bypass, 1.0f);
    for (const double hz : probeHz)
    {
        EXPECT_EQ (graph.curveDb (hz, false), 0.0) << hz;
        EXPECT_EQ (graph.curveDb (hz, true), 0.0) << hz;
    }
}

// The audio thread skips a static band within 0.02 dB of 0 dB, so the curve must too. Gains step
// by 0.1 dB, so the live dynamic change brings the band's total near zero.
TEST_F (Curve, ABandWithinTwoHundredthsOfADecibelContributesNothing)
{
    addBand (0, BandType::bell, 1000.0f, 0.1f, 0.3f);
    set (0, field::dynamic, 1.0f);
    test::published (processor).eq.gainChangeDb[0] = -0.09f; // 0.01 dB in total
    EXPECT_EQ (graph.curveDb (1000.0, false), 0.0);
    test::published (processor).eq.gainChangeDb[0] = -0.07f; // 0.03 dB in total
    EXPECT_NEAR (graph.curveDb (1000.0, false), 0.03, 1e-3);
}

TEST_F (Curve, PassBandsContributeAtAnyGain)
{
    addBand (0, BandType::highPass, 100.0f, 0.0f, 1.0f);
    EXPECT_NEAR (graph.curveDb (100.0, false), -3.01, 0.05) << "a 12 dB/oct Butterworth corner";
    EXPECT_LT (graph.curveDb (25.0, false), -20.0);
}

TEST_F (Curve, DynamicBellFollowsItsLiveGainAndShowsItsRange)
{
    addBand (0, BandType::bell, 500.0f, 0.0f, 2.0f);
    set (0, field::dynamic, 1.0f);
    set (0, field::range, -6.0f);

    EXPECT_EQ (graph.curveDb (500.0, false), 0.0) << "no live change yet";
    EXPECT_NEAR (graph.curveDb (500.0, true), -6.0, 1e-3);

    test::published (processor).eq.gainChangeDb[0] = -2.5f;
    EXPECT_NEAR (graph.curveDb (500.0, false), -2.5, 1e-3);

    set (0, field::dynamic, 0.0f);
    EXPECT_EQ (graph.curveDb (500.0, false), 0.0) << "a static band ignores the published change";
    EXPECT_EQ (graph.curveDb (500.0, true), 0.0);
}

// What the graph draws is what the audio path does: sines through the dynamic equaliser on the
// same parameters, measured against the curve.
class CurveMatchesAudio : public Curve, public ::testing::WithParamInterface<double>
{
};

TEST_P (CurveMatchesAudio, AtEveryProbeFrequency)
{
    capture.sampleRate = GetParam();
    addBand (0, BandType::highPass, 35.0f, 0.0f, 2.0f);
    addBand (1, BandType::lowShelf, 90.0f, 4.0f);
    addBand (2, BandType::bell, 220.0f, -7.5f, 3.0f);
    addBand (3, BandType::bell, 1200.0f, 3.5f, 0.7f);
    addBand (4, BandType::highShelf, 4000.0f, -3.0f);
    addBand (5, BandType::air, 9000.0f, 5.0f);
    addBand (6, BandType::lowPass, 16000.0f, 0.0f, 1.0f);

    const EqParameters params { tree };
    qm::DynEqMeters published;
    qm::DynEq eq { published };
    eq.prepare (GetParam());
    const auto process = [&] (float* const* channels, int, int numSamples) { eqtest::processBlock (eq, params, channels, numSamples); };
    for (const double hz : probeHz)
        EXPECT_NEAR (eqtest::sineGainDb (process, GetParam(), hz), graph.curveDb (hz, false), 0.05) << hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P (Rates, CurveMatchesAudio, ::testing::Values (44100.0, 48000.0, 96000.0));

namespace
{
struct ActivityCase
{
    const char* name;
    int type;
    float gain;
    bool dyn;
    float range;
    bool processed; // by the equaliser, and so drawn by the curve
};

// One band at 1 kHz as the editor shows it, and what the equaliser does with it: a loud 1 kHz tone
// through the processor's own equaliser, with a manual threshold far below the tone, so that a
// dynamic band moves by its whole range and publishes it.
class BandActivity : public Curve, public ::testing::WithParamInterface<ActivityCase>
{
protected:
    static constexpr double hz = 1000.0;

    void SetUp() override
    {
        const auto& c = GetParam();
        addBand (0, c.type, (float) hz, c.gain);
        set (0, field::dynamic, c.dyn ? 1.0f : 0.0f);
        set (0, field::range, c.range);
        set (0, field::autoThreshold, 0.0f);
        set (0, field::threshold, -70.0f);
    }

    // Whether any sample of the tone came out changed.
    bool equaliserChangesTheTone()
    {
        const EqParameters params { tree };
        qm::DynEqMeters published;
        qm::DynEq eq { published };
        eq.prepare (eqtest::fs);
        std::vector<float> channels[2] = { eqtest::sine (hz, eqtest::fs, 0.5f, 24000), eqtest::sine (hz, eqtest::fs, 0.5f, 24000) };
        const auto dry = channels[0];
        eqtest::runBlocks ([&] (float* const* block, int, int n) { eqtest::processBlock (eq, params, block, n); }, channels, 2);
        return channels[0] != dry;
    }
};
} // namespace

TEST_P (BandActivity, TheCurveDrawsABandIffTheEqualiserProcessesIt)
{
    const bool processed = equaliserChangesTheTone();
    ASSERT_EQ (processed, GetParam().processed);
    const bool drawn = graph.curveDb (hz, false) != 0.0 || graph.curveDb (hz, true) != 0.0;
    EXPECT_EQ (drawn, processed);
}

TEST_P (BandActivity, TheBandPanelOffersDynamicControlsToAllButPassBands)
{
    qm::DynPanel panel { tree, processor.meters().eq };
    panel.bind (0);
    const bool pass = GetParam().type == BandType::highPass || GetParam().type == BandType::lowPass;
    EXPECT_EQ (panel.dynButton.isEnabled(), ! pass);
    EXPECT_EQ (panel.rangeBar.isVisible(), ! pass && GetParam().dyn) << "the dynamic controls show while DYN is on";
}

INSTANTIATE_TEST_SUITE_P (Bands, BandActivity, ::testing::Values (
    ActivityCase { "FlatStaticBell", BandType::bell, 0.0f, false, -6.0f, false },
    ActivityCase { "StaticBellATenthUp", BandType::bell, 0.1f, false, 0.0f, true },
    ActivityCase { "StaticLowShelfATenthDown", BandType::lowShelf, -0.1f, false, 0.0f, true },
    ActivityCase { "FlatDynamicBell", BandType::bell, 0.0f, true, -6.0f, true },
    ActivityCase { "FlatDynamicHighShelfThatCannotMove", BandType::highShelf, 0.0f, true, 0.0f, false },
    ActivityCase { "FlatDynamicAirUpwards", BandType::air, 0.0f, true, 6.0f, true },
    ActivityCase { "FlatHighPass", BandType::highPass, 0.0f, false, 0.0f, true },
    ActivityCase { "LowPassWithDyn", BandType::lowPass, 0.0f, true, -6.0f, true }), test::NameOfCase {});
