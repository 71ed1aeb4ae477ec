#include "../AllocationCounter.h"
#include "GraphFixture.h"

#include <algorithm>
#include <cmath>

using namespace graphtest;

namespace
{
constexpr double fs = 48000.0;

void fillSine (qm::Scope::Ring& ring, double hz, float amplitude)
{
    for (int i = 0; i < qm::Scope::size; ++i)
        ring[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / fs);
}

// Compares distances as frequency ratios, since a plain difference in Hz would favour the lower
// neighbour. On a tie the lower index stays.
int nearestGridPoint (double hz)
{
    int best = 0;
    for (int i = 1; i < qm::GraphPlot::gridPoints; ++i)
        if (std::abs (std::log (qm::GraphPlot::gridFreq (i) / hz)) < std::abs (std::log (qm::GraphPlot::gridFreq (best) / hz)))
            best = i;
    return best;
}

int peakIndex (const qm::DisplaySpectrum& levels)
{
    return (int) (std::max_element (levels.begin(), levels.end()) - levels.begin());
}

qm::DisplaySpectrum silentDisplay()
{
    qm::DisplaySpectrum display;
    display.fill (qm::Analyser::floorDb);
    return display;
}

// The display level of a sine of amplitude a where a display point is narrower than a bin and a
// half: 20 log10 (a) plus the +3 dB per octave tilt around 1 kHz.
double tiltedLevel (double hz, double amplitude)
{
    return 20.0 * std::log10 (amplitude) + 3.0 * std::log2 (hz / 1000.0);
}
} // namespace

class SpectrumPeak : public ::testing::TestWithParam<double>
{
};

TEST_P (SpectrumPeak, SineShowsAtItsDisplayPosition)
{
    qm::Scope::Ring ring {};
    fillSine (ring, GetParam(), 0.5f);
    qm::Analyser analyser;
    auto display = silentDisplay();
    // A rise covers 0.6 of the gap per pass, so after 12 passes only 0.4^12, about 0.00002 of it,
    // is left.
    for (int i = 0; i < 12; ++i)
        analyser.analyse (ring, 1234, fs, display);

    EXPECT_NEAR (peakIndex (display), nearestGridPoint (GetParam()), 1);
    if (GetParam() < 140.0) // narrow display points read the sine's own level
    {
        // For 100 Hz at amplitude 0.5 this is -6.0 dB for the amplitude and -10.0 dB for the tilt,
        // so about -16 dB.
        EXPECT_NEAR (display[(size_t) peakIndex (display)], tiltedLevel (GetParam(), 0.5), 1.5);
    }
}

INSTANTIATE_TEST_SUITE_P (Frequencies, SpectrumPeak, ::testing::Values (41.2, 100.0, 130.0, 440.0, 2000.0, 9000.0));

TEST (Spectrum, RisesQuicklyAndFallsSlowly)
{
    qm::Scope::Ring ring {};
    fillSine (ring, 100.0, 0.5f);
    qm::Analyser analyser;
    auto display = silentDisplay();
    const auto at = (size_t) nearestGridPoint (100.0);

    analyser.analyse (ring, 0, fs, display);
    const float firstStep = display[at] - qm::Analyser::floorDb;
    for (int i = 0; i < 20; ++i)
        analyser.analyse (ring, 0, fs, display);
    const float settled = display[at];
    EXPECT_NEAR (firstStep, 0.6f * (settled - qm::Analyser::floorDb), 1.0f);

    std::fill (ring.begin(), ring.end(), 0.0f);
    analyser.analyse (ring, 0, fs, display);
    const float silence = -180.0f + 3.0f * std::log2 (100.0f / 1000.0f); // the 1e-9 floor, tilted
    // The fall heads for the tilted silence near -190 dB, not for floorDb. From about -16 dB one
    // pass drops 0.18 * 174, roughly 31 dB.
    EXPECT_NEAR (settled - display[at], 0.18f * (settled - silence), 0.5f);
}

namespace
{
class GraphSpectrum : public GraphFixture
{
protected:
    void fillRings()
    {
        fillSine (capture.input, 100.0, 0.5f);
        fillSine (capture.harmonics, 300.0, 0.1f);
    }
};
} // namespace

