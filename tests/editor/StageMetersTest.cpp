/*
 * Checks the Low Lock meter and the compressor meter by writing into the feed they read and
 * calling their timerCallback by hand, with no audio running. The fixture puts both on a bass
 * panel at their real sizes and gives the compressor meter a clock that the tests move. Some tests
 * read the meters' values directly; others take a snapshot and look for colours at computed
 * pixels. A new value has to be in the feed before the tick that should show it.
 */
#include "window/BassPanel.h"
#include "window/CompMeter.h"
#include "window/LockMeter.h"
#include "widgets/Palette.h"
#include "PanelFixtures.h"
#include "Snapshots.h"
#include "../AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The meters are declared after the panel that becomes their parent, so they are destroyed first
// and leave it while it still exists.
class StageMeters : public ::testing::Test
{
protected:
    // The history panel of a 276 x 170 Low Lock meter: x from 10 + 0.36 x 256 + 8, rows 26 to 162.
    static constexpr int historyTop = 26, historyBottom = 162, historyHeight = 136;

    BassProcessor processor;
    MeterFeed& feed = test::published (processor);
    std::unique_ptr<qm::Editor> panel = makeBassPanel (processor);
    LockMeter lockMeter { feed, processor.parameters() };
    CompMeter compMeter { feed, processor.parameters() };
    juce::uint32 clock = 1000;

    // At the sizes the window gives them beside this panel's knobs.
    void SetUp() override
    {
        panel->addAndMakeVisible (lockMeter);
        panel->addAndMakeVisible (compMeter);
        lockMeter.setSize (276, 170);
        compMeter.setSize (296, 154);
        // Replaces the meter's time source, so the peak hold is measured on the test's clock and
        // not on how fast the test runs.
        compMeter.now = [this] { return clock; };
    }

    void set (const char* id, float value) { test::setValue (processor.parameters(), id, value); }

    // One compressor meter tick, the given milliseconds after the last.
    void compTick (float grMaxDb, juce::uint32 afterMs = CompMeter::periodMs)
    {
        // The level and the time are both set before the tick, because the tick works from the two
        // together.
        feed.compGrMax.store (grMaxDb);
        clock += afterMs;
        compMeter.timerCallback();
    }

    // The first row, from the top, of a column of the history panel that shows the output's cyan
    // (faint near the bottom of its gradient, but well apart from the grey ground).
    static int outputTop (const juce::Image& image, int x)
    {
        for (int y = historyTop; y < historyBottom; ++y)
        {
            const auto c = image.getPixelAt (x, y);
            // Green must exceed red by more than 32 and blue by more than 24. A grey has nearly
            // equal channels, so it fails this at whatever brightness.
            if (c.getGreen() - c.getRed() > 0x20 && c.getBlue() - c.getRed() > 0x18)
                return y;
        }
        // No row matched, which the silence test expects.
        return -1;
    }

