#include "processor/BassProcessor.h"
#include "stages/Compressor.h"
#include "TestHelpers.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace
{
using test::pi;
using test::rate;

double amplitudeDb (double x) { return 20.0 * std::log10 (x); }
using test::dbToAmplitude;

Compressor::Controls controlsFor (int style, float thresholdDb, float ratio, float attackMs = 25.0f, bool externalKey = false)
{
    Compressor::Controls c;
    c.style = (Compressor::Style) style;
    c.thresholdDb = thresholdDb;
    c.ratio = ratio;
    c.attackMs = attackMs;
    c.externalKey = externalKey;
    return c;
}

// The detector signal of one stereo frame.
float detectorOf (Compressor& compressor, const float* frame)
{
    float det = 0.0f;
    compressor.sideChain (frame, frame + 1, 1, &det);
    return det;
}

// The factor of one sample for a detector signal.
float gainFor (Compressor& compressor, float det)
{
    // The factor holds everything applied to the sample: reduction, make-up gain and mix.
    float factor = 0.0f;
    compressor.gains (&det, &factor, 1);
    return factor;
}

// Gain reduction of every sample for a steady detector input.
std::vector<float> reductionTrace (const Compressor::Controls& controls, float det, double seconds)
{
    Compressor compressor;
    compressor.prepare (rate);
    std::vector<float> trace;
    for (int i = 0; i < (int) (seconds * rate); ++i)
    {
        compressor.begin (controls);
        gainFor (compressor, det);
        trace.push_back (compressor.grMaxDb());
    }
    return trace;
}

// Soft-knee static curve: reduction for a level `over` dB above the threshold.
double kneeCurve (double over, double slope, double width)
{
    // The two branches meet at the knee's upper edge, where both give slope x width / 2. Two dB
    // over with slope 0.75 and width 8 gives 0.75 x 6^2 / 16 = 1.69 dB; reduction already starts
    // width / 2 below the threshold.
    if (over > width / 2.0)
        return over * slope;
    if (over > -width / 2.0)
        return slope * (over + width / 2.0) * (over + width / 2.0) / (2.0 * width);
    return 0.0;
}

struct StyleShape
{
    double kneeWidth;
    double detectorOffsetDb; // the RMS detectors read a sine's peak level
    bool feedback;
};

StyleShape shapeOf (int style)
{
    // Indexed by style, so the rows must keep the order clean, vox, opto, fet.
    const StyleShape shapes[] = { { 6.0, 3.0, false }, { 8.0, 0.0, false }, { 10.0, 3.0, true }, { 2.0, 0.0, true } };
    return shapes[style];
}

// Steady reduction for a constant level. A feedback compressor keyed by its own signal hears its
// own output, so its reduction solves GR = curve (level - GR - threshold) with slope ratio - 1; a
// key from outside it hears as it is.
double staticReductionDb (int style, double thresholdDb, double ratio, double levelDb, bool externalKey = false)
{
    const auto shape = shapeOf (style);
    const double level = levelDb + shape.detectorOffsetDb - thresholdDb;
    if (! shape.feedback || externalKey)
        return kneeCurve (level, 1.0 - 1.0 / ratio, shape.kneeWidth);

    double low = 0.0, high = 40.0;
    for (int i = 0; i < 60; ++i)
    {
        const double mid = 0.5 * (low + high);
        (std::min (kneeCurve (level - mid, ratio - 1.0, shape.kneeWidth), 40.0) > mid ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

struct StaticCase
{
    int style;
    float thresholdDb;
    float ratio;
    float levelDb;
    bool externalKey = false;
};
} // namespace

TEST (Compressor, SteadyReductionFollowsEachStylesCurve)
{
    const StaticCase cases[] = {
        { Compressor::clean, -20.0f, 4.0f, -10.0f }, { Compressor::clean, -20.0f, 4.0f, -24.0f },
        { Compressor::vox, -30.0f, 8.0f, -20.0f },   { Compressor::vox, -20.0f, 4.0f, -18.0f },
        { Compressor::opto, -30.0f, 4.0f, -10.0f },  { Compressor::opto, -20.0f, 2.0f, -25.0f },
        { Compressor::fet, -30.0f, 20.0f, -10.0f },  { Compressor::fet, -20.0f, 20.0f, -18.0f },
        { Compressor::fet, -20.0f, 3.0f, -40.0f },
        // Keyed from outside, in the knees, where the loop's curve and the feed-forward one part.
        { Compressor::opto, -20.0f, 2.0f, -25.0f, true }, { Compressor::fet, -20.0f, 4.0f, -19.5f, true },
        { Compressor::fet, -30.0f, 20.0f, -10.0f, true }, { Compressor::vox, -20.0f, 4.0f, -18.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "style " << c.style << ", thr " << c.thresholdDb << ", ratio "
                                         << c.ratio << ", level " << c.levelDb << (c.externalKey ? ", external key" : ""));
        const auto controls = controlsFor (c.style, c.thresholdDb, c.ratio, 25.0f, c.externalKey);
        const auto trace = reductionTrace (controls, dbToAmplitude (c.levelDb), 4.0);
        EXPECT_NEAR (trace.back(), staticReductionDb (c.style, c.thresholdDb, c.ratio, c.levelDb, c.externalKey), 0.02);
    }
}

TEST (Compressor, CleanOnAFullScaleSineAtZeroThreshold)
{
    Compressor compressor;
    compressor.prepare (rate);
    auto controls = controlsFor (Compressor::clean, 0.0f, 4.0f);
    // A 20 Hz corner takes less than 0.01 dB from the 1 kHz sine, so the filter does not shift the
    // expected reduction.
    controls.sideChainHz = 20.0f;

    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < (int) rate; ++i)
    {
        const float x = (float) std::sin (2.0 * pi * 1000.0 * i / rate);
        const float frame[2] { x, x };
        compressor.begin (controls);
        gainFor (compressor, detectorOf (compressor, frame));
        // The first half second is left for settling; averaging the rest evens out the ripple of
        // the sine.
        if (i >= (int) rate / 2)
        {
            sum += compressor.grMaxDb();
            ++count;
        }
    }
    // RMS + 3 dB reads 0 dB, in the middle of the 6 dB knee: 0.75 x 3^2 / 12.
    EXPECT_NEAR (sum / count, 0.5625, 0.02);
}

TEST (Compressor, SideChainHighPassesTheDetector)
{
    struct Case { float sideChainHz; double signalHz; };
    for (const auto& c : { Case { 100.0f, 100.0 }, Case { 400.0f, 40.0 }, Case { 20.0f, 1000.0 } })
    {
        SCOPED_TRACE (testing::Message() << "sc " << c.sideChainHz << " Hz, sine " << c.signalHz << " Hz");
        Compressor compressor;
        compressor.prepare (rate);
        auto controls = controlsFor (Compressor::vox, -18.0f, 4.0f);
        controls.sideChainHz = c.sideChainHz;
        compressor.begin (controls);

        float peak = 0.0f;
        for (int i = 0; i < (int) rate; ++i)
        {
            // The right channel is silent: a detector that averaged the channels would read 6 dB
            // low and fail.
            const float frame[2] { 0.5f * (float) std::sin (2.0 * pi * c.signalHz * i / rate), 0.0f };
            const float det = detectorOf (compressor, frame);
            if (i >= (int) rate / 2)
                peak = std::max (peak, det);
        }
        const double ratio = c.signalHz / c.sideChainHz;
        // The response of a first-order high-pass: 3.01 dB down at its corner, about 20 dB down
        // for 40 Hz against a 400 Hz corner, and practically nothing for 1 kHz against 20 Hz.
        EXPECT_NEAR (amplitudeDb (peak / 0.5), amplitudeDb (ratio / std::sqrt (1.0 + ratio * ratio)), 0.3);
    }
}

struct AttackCase
{
    int style;
    float attackMs;
    float ratio;
    double expectedSeconds;
    bool externalKey = false;
};

// A level far above a low threshold asks for the 40 dB limit (or, for Vox, a fixed 60 dB), so
// the approach follows the attack time constant alone. A key from outside opens the feedback
// styles' loop, and with it goes the stretch by the ratio.
TEST (Compressor, AttackTimeConstantsPerStyle)
{
    const AttackCase cases[] = {
        { Compressor::clean, 25.0f, 4.0f, 0.025 }, { Compressor::vox, 25.0f, 4.0f, 0.025 },
        { Compressor::opto, 25.0f, 4.0f, 0.100 },  { Compressor::opto, 2.0f, 4.0f, 0.040 },
        { Compressor::fet, 1.0f, 4.0f, 0.004 },    { Compressor::fet, 1.0f, 20.0f, 0.020 },
        { Compressor::opto, 25.0f, 4.0f, 0.025, true }, { Compressor::opto, 2.0f, 4.0f, 0.010, true },
        { Compressor::fet, 5.0f, 20.0f, 0.005, true },  { Compressor::vox, 25.0f, 4.0f, 0.025, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "style " << c.style << ", attack " << c.attackMs << " ms, ratio " << c.ratio
                                         << (c.externalKey ? ", external key" : ""));
        const auto controls = controlsFor (c.style, -60.0f, c.ratio, c.attackMs, c.externalKey);
        const auto trace = reductionTrace (controls, 10.0f, 6.0 * c.expectedSeconds);
        const double target = c.style == Compressor::vox ? (1.0 - 1.0 / c.ratio) * 80.0 : 40.0;

        const auto firstWithin = [&] (double distance)
        {
            for (size_t i = 0; i < trace.size(); ++i)
                if (target - trace[i] <= distance)
                    return (double) i;
            return -1.0;
        };
        const double start = firstWithin (30.0);
        const double end = firstWithin (30.0 / std::exp (1.0));
        ASSERT_GE (start, 0.0);
        ASSERT_GE (end, 0.0);
        EXPECT_NEAR ((end - start) / rate, c.expectedSeconds, 0.02 * c.expectedSeconds);
    }
}

TEST (Compressor, OptoReleasesFastThenSlowly)
{
    Compressor compressor;
    compressor.prepare (rate);
    auto controls = controlsFor (Compressor::opto, -40.0f, 4.0f);
    controls.releaseMs = 100.0f; // fast stage 40 ms, slow stage 0.8 s
    const auto run = [&] (float det, double seconds)
    {
        for (int i = 0; i < (int) (seconds * rate); ++i)
        {
            compressor.begin (controls);
            gainFor (compressor, det);
        }
        return compressor.grMaxDb();
    };

    const float held = run (1.0f, 3.0);
    // The hold settles where GR = 3 x (43 - GR), at 32.25 dB, well clear of this bound.
    ASSERT_GT (held, 20.0f);
    // Within 0.25 s of silence the fast stage has fallen to about 60 % of the slow state, where a
    // single 40 ms release would be near zero. From then on it rides at 60 % of the slow state,
    // which falls by 40 % of its distance per 0.8 s: a 2 s time constant.
    const float released = run (0.0f, 0.25);
    // The slow state falls to roughly exp (-0.25 / 2) = 0.88 of its value, and 60 % of that is
    // 0.53, between the two bounds.
    EXPECT_GT (released, 0.45f * held);
    EXPECT_LT (released, 0.6f * held);
    EXPECT_NEAR (run (0.0f, 2.0) / released, std::exp (-1.0f), 0.03f);
}

// Keyed from outside, Vox's envelope waits at the knee's lower edge while the key is silent, so a
// hit after a long silence is reduced from its start, as by an envelope that rises from that edge;
// keyed by the signal itself, it sinks to silence and the same hit waits until it has climbed back.
// Once the hit is over, both release alike down to the edge.
TEST (Compressor, VoxKeyedFromOutsideWaitsAtTheKneeWhileTheKeyIsSilent)
{
    constexpr double thresholdDb = -40.0, ratio = 10.0, kneeWidth = 8.0, hitDb = -10.0;
    const int hitLength = (int) (0.5 * rate);
    const double attack = std::exp (-1.0 / (0.025 * rate));
    const auto reductions = [&] (bool externalKey)
    {
        Compressor compressor;
        compressor.prepare (rate);
        const auto controls = controlsFor (Compressor::vox, (float) thresholdDb, (float) ratio, 25.0f, externalKey);
        const auto reductionFor = [&] (float det)
        {
            compressor.begin (controls);
            gainFor (compressor, det);
            return compressor.grMaxDb();
        };
        for (int i = 0; i < (int) rate; ++i)
            reductionFor (0.0f);
        std::vector<float> trace;
        for (int i = 0; i < (int) rate; ++i)
            trace.push_back (reductionFor (i < hitLength ? (float) dbToAmplitude (hitDb) : 0.0f));
        return trace;
    };

    const auto keyed = reductions (true), selfKeyed = reductions (false);
    for (int i = 0; i < (int) (0.1 * rate); ++i)
    {
        const auto envelopeFrom = [&] (double startDb) { return hitDb + (startDb - hitDb) * std::pow (attack, i + 1); };
        ASSERT_NEAR (keyed[(size_t) i], kneeCurve (envelopeFrom (thresholdDb - kneeWidth / 2.0) - thresholdDb, 1.0 - 1.0 / ratio, kneeWidth), 0.01)
            << "sample " << i;
        ASSERT_NEAR (selfKeyed[(size_t) i], kneeCurve (envelopeFrom (-120.0) - thresholdDb, 1.0 - 1.0 / ratio, kneeWidth), 0.01)
            << "sample " << i;
    }
    ASSERT_GT (keyed[(size_t) (0.01 * rate)], 6.0f) << "10 ms into the hit";
    for (size_t i = (size_t) hitLength; i < keyed.size(); ++i)
        ASSERT_NEAR (keyed[i], selfKeyed[i], 0.01f) << "sample " << i;
}

TEST (Compressor, RatioOneNeitherReducesNorMakesUp)
{
    for (int style = 0; style < 4; ++style)
    {
        SCOPED_TRACE (testing::Message() << "style " << style);
        Compressor compressor;
        compressor.prepare (rate);
        // At ratio 1 both slopes, 1 - 1 / ratio and ratio - 1, are zero, so the reduction must be
        // exactly 0 even though a detector value of 2 lies 66 dB over the threshold.
        const auto controls = controlsFor (style, -60.0f, 1.0f);
        float factor = 0.0f;
        for (int i = 0; i < 4800; ++i)
        {
            compressor.begin (controls);
            factor = gainFor (compressor, 2.0f);
            ASSERT_EQ (compressor.grMaxDb(), 0.0f);
        }
        EXPECT_FLOAT_EQ (factor, 1.0f);
    }
}

TEST (Compressor, MakeUpGainFromThresholdAndRatio)
{
    struct Case { float thresholdDb; float ratio; double makeUpDb; };
    // Make-up is 0.35 x (1 - 1 / ratio) x -threshold: 0.35 x 0.75 x 18 = 4.725 and 0.35 x 0.5 x 60
    // = 10.5. At threshold 0 the ratio adds nothing.
    for (const auto& c : { Case { -18.0f, 4.0f, 4.725 }, Case { -60.0f, 2.0f, 10.5 }, Case { 0.0f, 10.0f, 0.0 } })
    {
        for (int style = 0; style < 4; ++style)
        {
            SCOPED_TRACE (testing::Message() << "thr " << c.thresholdDb << ", ratio " << c.ratio << ", style " << style);
            Compressor compressor;
            compressor.prepare (rate);
            compressor.begin (controlsFor (style, c.thresholdDb, c.ratio));
            // The detector value is -140 dB, below each threshold, so the factor is make-up alone,
            // and it must be there from the first sample.
            EXPECT_NEAR (amplitudeDb (gainFor (compressor, 1.0e-7f)), c.makeUpDb, 1.0e-4);
        }
    }
}

struct BypassCase
{
    const char* name;
    bool on;
    float mixPercent;
    // The meter is separate from the sound: at mix 0 the compressor still works out and reports
    // its reduction, though none is heard.
    bool reportsReduction;
};

TEST (Compressor, OffOrDryPassesAudioExactly)
{
    const BypassCase cases[] = { { "off", false, 100.0f, false }, { "off, mix 37 %", false, 37.0f, false },
                                 { "on, mix 0", true, 0.0f, true } };
    for (const auto& c : cases)
    {
        for (int style = 0; style < 4; ++style)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", style " << style);
            Compressor compressor;
            compressor.prepare (rate);
            auto controls = controlsFor (style, -40.0f, 8.0f);
            controls.on = c.on;
            controls.mixPercent = c.mixPercent;

            for (int i = 0; i < 9600; ++i)
            {
                const float x = 0.8f * (float) std::sin (2.0 * pi * 80.0 * i / rate);
                float frame[2] { x, -0.5f * x };
                compressor.begin (controls);
                compressor.process (&frame[0], &frame[1], 1);
                ASSERT_EQ (frame[0], x);
                ASSERT_EQ (frame[1], -0.5f * x);
            }
            if (c.reportsReduction)
                EXPECT_GT (compressor.grMaxDb(), 10.0f);
            else
                EXPECT_EQ (compressor.grMaxDb(), 0.0f);
        }
    }
}

