/*
 * Checks what a soloed equaliser band sounds like, first on the equaliser alone and then through
 * the whole processor. In the fixture, soloBand writes a band's settings and its index, and
 * audition then filters blocks with both, so a test sets the band before it plays. Levels are read
 * from sines, leftover ringing from silence played after a loud tone, and clicks from the output
 * above 1 kHz around each switch. The processor tests choose the band through auditionedBand
 * instead, with -1 for none.
 */
#include "ClickMeasure.h"
#include "EqTestHelpers.h"
#include "processor/BassProcessor.h"

#include <gtest/gtest.h>

namespace fe = qm::FreeEq;
namespace field = ids::band;
using namespace eqtest;

namespace
{
class AuditionTest : public EqFixture
{
protected:
    // The band index handed to the equaliser with each block, -1 for no solo. The fixture is built
    // anew for each test, so none inherits a solo.
    int solo = -1;

    // The soloed band's audition filter, as the processor runs it at the end of a block.
    void audition (float* const* channels, int numChannels, int numSamples)
    {
        // Parameters are read again on each call, so a setBand between blocks needs no further
        // step to reach the filter.
        eq.audition (channels, numChannels, numSamples, solo, params.read());
    }

    // Band 2 is left switched off: a soloed band is heard whether or not it is on.
    void soloBand (int type, float freq, float q)
    {
        setBand (tree, 2, field::type, (float) type);
        setBand (tree, 2, field::frequency, freq);
        setBand (tree, 2, field::q, q);
        solo = 2;
    }

    double heardDb (double freq)
    {
        return sineGainDb ([this] (float* const* c, int n, int s) { audition (c, n, s); }, fs, freq);
    }
};
} // namespace

TEST_F (AuditionTest, SoloPlaysTheRegionTheBandWorksOn)
{
    // Second-order Butterworth edges and band-passes of 0 dB peak, measured with steady sines.
    struct Case { const char* what; int type; float freq, q; double probe, expectedDb, tolerance; };
    // A second-order Butterworth gives 1 / (1 + 4^4) of the power two octaves past its corner,
    // -24.1 dB. A band-pass is 3 dB down at f * (sqrt(1 + 1/(4q^2)) -/+ 1/(2q)): 618 and 1618 Hz
    // for q 1, 882.8 and 1132.8 Hz for q 4. The shelves' q of 5 must not count, or their corners
    // would stand 14 dB up.
    const Case cases[] = {
        { "high pass heard as low pass", fe::highPass, 80.0f, 1.0f, 80.0, -3.01, 0.05 },
        { "high pass heard as low pass", fe::highPass, 80.0f, 1.0f, 20.0, 0.0, 0.05 },
        { "high pass heard as low pass", fe::highPass, 80.0f, 1.0f, 320.0, -24.1, 0.2 },
        { "low shelf heard as low pass", fe::lowShelf, 200.0f, 5.0f, 200.0, -3.01, 0.05 },
        { "high shelf heard as high pass", fe::highShelf, 2000.0f, 5.0f, 2000.0, -3.01, 0.05 },
        { "high shelf heard as high pass", fe::highShelf, 2000.0f, 5.0f, 500.0, -24.1, 0.2 },
        { "low pass heard as high pass", fe::lowPass, 4000.0f, 3.5f, 4000.0, -3.01, 0.05 },
        { "air heard as high pass", fe::air, 8000.0f, 1.0f, 8000.0, -3.01, 0.05 },
        { "bell with q 0.5 heard with q 1", fe::bell, 1000.0f, 0.5f, 1000.0, 0.0, 0.02 },
        { "bell with q 0.5 heard with q 1", fe::bell, 1000.0f, 0.5f, 618.0, -3.01, 0.05 },
        { "bell with q 0.5 heard with q 1", fe::bell, 1000.0f, 0.5f, 1618.0, -3.01, 0.05 },
        { "bell with q 4 heard with q 4", fe::bell, 1000.0f, 4.0f, 882.8, -3.01, 0.05 },
        { "bell with q 4 heard with q 4", fe::bell, 1000.0f, 4.0f, 1132.8, -3.01, 0.05 },
        { "band below 20 Hz heard at 20 Hz", fe::highPass, 20.0f, 1.0f, 20.0, -3.01, 0.05 },
    };

    for (const auto& c : cases)
    {
        soloBand (c.type, c.freq, c.q);
        EXPECT_NEAR (heardDb (c.probe), c.expectedDb, c.tolerance) << c.what << " at " << c.probe << " Hz";
    }
}

