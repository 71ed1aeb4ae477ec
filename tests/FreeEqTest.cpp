/*
 * Checks the coefficients the free EQ designs for its band types. Most tests build a Design from
 * type, sample rate, frequency, q and gain, then read its section count, its coefficients or its
 * response in dB at chosen frequencies. Expected responses follow from filter theory, while the
 * tests of ignored or replaced inputs compare two designs bit for bit. One test goes through a
 * processor's parameter tree to see what a stored q turns into. The last two call fe::design and
 * fe::designBells on plain arrays, to see what they write and what they leave untouched.
 */
#include "EqTestHelpers.h"

#include <gtest/gtest.h>

using eqtest::Design;
using eqtest::fs;
namespace fe = qm::FreeEq;

namespace
{
// The comparison is exact and leaves out the states s1 and s2, so two sections in different
// running states still count as the same design.
bool sameCoefficients (const qm::Biquad& a, const qm::Biquad& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

// The counts are compared first, so the loop reads just the sections that both designs have
// filled; whatever lies past the count plays no part.
bool sameDesign (const Design& a, const Design& b)
{
    if (a.count != b.count)
        return false;
    for (int s = 0; s < a.count; ++s)
        if (! sameCoefficients (a.sections[s], b.sections[s]))
            return false;
    return true;
}
} // namespace

TEST (FreeEqDesign, BellReachesItsGainAtItsFrequencyAndLeavesTheEndsAlone)
{
    struct Case { double freq, q, gain; };
    // The cases run from wide (q 0.3) to narrow (q 4) and cover boost and cut. Each bell has to
    // come back to 0 dB at both 0 Hz and half the sample rate.
    for (const Case c : { Case { 1000.0, 1.0, 6.0 }, Case { 100.0, 4.0, -12.0 }, Case { 5000.0, 0.3, 18.0 } })
    {
        const Design bell (fe::bell, fs, c.freq, c.q, c.gain);
        ASSERT_EQ (bell.count, 1);
        EXPECT_NEAR (bell.responseDb (fs, c.freq), c.gain, 0.01) << c.freq;
        EXPECT_NEAR (bell.responseDb (fs, 0.0), 0.0, 0.01) << c.freq;
        EXPECT_NEAR (bell.responseDb (fs, fs / 2), 0.0, 0.01) << c.freq;
    }
}

TEST (FreeEqDesign, ShelvesReachHalfTheirGainAtTheCorner)
{
    // The last two fields are the levels expected at 0 Hz and at half the rate. A low shelf of 12
    // dB at 200 Hz reads 12 dB at the bottom, 6 dB at 200 Hz and 0 dB at the top.
    struct Case { int type; double freq, gain, lowEndDb, highEndDb; };
    for (const Case c : { Case { fe::lowShelf, 200.0, 12.0, 12.0, 0.0 }, Case { fe::lowShelf, 80.0, -6.0, -6.0, 0.0 },
                          Case { fe::highShelf, 4000.0, -9.0, 0.0, -9.0 }, Case { fe::highShelf, 1000.0, 15.0, 0.0, 15.0 } })
    {
        const Design shelf (c.type, fs, c.freq, 1.0, c.gain);
        ASSERT_EQ (shelf.count, 1);
        EXPECT_NEAR (shelf.responseDb (fs, c.freq), c.gain / 2.0, 0.01) << c.type << " " << c.freq;
        // Far from the corner the float coefficients nearly cancel, hence the wider tolerance.
        EXPECT_NEAR (shelf.responseDb (fs, 0.0), c.lowEndDb, 0.02) << c.type << " " << c.freq;
        EXPECT_NEAR (shelf.responseDb (fs, fs / 2), c.highEndDb, 0.02) << c.type << " " << c.freq;
    }
}

TEST (FreeEqDesign, PassBandsAreButterworthOfOrderTwiceTheSections)
{
    // For the pass types the q argument selects the number of sections, so n stands where a bell
    // takes its Q.
    for (int n = 1; n <= 4; ++n)
    {
        // The slope is measured an octave apart well inside the stop band, where a Butterworth
        // filter of order 2n falls by 6.02 dB per order and octave.
        const Design hp (fe::highPass, fs, 1000.0, n, 0.0);
        ASSERT_EQ (hp.count, n);
        // A Butterworth filter passes half the power at its corner whatever its order, and 10
        // log10 (1/2) is -3.01 dB, so the expected value does not depend on n.
        EXPECT_NEAR (hp.responseDb (fs, 1000.0), -3.01, 0.05) << n;
        EXPECT_NEAR (hp.responseDb (fs, 8000.0), 0.0, 0.05) << n;
        // 125 and 62.5 Hz lie three and four octaves below the corner. With n = 3 the order is 6,
        // so the difference is 6 * 6.02, about 36.1 dB.
        EXPECT_NEAR (hp.responseDb (fs, 125.0) - hp.responseDb (fs, 62.5), 12.04 * n, 0.2) << n;

        // The low-pass corner is put at 100 Hz so that 800 and 1600 Hz are three and four octaves
        // into the stop band and still far below half the rate.
        const Design lp (fe::lowPass, fs, 100.0, n, 0.0);
        ASSERT_EQ (lp.count, n);
        EXPECT_NEAR (lp.responseDb (fs, 100.0), -3.01, 0.05) << n;
        EXPECT_NEAR (lp.responseDb (fs, 12.5), 0.0, 0.05) << n;
        EXPECT_NEAR (lp.responseDb (fs, 800.0) - lp.responseDb (fs, 1600.0), 12.04 * n, 0.3) << n;
    }
}

TEST (FreeEqDesign, PassBandsIgnoreGain)
{
    EXPECT_TRUE (sameDesign (Design (fe::highPass, fs, 300.0, 2.0, 12.0), Design (fe::highPass, fs, 300.0, 2.0, 0.0)));
    EXPECT_TRUE (sameDesign (Design (fe::lowPass, fs, 300.0, 3.0, -12.0), Design (fe::lowPass, fs, 300.0, 3.0, 0.0)));
}

TEST (FreeEqDesign, SlopeSelectorRoundsHalfToEvenWithinOneToFourSections)
{
    struct Case { double q; int sections; };
    // Ties go to the even neighbour: 1.5 gives 2, 2.5 also gives 2, and 3.5 gives 4. The limits
    // apply as well: 0.3 and 0.5 would round to 0 but yield 1 section, and 30 yields 4.
    for (const Case c : { Case { 0.3, 1 }, Case { 0.5, 1 }, Case { 1.0, 1 }, Case { 1.5, 2 }, Case { 2.5, 2 },
                          Case { 2.51, 3 }, Case { 3.49, 3 }, Case { 3.5, 4 }, Case { 30.0, 4 } })
    {
        EXPECT_EQ (Design (fe::highPass, fs, 500.0, c.q, 0.0).count, c.sections) << c.q;
        EXPECT_EQ (Design (fe::lowPass, fs, 500.0, c.q, 0.0).count, c.sections) << c.q;
    }
}

// A host keeps the parameter as a float on its 0.01 grid; the slope must be the one the value set
// on the parameter stands for, whatever float it arrives as (3.5 comes back as 3.4999998).
TEST (FreeEqDesign, SlopeSetThroughTheParameterRoundsWhatWasSet)
{
    BassProcessor processor;
    auto& tree = processor.parameters();
    const auto id = fe::pid (2, ids::band::q, ids::eqPrefix);
    struct Case { float q; int sections; };
    for (const Case c : { Case { 0.5f, 1 }, Case { 1.5f, 2 }, Case { 2.5f, 2 }, Case { 3.5f, 4 } })
    {
        eqtest::setParam (tree, id, c.q);
        const double stored = tree.getRawParameterValue (id)->load();
        // Rounding the stored 3.4999998 as it stands would give 3 sections, where the 3.5 that was
        // set stands for 4.
        EXPECT_EQ (fe::slopeSections (stored), c.sections) << c.q;

        // The design gets the stored value, not c.q, so it has to reach the same section count as
        // slopeSections; for 3.5 that is a slope of 48.16 dB per octave.
        const Design hp (fe::highPass, fs, 1000.0, stored, 0.0);
        ASSERT_EQ (hp.count, c.sections) << c.q;
        EXPECT_NEAR (hp.responseDb (fs, 125.0) - hp.responseDb (fs, 62.5), 12.04 * c.sections, 0.2) << c.q;
    }
}

TEST (FreeEqDesign, FrequenciesAboveTheLimitAreDesignedAtPointFourFiveOfTheRate)
{
    constexpr double sampleRate = 44100.0;
    for (int type = 0; type < fe::numBandTypes; ++type)
    {
        const Design high (type, sampleRate, 20000.0, 2.0, 6.0);
        // 0.45 * 44100 is 19845, so a request for 20000 Hz has to come out as this design.
        const Design limit (type, sampleRate, 19845.0, 2.0, 6.0);
        const Design below (type, sampleRate, 19000.0, 2.0, 6.0);
        ASSERT_EQ (high.count, limit.count) << type;
        for (int s = 0; s < high.count; ++s)
        {
            // EXPECT_FLOAT_EQ tolerates a few units in the last place, since a limit computed from
            // the rate need not equal the literal 19845.0 to the last bit.
            EXPECT_FLOAT_EQ (high.sections[s].b0, limit.sections[s].b0) << type;
            EXPECT_FLOAT_EQ (high.sections[s].b1, limit.sections[s].b1) << type;
            EXPECT_FLOAT_EQ (high.sections[s].b2, limit.sections[s].b2) << type;
            EXPECT_FLOAT_EQ (high.sections[s].a1, limit.sections[s].a1) << type;
            EXPECT_FLOAT_EQ (high.sections[s].a2, limit.sections[s].a2) << type;
        }
        // 19000 Hz is under the limit and has to give another design; without this check, a design
        // that ignored the frequency would pass the comparison above.
        EXPECT_FALSE (sameDesign (high, below)) << type;
    }

    EXPECT_NEAR (Design (fe::bell, sampleRate, 20000.0, 2.0, 6.0).responseDb (sampleRate, 19845.0), 6.0, 0.01);
}

TEST (FreeEqDesign, ZeroGainBellShelvesAndAirPassTheSignalUnchanged)
{
    for (const int type : { (int) fe::bell, (int) fe::lowShelf, (int) fe::highShelf, (int) fe::air })
        for (const double freq : { 40.0, 1000.0, 15000.0 })
        {
            const Design flat (type, fs, freq, 0.7, 0.0);
            const qm::Biquad& s = flat.sections[0];
            // With b0 = 1, b1 = a1 and b2 = a2 the numerator equals the denominator, so the
            // transfer function is 1 at every frequency.
            EXPECT_FLOAT_EQ (s.b0, 1.0f) << type << " " << freq;
            EXPECT_FLOAT_EQ (s.b1, s.a1) << type << " " << freq;
            EXPECT_FLOAT_EQ (s.b2, s.a2) << type << " " << freq;
            for (const double probe : { 20.0, 500.0, 5000.0, 20000.0 })
                EXPECT_NEAR (flat.responseDb (fs, probe), 0.0, 1.0e-4) << type << " " << freq;
        }
}

TEST (FreeEqDesign, QChangesNeitherShelvesNorAir)
{
    for (const int type : { (int) fe::lowShelf, (int) fe::highShelf, (int) fe::air })
    {
        EXPECT_TRUE (sameDesign (Design (type, fs, 700.0, 0.3, 5.0), Design (type, fs, 700.0, 30.0, 5.0))) << type;
        EXPECT_TRUE (sameDesign (Design (type, fs, 700.0, 1.0, -5.0), Design (type, fs, 700.0, 12.0, -5.0))) << type;
    }
}

TEST (FreeEqDesign, UnknownTypesAreBells)
{
    const Design bell (fe::bell, fs, 900.0, 2.0, 4.0);
    // numBandTypes is the first value past the valid types and -1 the one just before them, so
    // both ends of the range are covered.
    EXPECT_TRUE (sameDesign (Design (fe::numBandTypes, fs, 900.0, 2.0, 4.0), bell));
    EXPECT_TRUE (sameDesign (Design (-1, fs, 900.0, 2.0, 4.0), bell));
}

TEST (FreeEqDesign, AirLiftsATenthAtTheBottomAndTheFullGainAtNyquist)
{
    const Design air (fe::air, fs, 10000.0, 1.0, 6.0);
    ASSERT_EQ (air.count, 1);
    // The tenth is of the linear lift, not of the decibels: 6 dB is a factor of 1.995, and 1 + 0.1
    // * 0.995 = 1.0995, which is 0.82 dB.
    EXPECT_NEAR (air.responseDb (fs, 0.0), 0.82, 0.01);
    EXPECT_NEAR (air.responseDb (fs, 20.0), 0.82, 0.01);
    EXPECT_NEAR (air.responseDb (fs, 10000.0), 4.14, 0.01);
    EXPECT_NEAR (air.responseDb (fs, 24000.0), 6.0, 0.01);
}

TEST (FreeEqDesign, AirCutIsTheExactInverseOfTheBoost)
{
    for (const double gain : { 0.5, 6.0, 18.0 })
        for (const double freq : { 2000.0, 10000.0, 30000.0 })
        {
            const Design boost (fe::air, fs, freq, 1.0, gain);
            const Design cut (fe::air, fs, freq, 1.0, -gain);
            // The loop below stops short of half the rate, so that end is checked on its own.
            EXPECT_NEAR (cut.responseDb (fs, fs / 2), -gain, 0.01) << gain << " " << freq;
            for (double probe = 10.0; probe < fs / 2; probe *= 1.5)
                EXPECT_NEAR (boost.responseDb (fs, probe) + cut.responseDb (fs, probe), 0.0, 1.0e-4)
                    << gain << " " << freq << " " << probe;
        }
}

TEST (FreeEqDesign, LeavesStatesAndUnusedSectionsAlone)
{
    for (int type = 0; type < fe::numBandTypes; ++type)
        for (const double q : { 1.0, 2.0, 4.0 })
        {
            qm::Biquad sections[fe::maxSections];
            // The states differ from section to section, so a state that was cleared or copied
            // from a neighbour would show.
            for (int s = 0; s < fe::maxSections; ++s)
                sections[s] = { 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.75f + (float) s, -0.5f - (float) s };
            // The list names four sections. If maxSections grew, the further entries would be
            // filled with defaults and the state checks below would fail, so the list has to grow
            // with it.
            const qm::Biquad before[fe::maxSections] = { sections[0], sections[1], sections[2], sections[3] };

            const int count = fe::design (sections, type, fs, 300.0, q, 3.0);
            for (int s = 0; s < fe::maxSections; ++s)
            {
                EXPECT_EQ (sections[s].s1, before[s].s1) << type << " " << s;
                EXPECT_EQ (sections[s].s2, before[s].s2) << type << " " << s;
                // This works both ways: sections below the count must have changed and the others
                // must not. A high-pass with q 2 rewrites sections 0 and 1 and leaves 2 and 3.
                EXPECT_EQ (s < count, ! sameCoefficients (sections[s], before[s])) << type << " " << s;
            }
        }
}

// A dynamic band designs a stretch of chunks in one go; each chunk must get the bell designBell
// gives at its gain, whatever the count (whole groups of vectors, a part of one, a single gain),
// and nothing past the count is written.
TEST (FreeEqDesign, BellsDesignedTogetherAreTheBellsDesignedOneByOne)
{
    // One more than the largest count, so that the marker at together[count] still fits in the
    // array.
    constexpr int most = 33;
    const fe::BellShape shape = fe::bellShape (fs, 180.0, 2.5);
    for (const int count : { 1, 3, 4, 15, 16, 17, 32 })
    {
        double gainsDb[most];
        // The quadratic term spaces the gains unevenly, so neighbouring bells differ by varying
        // amounts. For a count of 32 they run from -18 dB to about 29.4 dB.
        for (int k = 0; k < count; ++k)
            gainsDb[k] = -18.0 + 36.0 * k / count + 0.013 * k * k;
        qm::Biquad together[most];
        // This marker sits just past the bells asked for; its b0 is read back at the end to show
        // that the call stopped at the count.
        together[count] = { 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.0f, 0.0f };
        fe::designBells (together, shape, gainsDb, count);

        for (int k = 0; k < count; ++k)
        {
            qm::Biquad alone;
            fe::designBell (alone, shape, gainsDb[k]);
            const float got[] { together[k].b0, together[k].b1, together[k].b2, together[k].a1, together[k].a2 };
            const float want[] { alone.b0, alone.b1, alone.b2, alone.a1, alone.a2 };
            // The tolerance scales with the coefficient and is about the spacing of floats, so the
            // two ways may differ by rounding in the last place but not by more.
            for (int c = 0; c < 5; ++c)
                EXPECT_NEAR (got[c], want[c], 2.0e-7f * std::abs (want[c])) << count << " " << k << " " << c;
        }
        EXPECT_EQ (together[count].b0, 0.5f) << count;
    }
}