TEST (Compressor, MixBlendsCompressedAndDry)
{
    Compressor compressor;
    compressor.prepare (rate);
    auto controls = controlsFor (Compressor::clean, -30.0f, 4.0f);
    controls.mixPercent = 50.0f;
    float factor = 0.0f;
    for (int i = 0; i < (int) rate; ++i)
    {
        compressor.begin (controls);
        factor = gainFor (compressor, dbToAmplitude (-10.0));
    }
    // Make-up of 7.875 dB less 17.25 dB of reduction gives a wet factor of 0.34; half of it plus
    // half dry makes 0.67.
    const double wet = std::pow (10.0, (0.35 * 0.75 * 30.0 - staticReductionDb (Compressor::clean, -30.0, 4.0, -10.0)) / 20.0);
    EXPECT_NEAR (factor, 0.5 * wet + 0.5, 1.0e-3);
}

TEST (LevelMath, DecibelConversionsMatchTheLibrary)
{
    for (double db = -125.0; db < 40.0; db += 0.0731)
    {
        const float power = (float) std::pow (10.0, db / 10.0);
        ASSERT_NEAR (levels::powerToDb (power), 10.0 * std::log10 ((double) power), 1.0e-4) << db << " dB";
        // Compared as a ratio, because the gain runs from about 5.6e-7 to 100 and an absolute
        // tolerance would hide errors in the small ones.
        ASSERT_NEAR (levels::dbToGain ((float) db) / std::pow (10.0, db / 20.0), 1.0, 1.0e-5) << db << " dB";
    }
}