TEST_F (GraphSpectrum, HarmonicSpectrumIsAnalysedOnlyWithOverlays)
{
    fillRings();
    for (int i = 0; i < 3; ++i)
        graph.compute();
    EXPECT_GT (graph.inputSpectrum()[(size_t) nearestGridPoint (100.0)], -30.0f);
    for (const float level : graph.harmonicSpectrum())
        ASSERT_EQ (level, qm::Analyser::floorDb);

    graph.overlays.push_back ({ qm::kDynOrange, [] { return true; }, [] { return juce::String ("HARMONICS"); } });
    graph.compute();
    // One pass is enough here: rising points cover the same share of their gap, so the peak is in
    // place before the levels settle.
    EXPECT_EQ (peakIndex (graph.harmonicSpectrum()), nearestGridPoint (300.0));
}

// A hidden overlay's spectrum is not analysed: it lies on the floor and rises from there once the
// overlay shows again.
TEST_F (GraphSpectrum, HarmonicSpectrumRestsOnTheFloorWhileItsOverlayIsHidden)
{
    fillRings();
    bool shows = true;
    graph.overlays.push_back ({ qm::kDynOrange, [&shows] { return shows; }, [] { return juce::String ("HARMONICS"); } });
    graph.compute();
    ASSERT_EQ (peakIndex (graph.harmonicSpectrum()), nearestGridPoint (300.0));

    shows = false;
    graph.compute();
    for (const float level : graph.harmonicSpectrum())
        ASSERT_EQ (level, qm::Analyser::floorDb);

    shows = true;
    graph.compute();
    EXPECT_EQ (peakIndex (graph.harmonicSpectrum()), nearestGridPoint (300.0));
}

TEST_F (GraphSpectrum, TimerAnalysesOnlyWhileTheGraphShows)
{
    fillRings();
    // Without this condition the test would prove nothing, as a visible graph is expected to
    // analyse on the timer.
    ASSERT_FALSE (graph.isShowing()) << "a graph on no screen";
    graph.timerCallback();
    EXPECT_EQ (graph.inputSpectrum()[(size_t) nearestGridPoint (100.0)], qm::Analyser::floorDb);
}

TEST_F (GraphSpectrum, ComputeAllocatesNothing)
{
    graph.overlays.push_back ({ qm::kDynOrange, [] { return true; }, [] { return juce::String ("HARMONICS"); } });
    fillRings();
    // Counting starts after the overlay and rings are set up, because adding an overlay may
    // allocate. The first compute is counted too, so buffers cannot be created on first use.
    const ScopedAllocationCount count;
    for (int i = 0; i < 5; ++i)
        graph.compute();
    EXPECT_EQ (count.count(), 0);
}

// A stretch is transformed again only when it is not, bit for bit, the one transformed last: a
// stopped host's ring costs no transform, and a ring written in place (as a test writes one) or a
// moved write position is analysed anew.
TEST (UnmovedRing, IsNotTransformedAgainButAnyChangeIs)
{
    qm::Scope::Ring ring {};
    fillSine (ring, 100.0, 0.5f);
    qm::SpectrumAnalysis analysis (qm::Analyser::order);
    ASSERT_TRUE (analysis.analyse (ring, 0)) << "the first analysis";
    const std::vector<float> first (analysis.amplitudes(), analysis.amplitudes() + analysis.numBins());

    EXPECT_FALSE (analysis.analyse (ring, 0)) << "the same ring at the same position";
    EXPECT_TRUE (std::equal (first.begin(), first.end(), analysis.amplitudes())) << "its amplitudes stand";

    ring[100] = ring[100].load() + 0.25f;
    EXPECT_TRUE (analysis.analyse (ring, 0)) << "a sample written in place";
    EXPECT_TRUE (analysis.analyse (ring, 512)) << "the position moved";
    EXPECT_FALSE (analysis.analyse (ring, 512));
}

// The display goes on moving towards what a ring that stopped held, and comes to rest on it.
TEST (UnmovedRing, TheDisplayComesToRest)
{
    qm::Scope::Ring ring {};
    fillSine (ring, 100.0, 0.5f);
    qm::Analyser analyser;
    auto display = silentDisplay();
    analyser.analyse (ring, 0, fs, display);
    const auto afterOne = display;
    analyser.analyse (ring, 0, fs, display);
    EXPECT_NE (display, afterOne) << "still rising towards the ring's levels";

    for (int i = 0; i < 400; ++i)
        analyser.analyse (ring, 0, fs, display);
    const auto settled = display;
    analyser.analyse (ring, 0, fs, display);
    EXPECT_EQ (display, settled);
    EXPECT_NEAR (display[(size_t) nearestGridPoint (100.0)], tiltedLevel (100.0, 0.5), 1.0);
}