TEST_F (AuditionTest, WithoutSoloTheAudioIsUntouched)
{
    // Indices of 8 and 1000 must act like -1. The comparison is exact, so even a rounding error
    // fails.
    for (const int band : { -1, 8, 1000 })
    {
        solo = band;
        const auto input = noise (4096, 4, 0.5f);
        std::vector<float> x[2] = { input, input };
        runBlocks ([this] (float* const* c, int n, int s) { audition (c, n, s); }, x, 2);
        EXPECT_EQ (x[0], input) << solo;
        EXPECT_EQ (x[1], input) << solo;
    }
}

TEST_F (AuditionTest, EndingTheSoloClearsTheFilterForTheNextOne)
{
    // The lambda hides the method's name, hence the explicit this->.
    const auto audition = [this] (float* const* c, int n, int s) { this->audition (c, n, s); };
    for (const bool pause : { false, true })
    {
        // The ringing fades with a time constant of q / (pi * f), here 32 ms, so plenty is left
        // when the silence is measured.
        soloBand (fe::bell, 300.0f, 30.0f); // narrow: it rings long after the sound stops
        std::vector<float> loud[2] = { sine (300.0, fs, 0.9f, 4800), sine (300.0, fs, 0.9f, 4800) };
        runBlocks (audition, loud, 2);

        if (pause)
        {
            // Long enough for the solo's fade-out to end.
            solo = -1;
            std::vector<float> between[2] = { std::vector<float> (4096), std::vector<float> (4096) };
            runBlocks (audition, between, 2);
            solo = 2;
        }

        std::vector<float> silence[2] = { std::vector<float> (512), std::vector<float> (512) };
        runBlocks (audition, silence, 2);
        // Exact zero proves the clearing, since natural decay would leave a remnant. The run
        // without a pause shows that there was ringing to clear.
        if (pause)
        {
            EXPECT_EQ (peakOf (silence[0]), 0.0);
            EXPECT_EQ (peakOf (silence[1]), 0.0);
        }
        else
        {
            EXPECT_GT (peakOf (silence[0]), 0.1); // an uninterrupted solo keeps its ringing
        }
    }
}

TEST (AuditionInProcessor, SoloIsHeardWhileThePluginIsBypassed)
{
    BassProcessor processor;
    auto& tree = processor.parameters();
    setParam (tree, ids::bypass, 1.0f);
    setParam (tree, juce::String (ids::eqPrefix) + ids::eqBypassSuffix, 1.0f);
    setBand (tree, 0, field::type, (float) fe::highPass);
    setBand (tree, 0, field::frequency, 80.0f);
    processor.prepareToPlay (fs, 512);
    processor.auditionedBand().store (0);

    const auto process = [&processor] (float* const* c, int n, int s)
    {
        // The buffer refers to the caller's channels, so the result lands where sineGainDb reads
        // it.
        juce::AudioBuffer<float> buffer (c, n, s);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    };
    EXPECT_NEAR (sineGainDb (process, fs, 80.0), -3.01, 0.05);
    EXPECT_NEAR (sineGainDb (process, fs, 320.0), -24.1, 0.2);
}

// Clicking a band's solo button on and off while the bass plays is heard as a short fade: the
// output above 1 kHz around each switch stays at the level of a click nobody hears.
TEST (AuditionInProcessor, ASoloStartsAndEndsWithoutAClick)
{
    for (const int blockLength : { 32, 512, 4096 })
    {
        BassProcessor processor;
        auto& tree = processor.parameters();
        setParam (tree, ids::compressor, 1.0f);
        setBand (tree, 0, field::frequency, 60.0f);
        processor.prepareToPlay (fs, blockLength);

        // The solo changes only between blocks, so both switch points must be block starts for the
        // measurement to look at the right sample.
        const int length = (int) (1.5 * fs), on = test::clicks::blockBoundaryAt (0.5, fs, blockLength),
                  off = test::clicks::blockBoundaryAt (1.0, fs, blockLength);
        std::vector<float> left ((size_t) length), right ((size_t) length);
        for (int i = 0; i < length; ++i)
            left[(size_t) i] = right[(size_t) i] = test::clicks::tone (i, 0, fs);
        for (int start = 0; start < length; start += blockLength)
        {
            processor.auditionedBand().store (start >= on && start < off ? 0 : -1);
            float* channels[2] = { left.data() + start, right.data() + start };
            // The last block may be short: at 48 kHz, 72000 samples in blocks of 4096 end with one
            // of 2368.
            juce::AudioBuffer<float> buffer (channels, 2, std::min (blockLength, length - start));
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }
        EXPECT_LE (test::clicks::peakAboveOneKilohertzDb (left, fs, on), -80.0) << "solo on, blocks of " << blockLength;
        EXPECT_LE (test::clicks::peakAboveOneKilohertzDb (left, fs, off), -80.0) << "solo off, blocks of " << blockLength;
    }
}