TEST (LevelMath, FourLanesGiveTheSingleValueResults)
{
    std::vector<float> powers, gainsDb;
    for (double db = -125.0; db < 40.0; db += 0.0731)
    {
        powers.push_back ((float) std::pow (10.0, db / 10.0));
        gainsDb.push_back ((float) db);
    }
    // An odd count, so the last values take the single-value path.
    std::vector<float> converted (powers.size());
    // The generic lambda serves both paths of convert, four lanes and single values. They must
    // agree to the last bit, or a sample's place in a stretch would change its result.
    levels::convert (powers.data(), converted.data(), (int) powers.size(), [] (auto p) { return levels::powerToDb (p); });
    for (size_t i = 0; i < powers.size(); ++i)
        ASSERT_EQ (converted[i], levels::powerToDb (powers[i])) << "power " << powers[i];
    levels::convert (gainsDb.data(), converted.data(), (int) gainsDb.size(), [] (auto db) { return levels::dbToGain (db); });
    for (size_t i = 0; i < gainsDb.size(); ++i)
        ASSERT_EQ (converted[i], levels::dbToGain (gainsDb[i])) << gainsDb[i] << " dB";
}

// A stretch goes through side chain, levels, ballistics and factors in passes, Vox with its side
// chain and envelope in one loop; it must give exactly the samples of the side chain and the gains
// taken one sample at a time, for every style, on and off.
TEST (Compressor, StretchesGiveTheSamplesOfSingleSteps)
{
    std::vector<float> input[2];
    for (int i = 0; i < 4000; ++i)
    {
        const double level = (i / 700) % 2 == 0 ? 0.6 : 0.05;
        const double low = level * std::sin (2.0 * pi * 55.0 * i / rate);
        input[0].push_back (i % 1000 == 999 ? 0.0f : (float) low);
        input[1].push_back ((float) (-0.7 * low + 0.2 * level * std::sin (2.0 * pi * 2500.0 * i / rate)));
    }

    for (int style = Compressor::clean; style <= Compressor::fet; ++style)
    {
        for (const bool on : { true, false })
        {
            {
                SCOPED_TRACE (testing::Message() << "style " << style << (on ? " on" : " off"));
                auto controls = controlsFor (style, -24.0f, 6.0f, 2.0f);
                controls.on = on;
                controls.mixPercent = 70.0f;
                Compressor single, stretched;
                single.prepare (rate);
                stretched.prepare (rate);
                std::vector<float> expected[2] { input[0], input[1] };
                std::vector<float> actual[2] { input[0], input[1] };

                // 37 is four groups of eight and five over, and 4000 samples end in a stretch of
                // 4, so full groups, remainders and a stretch shorter than a group all occur.
                for (size_t from = 0; from < input[0].size(); from += 37) // stretches not a multiple of eight
                {
                    const int length = (int) std::min<size_t> (37, input[0].size() - from);
                    single.begin (controls);
                    stretched.begin (controls);
                    stretched.process (actual[0].data() + from, actual[1].data() + from, length);

                    for (size_t i = from; i < from + (size_t) length; ++i)
                    {
                        const float frame[2] { expected[0][i], expected[1][i] };
                        const float gain = gainFor (single, detectorOf (single, frame));
                        for (int c = 0; c < 2; ++c)
                            expected[c][i] *= gain;
                    }
                    ASSERT_EQ (stretched.grMaxDb(), single.grMaxDb()) << "stretch from " << from;
                }
                EXPECT_EQ (actual[0], expected[0]);
                EXPECT_EQ (actual[1], expected[1]);
            }
        }
    }
}