    static int brightPixelsIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        // Brightness is the largest channel over 255, so a pixel counts once one of its channels
        // is above 76.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F (StageMeters, NeedleRisesFasterThanItFalls)
{
    compTick (10.0f);
    // A rise covers 45 % of the way to the target per tick: 0 to 4.5, then 4.5 + 0.45 x 5.5 =
    // 6.975.
    EXPECT_FLOAT_EQ (compMeter.needleDb(), 4.5f);
    compTick (10.0f);
    EXPECT_FLOAT_EQ (compMeter.needleDb(), 4.5f + 5.5f * 0.45f);
    const float before = compMeter.needleDb();
    compTick (0.0f);
    // A fall covers 12 % per tick, so 6.975 becomes about 6.14.
    EXPECT_FLOAT_EQ (compMeter.needleDb(), before * (1.0f - 0.12f));

    compTick (35.0f);
    EXPECT_FLOAT_EQ (compMeter.peakDb(), 20.0f) << "the scale ends at 20 dB";
}

TEST_F (StageMeters, ASpikeHoldsForTwoSeconds)
{
    EXPECT_EQ (compMeter.valueText(), "0.0");
    compTick (6.0f);
    EXPECT_EQ (compMeter.valueText(), "-6.0");
    // These two ticks land exactly 2000 ms after the spike, where the hold still applies. The next
    // one, a single millisecond later, is past it and lets the peak go.
    compTick (1.0f, 1000);
    compTick (1.0f, 1000);
    EXPECT_FLOAT_EQ (compMeter.peakDb(), 6.0f) << "2000 ms after the spike it still holds";
    compTick (1.0f, 1);
    EXPECT_FLOAT_EQ (compMeter.peakDb(), 1.0f) << "then the peak follows the current value";
    compTick (3.0f);
    EXPECT_FLOAT_EQ (compMeter.peakDb(), 3.0f) << "a higher value takes the peak at once";
}

TEST_F (StageMeters, CompressorOffReadsOffAndFades)
{
    // Ten rises leave 0.55 to the tenth, about 0.25 %, of the gap, so the needle stands near 7.98.
    for (int i = 0; i < 10; ++i)
        compTick (8.0f);
    const auto active = test::snapshot (compMeter);
    EXPECT_FALSE (compMeter.inactive());

    set (ids::compressor, 1.0f); // "Off"
    // Falling 12 % per tick, 40 ticks bring 7.98 down to about 0.048, just under the limit of 0.05
    // below. With 39 ticks it would still be about 0.055.
    for (int i = 0; i < 40; ++i)
        compTick (8.0f);
    EXPECT_TRUE (compMeter.inactive());
    EXPECT_EQ (compMeter.valueText(), "OFF");
    EXPECT_LT (compMeter.needleDb(), 0.05f);

    // The scale's cyan at 5 dB on the arc, before and after.
    const auto faded = test::snapshot (compMeter);
    // The meter's 296 x 154 less one pixel on each side. The radius is the smaller of 152.9 and
    // 127.7, so the height decides it.
    const float w = 294.0f, h = 152.0f, radius = std::min (0.52f * w, 0.84f * h);
    // 5 dB is a quarter of the 20 dB scale. 0.25 to the power 0.62 is about 0.423, which gives 56
    // - 47.4 = 8.6 degrees right of upright and the pixel (167, 45).
    const float angle = juce::degreesToRadians (56.0f - 112.0f * std::pow (0.25f, 0.62f));
    const int x = juce::roundToInt (w / 2 + 1 + radius * std::sin (angle));
    const int y = juce::roundToInt (1.12f * h + 1 - radius * std::cos (angle));
    EXPECT_GT (active.getPixelAt (x, y).getGreen(), 0xb0);
    EXPECT_LT (faded.getPixelAt (x, y).getGreen(), 0x70);
}

TEST_F (StageMeters, BypassedPluginMakesTheCompressorMeterInactive)
{
    set (ids::bypass, 1.0f);
    compTick (8.0f);
    EXPECT_TRUE (compMeter.inactive());
    // The feed reports 8 dB, yet an inactive meter aims at zero, so the needle does not leave its
    // rest.
    EXPECT_FLOAT_EQ (compMeter.needleDb(), 0.0f);
}

TEST_F (StageMeters, LowLockBypassedIsFlatAndReadsOff)
{
    lockMeter.timerCallback();
    set (ids::lowLockBypass, 1.0f);
    set (ids::lowGain, 6.0f);
    // The four snapshots combine bypass on and off with a low gain of 6 and 0 dB, so the pairs
    // compared below differ in one setting.
    const auto bypassedLift = test::snapshot (lockMeter);
    set (ids::lowGain, 0.0f);
    const auto bypassedFlat = test::snapshot (lockMeter);
    EXPECT_EQ (lockMeter.valueText(), "OFF");

    set (ids::lowLockBypass, 0.0f);
    const auto activeFlat = test::snapshot (lockMeter);
    set (ids::lowGain, 6.0f);
    const auto activeLift = test::snapshot (lockMeter);

    // The spectrum panel, where the low-end curve is drawn.
    const juce::Rectangle<int> spectrum (10, 26, 90, 136);
    const auto same = [&spectrum] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = spectrum.getY(); y < spectrum.getBottom(); ++y)
            for (int x = spectrum.getX(); x < spectrum.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE (same (bypassedLift, bypassedFlat)) << "bypassed, the low gain does nothing";
    EXPECT_FALSE (same (activeLift, activeFlat)) << "active, a 6 dB lift shows";
    EXPECT_TRUE (same (bypassedFlat, activeFlat));
}

TEST_F (StageMeters, HistoryShowsSilenceBeforeAnyTick)
{
    // Nothing played yet: no output level and no normal note level anywhere in the panel.
    const auto first = test::snapshot (lockMeter);
    // Three columns inside the history panel, which runs from about x = 110 to 266.
    for (const int column : { 200, 250, 260 })
        EXPECT_EQ (outputTop (first, column), -1) << column;
}

TEST_F (StageMeters, HistoryScaleFollowsTheNormalNoteLevelOnceThereIsOne)
{
    lockMeter.timerCallback();
    // Fills the whole ring, so the level is the same in each column wherever the write position
    // stands.
    std::fill (feed.lockHistory.out.begin(), feed.lockHistory.out.end(), -42.0f);
    lockMeter.timerCallback();

    const int column = 250, bottom = historyBottom, height = historyHeight;
    const auto noReference = test::snapshot (lockMeter);
    // (-42 + 50) / 32 = 0.25 of the height, 34 px above the bottom, at row 128.
    EXPECT_NEAR (outputTop (noReference, column), bottom - 0.25 * height, 2.0) << "-42 dB on a -50..-18 dB scale";

    std::fill (feed.lockHistory.ref.begin(), feed.lockHistory.ref.end(), -25.0f);
    lockMeter.timerCallback();
    const auto withReference = test::snapshot (lockMeter);
    test::writeSnapshot (withReference, "lock-meter-reference");
    test::writeSnapshot (noReference, "lock-meter-no-reference");
    // The scale now runs from 20 dB below the reference of -25 to 12 dB above it. (-42 + 45) / 32
    // = 0.09375, about 13 px above the bottom.
    EXPECT_NEAR (outputTop (withReference, column), bottom - 0.09375 * height, 2.0) << "-42 dB on a -45..-13 dB scale";
    // The reference itself: (-25 + 45) / 32 = 0.625 of the height, at row 77.
    const int lineY = juce::roundToInt (bottom - 0.625 * height);
    // Takes the strongest orange of five rows, so that rounding or a blended edge of the line does
    // not matter.
    int orange = 0;
    for (int y = lineY - 2; y <= lineY + 2; ++y)
    {
        const auto c = withReference.getPixelAt (column, y);
        orange = std::max (orange, c.getRed() - c.getBlue());
    }
    EXPECT_GT (orange, 0x80) << "the orange normal note level";
}

TEST_F (StageMeters, LegendShowsOnlyWhenWiderThan440)
{
    const juce::Rectangle<int> legend (84, 8, 120, 14);
    // 441 is the first width that shows the legend; 440 itself does not.
    lockMeter.setSize (441, 170);
    EXPECT_GT (brightPixelsIn (test::snapshot (lockMeter), legend), 10);
    lockMeter.setSize (440, 170);
    EXPECT_EQ (brightPixelsIn (test::snapshot (lockMeter), legend), 0);
}

TEST_F (StageMeters, SpectrumReadsAFullScaleSineAsOneAndDecays)
{
    // A full-scale sine exactly on bin 64 of the 4096-point transform.
    const double rate = feed.capture.sampleRate.load();
    // 64 whole periods fit into 4096 samples, so the wave has no jump at the ends of the block,
    // and the bin is 64 at whatever sample rate.
    for (int i = 0; i < qm::Scope::size; ++i)
        feed.capture.output[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * 64.0 * i / 4096.0);
    lockMeter.timerCallback();
    EXPECT_NEAR (lockMeter.displaySpectrum()[64], 1.0f, 0.02f) << rate;

    std::fill (feed.capture.output.begin(), feed.capture.output.end(), 0.0f);
    const float peak = lockMeter.displaySpectrum()[64];
    lockMeter.timerCallback();
    // With silence as input the old value shrinks to 86 % in one tick instead of dropping to zero.
    EXPECT_FLOAT_EQ (lockMeter.displaySpectrum()[64], peak * 0.86f);
}

TEST_F (StageMeters, NonFiniteSamplesAndHistoryLeaveTheMetersFinite)
{
    feed.capture.output[100] = std::numeric_limits<float>::quiet_NaN();
    feed.lockHistory.gain[5] = std::numeric_limits<float>::infinity();
    // The position points one past the newest entry, so the infinity is the current gain and not
    // merely old history.
    feed.lockHistory.pos.store (6); // entry 5 is the newest
    feed.compGrMax.store (std::numeric_limits<float>::quiet_NaN());

    lockMeter.timerCallback();
    compMeter.timerCallback();
    // One NaN sample spreads through a transform into all its bins, so the whole spectrum is
    // checked.
    EXPECT_TRUE (std::all_of (lockMeter.displaySpectrum().begin(), lockMeter.displaySpectrum().end(),
                              [] (float v) { return std::isfinite (v); }));
    EXPECT_TRUE (std::isfinite (lockMeter.shownGain()));
    EXPECT_TRUE (std::isfinite (compMeter.needleDb()));
    EXPECT_TRUE (std::isfinite (compMeter.peakDb()));
}

TEST_F (StageMeters, TicksAllocateNothingAfterTheFirst)
{
    // The first ticks may still set up storage, so they run before the count begins.
    lockMeter.timerCallback();
    compMeter.timerCallback();

    const ScopedAllocationCount count;
    for (int i = 0; i < 30; ++i)
    {
        // Runs from 0 to 11 and starts over, so the needle and the peak keep changing while
        // allocations are counted.
        feed.compGrMax.store ((float) (i % 12));
        lockMeter.timerCallback();
        compMeter.timerCallback();
    }
    EXPECT_EQ (count.count(), 0);
}
