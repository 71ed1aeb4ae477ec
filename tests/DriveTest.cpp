#include "stages/Drive.h"
#include "CaseNames.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using test::noise;


// The default limits of 30 Hz and 20 kHz lie beyond the points where the band filters drop out, so
// a call with a percentage alone tests the full-band path.
Drive::Controls drive (float percent, float lowHz = 30.0f, float highHz = 20000.0f, bool bypassed = false)
{
    return { bypassed, percent, lowHz, highHz };
}

Drive prepared (const Drive::Controls& controls, double sampleRate = test::rate)
{
    Drive stage;
    stage.prepare (sampleRate);
    stage.begin (controls);
    return stage;
}

// Blocks of both channels, as the processor hands them over; channel 1 gets a scaled copy. The
// block length is not a multiple of the stage's internal stretch.
std::vector<float> run (Drive& stage, const std::vector<float>& in)
{
    // Processing happens in place, so both channels are copies and the caller's input stays intact
    // for comparison. Only the left one is returned; the right one keeps the stage working on two
    // different signals.
    std::vector<float> left = in, right (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        right[i] = 0.5f * in[i];

    constexpr size_t blockLength = 100;
    for (size_t done = 0; done < in.size(); done += blockLength)
    {
        stage.process (left.data() + done, right.data() + done, (int) std::min (blockLength, in.size() - done));
    }
    return left;
}

struct StereoSignal
{
    std::vector<float> left, right;
    // Exact equality on purpose: a tolerance would hide small differences caused by block borders.
    bool operator== (const StereoSignal& other) const { return left == other.left && right == other.right; }
};

StereoSignal stereoNoise (int length, unsigned seed)
{
    return { noise (length, 0.8f, seed), noise (length, 0.8f, seed + 100) };
}

// The signal cut into blocks whose lengths cycle through `lengths`.
StereoSignal runInBlocks (Drive& stage, StereoSignal signal, const std::vector<int>& lengths)
{
    const int total = (int) signal.left.size();
    for (int done = 0, k = 0; done < total; ++k)
    {
        // The last block is cut to what remains. With 3000 samples and lengths 7, 64, 65 (136 per
        // cycle), 22 cycles reach 2992, then come 7 and finally 1. The list must not be empty and
        // needs positive lengths, or the loop would not advance.
        const int length = std::min (lengths[(size_t) k % lengths.size()], total - done);
        stage.process (signal.left.data() + done, signal.right.data() + done, length);
        done += length;
    }
    return signal;
}

std::vector<float> tail (std::vector<float> v, size_t keep)
{
    // Keeps the last `keep` samples, so measurements skip the settling at the start. `keep` must
    // not exceed the length of the vector.
    v.erase (v.begin(), v.end() - (long) keep);
    return v;
}
} // namespace

struct NetworkCase
{
    const char* name;
    Drive::Controls controls;
};

class DrivePassThrough : public testing::TestWithParam<NetworkCase> {};

TEST_P (DrivePassThrough, IsExactAndFreezesStates)
{
    auto stage = prepared (drive (50.0f, 100.0f, 3000.0f));
    run (stage, noise (4800, 0.7f, 1));
    // Copied after the first run, so both stages hold the same non-trivial states. Only the
    // original then goes through the pass-through phase; if that phase altered any state that
    // matters, the two probe runs at the end would differ.
    auto untouched = stage;

    stage.begin (GetParam().controls);
    EXPECT_FALSE (stage.active());
    const auto in = noise (4800, 0.7f, 2);
    EXPECT_EQ (run (stage, in), in);

    stage.begin (drive (50.0f, 100.0f, 3000.0f));
    untouched.begin (drive (50.0f, 100.0f, 3000.0f));
    const auto probe = noise (2400, 0.7f, 3);
    EXPECT_EQ (run (stage, probe), run (untouched, probe));
}

INSTANTIATE_TEST_SUITE_P (Cases, DrivePassThrough,
                          testing::Values (NetworkCase { "zeroPercent", drive (0.0f, 100.0f, 3000.0f) },
                                           NetworkCase { "bypassed", drive (50.0f, 100.0f, 3000.0f, true) },
                                           NetworkCase { "bypassedAtZero", drive (0.0f, 100.0f, 3000.0f, true) }),
                          test::NameOfCase {});