// A key from elsewhere drives the gains, which fall on the signal: the samples are those of the
// key's side chain and gains taken one sample at a time, applied to the signal, for every style,
// whether the compressor is told that the key comes from outside or not.
TEST (Compressor, KeyedStretchesFollowTheKeyNotTheSignal)
{
    std::vector<float> signal[2], key[2];
    for (int i = 0; i < 4000; ++i)
    {
        const double bass = 0.3 * std::sin (2.0 * pi * 55.0 * i / rate);
        signal[0].push_back ((float) bass);
        signal[1].push_back ((float) (0.8 * bass));
        const double burst = (i / 500) % 2 == 0 ? 0.9 : 0.01;
        key[0].push_back ((float) (burst * std::sin (2.0 * pi * 180.0 * i / rate)));
        key[1].push_back ((float) (0.5 * burst * std::sin (2.0 * pi * 240.0 * i / rate)));
    }

    for (int style = Compressor::clean; style <= Compressor::fet; ++style)
    {
        for (const bool externalKey : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "style " << style << (externalKey ? ", external key" : ""));
            const auto controls = controlsFor (style, -30.0f, 8.0f, 2.0f, externalKey);
            Compressor single, keyed, selfKeyed;
            for (auto* c : { &single, &keyed, &selfKeyed })
                c->prepare (rate);
            std::vector<float> expected[2] { signal[0], signal[1] };
            std::vector<float> actual[2] { signal[0], signal[1] };
            std::vector<float> unkeyed[2] { signal[0], signal[1] };

            for (size_t from = 0; from < signal[0].size(); from += 37)
            {
                const int length = (int) std::min<size_t> (37, signal[0].size() - from);
                for (auto* c : { &single, &keyed, &selfKeyed })
                    c->begin (controls);
                keyed.process (actual[0].data() + from, actual[1].data() + from, key[0].data() + from, key[1].data() + from, length);
                selfKeyed.process (unkeyed[0].data() + from, unkeyed[1].data() + from, length);
                for (size_t i = from; i < from + (size_t) length; ++i)
                {
                    const float frame[2] { key[0][i], key[1][i] };
                    const float gain = gainFor (single, detectorOf (single, frame));
                    for (int c = 0; c < 2; ++c)
                        expected[c][i] *= gain;
                }
            }
            EXPECT_EQ (actual[0], expected[0]);
            EXPECT_EQ (actual[1], expected[1]);
            EXPECT_NE (actual[0], unkeyed[0]) << "the key, not the signal, sets the gains";
        }
    }
}

