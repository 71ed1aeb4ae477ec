#include "CaseNames.h"
#include "dsp/SpectrumAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct SineCase
{
    const char* name;
    int order;
    int bin;
    float amplitude;
    int position; // of the ring's writer
};

// A sine centred on one bin of the analysis, as the newest samples of a ring whose writer stands at
// the given position; the older samples hold a louder sine on another bin, which must not show.
std::unique_ptr<qm::Scope::Ring> ringWith (const SineCase& c)
{
    auto ring = std::make_unique<qm::Scope::Ring>();
    const int length = 1 << c.order;
    for (int i = 0; i < qm::Scope::size; ++i) // oldest first
    {
        const int t = i - (qm::Scope::size - length); // within the analysed stretch from 0 on
        const int bin = t >= 0 ? c.bin : c.bin / 2 + 7;
        const float amplitude = t >= 0 ? c.amplitude : 1.0f;
        (*ring)[(size_t) ((c.position + i) & qm::Scope::mask)]
            = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * bin * t / length);
    }
    return ring;
}

class SineOnABin : public ::testing::TestWithParam<SineCase>
{
};
} // namespace

// The Hann window spreads a sine that sits on a bin over that bin (its full amplitude) and its two
// neighbours (half of it each), and nowhere else.
TEST_P (SineOnABin, ReadsItsAmplitudeThereAndHalfOfItNextDoor)
{
    const auto& c = GetParam();
    qm::SpectrumAnalysis analysis (c.order);
    ASSERT_EQ (analysis.size(), 1 << c.order);
    ASSERT_EQ (analysis.numBins(), analysis.size() / 2 + 1);

    analysis.analyse (*ringWith (c), c.position);
    const float* amplitude = analysis.amplitudes();
    const float tolerance = 1.0e-3f;
    EXPECT_NEAR (amplitude[c.bin], c.amplitude, tolerance);
    EXPECT_NEAR (amplitude[c.bin - 1], c.amplitude / 2.0f, tolerance);
    EXPECT_NEAR (amplitude[c.bin + 1], c.amplitude / 2.0f, tolerance);
    for (int k = 0; k < analysis.numBins(); ++k)
    {
        if (std::abs (k - c.bin) <= 1)
            continue;
        ASSERT_LT (amplitude[k], tolerance) << "bin " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, SineOnABin,
                          ::testing::Values (SineCase { "FullScaleOnTheLowMeterTransform", 12, 64, 1.0f, 0 },
                                             SineCase { "QuietAndWrappingOnTheLowMeterTransform", 12, 300, 0.25f, 5000 },
                                             SineCase { "WholeRingFromTheMiddle", 13, 100, 0.5f, 1234 },
                                             SineCase { "WholeRingHighUp", 13, 2000, 1.0f, 8191 }),
                          test::NameOfCase());

// Amplitudes 0, 1, 2, ... per bin, so that each bin's power is its index squared.
TEST (PowerAround, InterpolatesNarrowPointsAndAveragesWideOnes)
{
    constexpr int numBins = 2049; // of a 4096-point transform
    std::vector<float> ramp ((size_t) numBins);
    for (int k = 0; k < numBins; ++k)
        ramp[(size_t) k] = (float) k;

    // The mean of k squared over first..last.
    const auto meanOfSquares = [] (double first, double last)
    {
        const auto sumTo = [] (double n) { return n * (n + 1.0) * (2.0 * n + 1.0) / 6.0; };
        return (sumTo (last) - sumTo (first - 1.0)) / (last - first + 1.0);
    };
    const int top = numBins - 2; // the highest bin below the Nyquist frequency

    const struct
    {
        const char* name;
        double bin;
        double expected;
    } cases[] = {
        { "narrow: a quarter of the way from bin 10 to 11", 10.25, 100.0 + 0.25 * (121.0 - 100.0) },
        { "narrow, below bin 1: bin 1", 0.3, 1.0 },
        { "wide: bins 194 to 206", 200.0, meanOfSquares (194.0, 206.0) },
        { "wide, past the top: the top bin alone", 5000.0, (double) top * top },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (qm::powerAround (ramp.data(), numBins, c.bin), c.expected, 1.0e-9 * c.expected) << c.name;
}

TEST (TiltedLevel, ReadsAmplitudeInDecibelsPlusThreeDecibelsPerOctaveAround1kHz)
{
    const struct
    {
        double power, hz, expectedDb;
    } cases[] = {
        { 1.0, 1000.0, 0.0 },
        { 0.25, 1000.0, 20.0 * std::log10 (0.5) },
        { 1.0, 2000.0, 3.0 },
        { 1.0, 250.0, -6.0 },
        { 0.0, 1000.0, -180.0 }, // silence reads the floor
    };
    for (const auto& c : cases)
        EXPECT_NEAR (qm::tiltedLevelDb (c.power, c.hz), c.expectedDb, 1.0e-4) << c.power << " at " << c.hz << " Hz";
}