// At a low level the network is linear and its output, divided by the input gain, no longer
// depends on the drive amount: what changes the output is the wet share alone.
TEST (Drive, WetShareGrowsTenfoldWithDriveUpToFullReplacement)
{
    const auto in = test::sine (68.0, test::rate, 0.001f, 48000);
    const auto changeAt = [&in] (float percent)
    {
        // A new stage for each amount, so no states carry over from the previous measurement.
        auto stage = prepared (drive (percent));
        return test::rms (test::difference (tail (run (stage, in), 24000), tail (in, 24000)));
    };

    // The wet share is a tenth of the percentage, capped at 1, so 10 % is the first amount with
    // full replacement and serves as the yardstick: 2 % gives 0.2, while 50 % would give 5 and is
    // capped to 1.
    const double full = changeAt (10.0f);
    // Guards the divisions below: with hardly any change at full wet share, the ratios would mean
    // nothing.
    ASSERT_GT (full, 1.0e-4);

    const std::pair<float, double> cases[] = { { 2.0f, 0.2 }, { 5.0f, 0.5 }, { 8.0f, 0.8 }, { 50.0f, 1.0 }, { 100.0f, 1.0 } };
    for (const auto& [percent, wet] : cases)
        EXPECT_NEAR (changeAt (percent) / full, wet, 0.01) << percent << " %";
}

// Limits at or beyond 31 Hz and 19.9 kHz mean no band filter at all: the result equals the full-band one.
TEST (Drive, FullBandBeyondTheLimitFrequencies)
{
    struct Case
    {
        double sampleRate;
        float lowHz, highHz;
        bool fullBand;
    };
    const Case cases[] = {
        { 48000.0, 31.0f, 19900.0f, true },  { 48000.0, 30.0f, 19950.0f, true },
        { 44100.0, 30.0f, 20000.0f, true },  { 48000.0, 32.0f, 20000.0f, false },
        { 48000.0, 30.0f, 19890.0f, false }, { 44100.0, 30.0f, 19890.0f, false },
    };

    const auto in = noise (9600, 0.6f, 5);
    for (const auto& c : cases)
    {
        auto reference = prepared (drive (50.0f, 30.0f, 20000.0f), c.sampleRate);
        auto stage = prepared (drive (50.0f, c.lowHz, c.highHz), c.sampleRate);
        const auto expected = run (reference, in);
        // Tests both directions: full-band cases must match the reference in every sample, and the
        // others must differ somewhere. The reference runs at the same sample rate, so the limits
        // are the only difference.
        EXPECT_EQ (run (stage, in) == expected, c.fullBand) << c.sampleRate << " " << c.lowHz << " " << c.highHz;
    }
}

// Outside the band the signal passes nearly untouched; inside it gets driven.
TEST (Drive, OnlyTheBandIsDriven)
{
    const auto measure = [] (double frequency)
    {
        auto stage = prepared (drive (100.0f, 200.0f, 1500.0f));
        const auto in = test::sine (frequency, test::rate, 0.8f, 48000);
        const auto out = run (stage, in);
        // Change relative to the input: 0 means untouched. Phase shifts count too, since the
        // signals are subtracted sample by sample.
        return test::rms (test::difference (tail (out, 24000), tail (in, 24000))) / test::rms (tail (in, 24000));
    };
    EXPECT_LT (measure (8000.0), 0.05);
    EXPECT_GT (measure (500.0), 0.2);
}

// The clipper and the added harmonics are asymmetric, so a driven tone gains even harmonics,
// which a symmetric saturation could not produce.
TEST (Drive, AsymmetricSaturationAddsEvenHarmonics)
{
    auto stage = prepared (drive (100.0f));
    const auto out = tail (run (stage, test::sine (100.0, test::rate, 0.8f, 48000)), 24000);
    const double fundamental = test::amplitudeAt (out, 100.0, test::rate);
    EXPECT_GT (fundamental, 0.2);
    EXPECT_GT (test::amplitudeAt (out, 200.0, test::rate), 0.01 * fundamental);
    EXPECT_GT (test::amplitudeAt (out, 300.0, test::rate), 0.01 * fundamental);
    EXPECT_LT (*std::max_element (out.begin(), out.end()), 1.0f);
}