namespace
{

float publishedReduction (BassProcessor& processor, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    // n runs on across the blocks, so the sine has no jumps at their edges. The 48000 samples let
    // the reduction settle before the last block's value is read.
    int n = 0;
    for (int block = 0; block < 100; ++block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, amplitude * (float) std::sin (2.0 * pi * 1000.0 * n / rate));
        processor.processBlock (buffer, midi);
    }
    return processor.meters().compGrMax.load();
}
} // namespace

TEST (Compressor, ProcessorPublishesTheBlockReduction)
{
    BassProcessor processor;
    processor.prepareToPlay (rate, 480);
    test::setParam (processor, ids::lowLockBypass, 1.0f);
    test::setParam (processor, ids::style, (float) Compressor::clean);
    test::setParam (processor, ids::threshold, 0.0f);
    test::setParam (processor, ids::ratio, 4.0f);
    test::setParam (processor, ids::sideChainHpf, 20.0f);

    // The clean style's 0.5625 dB again, with a wider tolerance because this is a block's maximum,
    // ripple included, and not a mean.
    EXPECT_NEAR (publishedReduction (processor, 1.0f), 0.5625f, 0.05f);
    EXPECT_NEAR (processor.meters().compGrHold.load(), processor.meters().compGrMax.load(), 0.05f);

    // A value of 1 switches the compressor off here, and the same processor, which has just been
    // reducing, must then publish exactly 0.
    test::setParam (processor, ids::compressor, 1.0f);
    EXPECT_EQ (publishedReduction (processor, 1.0f), 0.0f);
}