TEST (Drive, PrepareClearsStates)
{
    const auto in = noise (4800, 0.7f, 9);
    auto fresh = prepared (drive (60.0f, 80.0f, 5000.0f));
    const auto first = run (fresh, in);

    auto reused = prepared (drive (60.0f, 80.0f, 5000.0f));
    run (reused, noise (4800, 0.7f, 10));
    // prepare has to wipe what the other noise left behind; begin follows again because the stage
    // needs its settings before it processes.
    reused.prepare (test::rate);
    reused.begin (drive (60.0f, 80.0f, 5000.0f));
    EXPECT_EQ (run (reused, in), first);
}

struct BandCase
{
    const char* name;
    Drive::Controls controls;
};

class DriveBlocks : public testing::TestWithParam<BandCase> {};

// The stage works through a block in internal stretches; where the blocks and stretches end must
// not show in the result.
TEST_P (DriveBlocks, ResultDoesNotDependOnBlockLengths)
{
    const auto in = stereoNoise (3000, 21);
    auto whole = prepared (GetParam().controls);
    const auto expected = runInBlocks (whole, in, { 3000 });

    // Single samples, lengths just below, at and above 64 and 128, and a long block followed by a
    // short one, so that borders fall at many different offsets.
    const std::vector<int> splits[] = { { 1 }, { 7, 64, 65 }, { 63, 1, 128, 129 }, { 511, 5 } };
    for (const auto& lengths : splits)
    {
        auto stage = prepared (GetParam().controls);
        EXPECT_TRUE (runInBlocks (stage, in, lengths) == expected) << "first block length " << lengths[0];
    }
}

INSTANTIATE_TEST_SUITE_P (Bands, DriveBlocks,
                          testing::Values (BandCase { "fullBand", drive (50.0f) },
                                           BandCase { "highPassOnly", drive (70.0f, 120.0f, 20000.0f) },
                                           BandCase { "lowPassOnly", drive (30.0f, 30.0f, 3000.0f) },
                                           BandCase { "bothLimits", drive (100.0f, 60.0f, 2500.0f) }),
                          test::NameOfCase {});

namespace
{
// The full-band network of one channel written out plainly in double precision, with the library's
// exponential, as an independent reference for the stage's passes.
struct ReferenceNetwork
{
    // Second-order filter in transposed direct form II, with coefficients already divided by a0.
    // The states default to zero, so assigning five coefficients also clears them. In process, s1
    // must be updated before s2 because it needs the old s2.
    struct Section
    {
        double b0, b1, b2, a1, a2, s1 = 0.0, s2 = 0.0;

        double process (double x)
        {
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    Section lowShelf, highShelf, lowPass;
    double pre, wet, lambda, integrator = 0.0, dcIn = 0.0, dcOut = 0.0, k;

    ReferenceNetwork (double sampleRate, double drivePercent)
    {
        // Capping the frequency at 0.45 of the sample rate keeps the angle below pi, so the sine
        // stays positive and the filters stable at low rates.
        const auto angle = [sampleRate] (double f) { return 2.0 * 3.141592653589793 * std::min (f, 0.45 * sampleRate) / sampleRate; };
        // Low shelf. A1 is the square root of the shelf gain, so lows rise by about 4.75 dB, and
        // the factor in r1 is twice the square root of A1. The high shelf below is built the same
        // way and lowers the highs by about 0.65 dB.
        const double A1 = 1.3145890183368212, w1 = angle (68.18), al1 = std::sin (w1) / 0.927, c1 = std::cos (w1);
        const double r1 = 2.2931105671875667 * al1, n1 = (A1 + 1.0) + (A1 - 1.0) * c1 + r1;
        lowShelf = { A1 * ((A1 + 1.0) - (A1 - 1.0) * c1 + r1) / n1, 2.0 * A1 * ((A1 - 1.0) - (A1 + 1.0) * c1) / n1,
                     A1 * ((A1 + 1.0) - (A1 - 1.0) * c1 - r1) / n1, -2.0 * ((A1 - 1.0) + (A1 + 1.0) * c1) / n1,
                     ((A1 + 1.0) + (A1 - 1.0) * c1 - r1) / n1 };
        const double A2 = 0.9633575380844839, w2 = angle (9660.7), al2 = std::sin (w2) / 1.4142, c2 = std::cos (w2);
        const double r2 = 1.963015576183219 * al2, n2 = (A2 + 1.0) - (A2 - 1.0) * c2 + r2;
        highShelf = { A2 * ((A2 + 1.0) + (A2 - 1.0) * c2 + r2) / n2, -2.0 * A2 * ((A2 - 1.0) + (A2 + 1.0) * c2) / n2,
                      A2 * ((A2 + 1.0) + (A2 - 1.0) * c2 - r2) / n2, 2.0 * ((A2 - 1.0) - (A2 + 1.0) * c2) / n2,
                      ((A2 + 1.0) - (A2 - 1.0) * c2 - r2) / n2 };
        const double w3 = angle (4000.0), al3 = std::sin (w3) / 1.41421356, c3 = std::cos (w3), n3 = 1.0 + al3;
        lowPass = { (1.0 - c3) / 2.0 / n3, (1.0 - c3) / n3, (1.0 - c3) / 2.0 / n3, -2.0 * c3 / n3, (1.0 - al3) / n3 };

        // Input gain in decibels: 100 % gives 11 - 2.2315 = 8.7685 dB, a factor of about 2.74.
        // process divides by it again at the end.
        pre = std::pow (10.0, (0.11 * drivePercent - 2.2315) / 20.0);
        wet = std::clamp (drivePercent * 0.1, 0.0, 1.0);
        lambda = 714.146842014031 / sampleRate;
        k = std::tan (90.38362064377826 / sampleRate);
        sampleRateValue = sampleRate;
    }

    double sampleRateValue;

    float process (float x)
    {
        double v = highShelf.process (lowShelf.process ((double) x)) * pre;
        if (v >= 0.0 && v > 1.1316)
        {
            // The parabola leaves the straight line at 1.1316 with slope 1 and reaches slope 0 at
            // 1.8594, because 1.4556 is twice the distance between them. Holding c there gives a
            // flat ceiling of 1.8594 - 0.3639 = 1.4955; without the limit the curve would bend
            // down again.
            const double c = std::min (v, 1.8594);
            v = c - (c - 1.1316) * (c - 1.1316) / 1.4556;
        }
        else if (v < -1.1679)
        {
            // Same shape with its own knee, mirrored; the floor is -(1.7417 - 0.2869) = -1.4548,
            // so the two halves differ.
            const double c = std::min (-v, 1.7417);
            v = -(c - (c - 1.1679) * (c - 1.1679) / 1.1476);
        }
        // Leaky integrator of the clipped signal; dividing by the sample rate makes its level
        // largely independent of the rate.
        integrator = v / sampleRateValue + (1.0 - lambda) * integrator;
        const double e = std::clamp ((integrator + 0.00030249) / 0.000038964, -50.0, 50.0);
        // The gain moves smoothly from almost 1 with the integrator at rest or positive to 1 -
        // 0.2035 = 0.7965 when it is well below -0.00030249. Clamping e keeps the exponential
        // finite.
        v *= 1.0 - 0.2035 / (std::exp (e) + 1.0);
        const double q = lowPass.process (v);
        // The harmonics come from the low-passed signal but are added to the unfiltered one; the
        // even powers are what makes them asymmetric.
        v += 0.0878 * q * q + 0.0183 * q * q * q - 0.0016 * q * q * q * q;
        // First-order high pass at about 28.8 Hz, which removes the offset left by the asymmetric
        // steps. It needs the previous input and output, so both are stored only afterwards.
        const double y = (v - dcIn) / (1.0 + k) - ((k - 1.0) / (k + 1.0)) * dcOut;
        dcIn = v;
        dcOut = y;
        // Half wet share at 5 % drive gives the midpoint between input and network output.
        return x + (float) wet * ((float) (y / pre) - x);
    }
};
} // namespace

// A loud low note drives the bias integrator through its whole range, so the bias gain spends
// time at both of its end values and in the transition between them.
TEST (Drive, FullBandFollowsThePlainNetwork)
{
    for (const double drivePercent : { 5.0, 50.0, 100.0 })
    {
        SCOPED_TRACE (testing::Message() << "drive " << drivePercent << " %");
        auto stage = prepared (drive ((float) drivePercent));
        ReferenceNetwork reference (test::rate, drivePercent);

        std::vector<float> in (9600);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = (float) (0.9 * std::sin (2.0 * 3.141592653589793 * 41.0 * (double) i / test::rate));
        const auto out = run (stage, in);

        float worst = 0.0f;
        for (size_t i = 0; i < in.size(); ++i)
            worst = std::max (worst, std::abs (out[i] - reference.process (in[i])));
        // A small tolerance instead of equality, since the reference calculates in double
        // precision with the library's exponential.
        EXPECT_LT (worst, 1.0e-6f);
    }
}

// While the settings move the drive glides to them; at rest it is what a step would give.
namespace driveGlides
{
namespace
{
Drive gliding (const Drive::Controls& controls)
{
    Drive stage;
    stage.prepare (test::rate, qm::glides::Moves::glide);
    stage.begin (controls);
    return stage;
}

// The signal in blocks that each start with `controls`.
StereoSignal play (Drive& stage, const Drive::Controls& controls, StereoSignal signal, int blockSize)
{
    const int total = (int) signal.left.size();
    for (int done = 0; done < total; done += blockSize)
    {
        stage.begin (controls);
        stage.process (signal.left.data() + done, signal.right.data() + done, std::min (blockSize, total - done));
    }
    return signal;
}

struct GlideCase
{
    const char* name;
    Drive::Controls from, to;
};

const GlideCase glideCases[] = {
    { "comesIn", drive (0.0f), drive (60.0f) },
    { "harderOnABand", drive (20.0f, 60.0f, 2500.0f), drive (90.0f, 60.0f, 2500.0f) },
    { "bypassOff", drive (50.0f, 80.0f, 5000.0f, true), drive (50.0f, 80.0f, 5000.0f) },
    { "lowLimitTakesItsFilterIn", drive (60.0f), drive (60.0f, 200.0f, 20000.0f) },
    { "highLimitTakesItsFilterOut", drive (60.0f, 30.0f, 1000.0f), drive (60.0f) },
    { "limitsAcross", drive (60.0f, 400.0f, 1500.0f), drive (60.0f, 60.0f, 6000.0f) },
};

class DriveGlide : public testing::TestWithParam<GlideCase> {};

// Once the glide is over and a silence has emptied every state (denormals flushed, as on the audio
// thread), the stage is the one that had the target from the start, to the bit.
TEST_P (DriveGlide, LandsOnItsTargetToTheBit)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto& c = GetParam();
    auto moved = gliding (c.from);
    play (moved, c.from, stereoNoise (4800, 41), 512);
    const auto onTheWay = play (moved, c.to, stereoNoise (9600, 42), 512);
    // Long enough for the level compensation's power averages to reach zero.
    play (moved, c.to, { std::vector<float> (30 * 48000), std::vector<float> (30 * 48000) }, 4096);