// The processor tells the compressor where its key comes from. The same steady sine on the bass and
// on the sidechain, inside Opto's knee: keyed internally Opto hears its own output and settles on
// its loop's curve, keyed externally it hears the sine as it is and settles on the feed-forward
// curve, which lies lower there.
TEST (Compressor, ProcessorTellsTheCompressorWhereItsKeyComesFrom)
{
    constexpr float thresholdDb = -20.0f, ratio = 2.0f, amplitudeDbFs = -22.0f;
    for (const bool externalKey : { false, true })
    {
        SCOPED_TRACE (externalKey ? "external key" : "internal key");
        BassProcessor processor;
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (rate, 480);
        test::setParam (processor, ids::lowLockBypass, 1.0f);
        test::setParam (processor, ids::style, (float) Compressor::opto);
        test::setParam (processor, ids::threshold, thresholdDb);
        test::setParam (processor, ids::ratio, ratio);
        test::setParam (processor, ids::sideChainHpf, 20.0f);
        test::setParam (processor, ids::sideChainKey, externalKey ? 1.0f : 0.0f);

        juce::AudioBuffer<float> buffer (4, 480);
        juce::MidiBuffer midi;
        for (int block = 0, n = 0; block < 100; ++block)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
                for (int c = 0; c < 4; ++c)
                    buffer.setSample (c, i, (float) (dbToAmplitude (amplitudeDbFs) * std::sin (2.0 * pi * 1000.0 * n / rate)));
            processor.processBlock (buffer, midi);
        }
        // The RMS styles read a sine at its peak, as they read a steady level 3 dB below it.
        const double expected = staticReductionDb (Compressor::opto, thresholdDb, ratio, amplitudeDbFs - 3.0, externalKey);
        EXPECT_NEAR (processor.meters().compGrMax.load(), expected, 0.03);
    }
    ASSERT_GT (staticReductionDb (Compressor::opto, thresholdDb, ratio, amplitudeDbFs - 3.0, false)
                   - staticReductionDb (Compressor::opto, thresholdDb, ratio, amplitudeDbFs - 3.0, true),
               0.1)
        << "the two curves part at this level";
}