    auto stepped = prepared (c.from);
    play (stepped, c.from, stereoNoise (4800, 41), 512);
    EXPECT_FALSE (onTheWay == play (stepped, c.to, stereoNoise (9600, 42), 512)) << "the settings must glide";

    auto direct = gliding (c.to);
    const auto probe = stereoNoise (4800, 43);
    const auto landed = play (moved, c.to, probe, 512);
    EXPECT_FALSE (landed == probe);
    EXPECT_TRUE (landed == play (direct, c.to, probe, 512));
}

// At rest the glides change nothing: the stage gives what it gives when every setting steps.
TEST_P (DriveGlide, StandsStillAsWhenStepped)
{
    const auto& c = GetParam();
    const auto in = stereoNoise (3000, 44);
    for (const int blockSize : { 1, 37, 512, 700 })
    {
        auto stepped = prepared (c.to);
        auto glided = gliding (c.to);
        EXPECT_TRUE (play (glided, c.to, in, blockSize) == play (stepped, c.to, in, blockSize)) << "blocks of " << blockSize;
    }
}

// A reset forgets where the settings were: the next begin starts at its own.
TEST_P (DriveGlide, StartsAtTheSettingsAfterReset)
{
    auto reused = gliding (GetParam().from);
    play (reused, GetParam().from, stereoNoise (4800, 45), 512);
    reused.reset();
    auto fresh = gliding (GetParam().to);
    const auto probe = stereoNoise (4800, 46);
    EXPECT_TRUE (play (reused, GetParam().to, probe, 512) == play (fresh, GetParam().to, probe, 512));
}

INSTANTIATE_TEST_SUITE_P (Cases, DriveGlide, testing::ValuesIn (glideCases), test::NameOfCase {});
} // namespace
} // namespace driveGlides
