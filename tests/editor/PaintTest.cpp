/*
 * Renders the editor panel into images without a window and reads pixels back, and checks which
 * areas its timer asks to repaint. The Painting fixture holds a processor, a panel built on it and
 * a meter value that the panel reads through a callback. A test changes the processor or the
 * value, calls timerCallback by hand where a tick is needed, then takes a snapshot. Text is
 * checked by drawing the same string alone and comparing pixel by pixel, so fonts, colours and
 * positions here have to follow the panel's own.
 */
#include "PanelFixtures.h"
#include "Snapshots.h"

#include "widgets/Fonts.h"
#include "widgets/Palette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// Stands in for a component's cached image to hear every area the component asks to repaint,
// its children's requests included, without a window.
struct RepaintRecorder : juce::CachedComponentImage
{
    // Refers to a vector of the test. The component owns the recorder once it is installed, so the
    // vector has to live until the recorder is taken out again.
    std::vector<juce::Rectangle<int>>& areas;
    explicit RepaintRecorder (std::vector<juce::Rectangle<int>>& a) : areas (a) {}
    void paint (juce::Graphics&) override {}
    // A request for the whole component arrives here and is not recorded. Installing the recorder
    // causes one such request, so the list of areas still starts empty.
    bool invalidateAll() override { return false; }
    // Returning false ends the request here, so it goes no further up to a parent or a window.
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}
};

class Painting : public ::testing::Test
{
protected:
    Painting() { unsetenv ("QM_NEON"); }

    BassProcessor processor;
    float meter = 0.0f;
    // Declared after the processor and the meter: members are built in this order and destroyed in
    // reverse, so the panel is gone before the things it refers to.
    std::unique_ptr<qm::Editor> panel = makeBassPanel (processor);

    void SetUp() override
    {
        panel->setVisible (true);
        // Replaces the meter source the panel was made with. The lambda reads the fixture's value
        // at each call, so a test only has to set it before the next tick.
        panel->meterValue = [this] { return meter; };
    }

    // True when the panel's pixels in the area are exactly those of the text drawn there alone
    // on the ground.
    static bool showsText (const juce::Image& image, juce::Rectangle<int> area, const juce::String& text,
                           const juce::Font& font, juce::Colour colour, juce::Justification justification)
    {
        // The reference image has the size of the whole snapshot, so the text falls on the same
        // pixels and is smoothed the same way. Only the given area is compared, and the match is
        // exact: another font, colour or justification, or anything else painted there, gives
        // false.
        const auto expected = test::render (image.getWidth(), image.getHeight(), [&] (juce::Graphics& g)
        {
            g.fillAll (qm::colour (qm::kBg));
            g.setColour (colour);
            g.setFont (font);
            g.drawText (text, area, justification, false);
        });
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != expected.getPixelAt (x, y))
                    return false;
        return true;
    }

    juce::Rectangle<int> latencyArea() const
    {
        // The text's left edge depends on the measured width of the title: with a width of 50 px
        // the area would start at 190 + 50 + 22 = 262. A changed title, title font or gap has to
        // be changed here too.
        const int t = juce::roundToInt (qm::textWidth (qm::font (22.0f, true), "Bass"));
        return { 190 + t + 22, 15, 150, 14 };
    }

    bool headerReads (const juce::String& text)
    {
        // Takes a fresh snapshot at each call, so the header is painted with the processor's
        // present latency and no timer tick is needed in between.
        return showsText (test::snapshot (*panel), latencyArea(), text, qm::font (10.5f, true),
                          qm::colour (qm::kCream, 0x73), juce::Justification::centredLeft);
    }

    juce::Image withMeterAt (float db)
    {
        meter = db;
        // The meter falls only by a fifth of the gap per tick but rises at once. Starting from
        // zero makes one tick enough for any value; going from 30 straight to 12 would show 30 -
        // 18 / 5 = 26.4.
        panel->meterShown = 0.0f;
        panel->timerCallback();
        return test::snapshot (*panel);
    }
};
} // namespace

TEST (LatencyText, WholeMillisecondsFromTenUpOneDecimalBelow)
{
    struct Case { int samples; double rate; const char* text; };
    // The time is samples * 1000 / rate: 64 at 48000 is 1.33 ms. The number of decimals is chosen
    // before rounding, so 479 at 48000, which is 9.98 ms, still gets one and reads 10.0, while 441
    // at 44100 is exactly 10 and gets none. Negative latency counts as zero, and a rate of 0 gives
    // 0.0 instead of a division by zero.
    const Case cases[] = {
        { 0, 48000.0, "ZERO LATENCY" },    { -5, 48000.0, "ZERO LATENCY" },
        { 441, 44100.0, "LATENCY 10 ms" }, { 64, 48000.0, "LATENCY 1.3 ms" },
        { 479, 48000.0, "LATENCY 10.0 ms" }, { 4800, 48000.0, "LATENCY 100 ms" },
        { 64, 0.0, "LATENCY 0.0 ms" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (qm::Editor::latencyText (c.samples, c.rate), c.text) << c.samples << " at " << c.rate;
}

TEST_F (Painting, HeaderShowsTheLatency)
{
    EXPECT_TRUE (headerReads ("ZERO LATENCY"));
    EXPECT_FALSE (headerReads ("LATENCY 10 ms")) << "the comparison tells texts apart";
    EXPECT_EQ (panel->lastLatency, 0);

    processor.setRateAndBufferSizeDetails (44100.0, 512);
    processor.setLatencySamples (441);
    EXPECT_TRUE (headerReads ("LATENCY 10 ms"));
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.setLatencySamples (64);
    EXPECT_TRUE (headerReads ("LATENCY 1.3 ms"));
    // What the panel remembers is the number of samples, not the milliseconds shown.
    EXPECT_EQ (panel->lastLatency, 64);
}

TEST_F (Painting, MeterBarFillsDownFromTheTopAndStopsAtFullScale)
{
    const auto m = panel->meterRect; // 22 wide, 578 high; ticks at 6, 12 and 18 dB
    const int x = m.getCentreX();
    // Turns a fraction of the bar's height into a pixel on its centre line: 0.48 is row 277 and
    // 0.52 is row 301, either side of the middle at 289. The fractions used keep clear of the
    // ticks at a quarter, half and three quarters.
    const auto at = [&] (const juce::Image& image, float fraction) { return image.getPixelAt (x, m.getY() + juce::roundToInt (fraction * (float) m.getHeight())); };
    const auto cyan = qm::colour (qm::kCyan);
    const auto empty = qm::colour (qm::kPanel);

    const auto none = withMeterAt (0.0f);
    EXPECT_EQ (at (none, 0.02f), empty);
    EXPECT_EQ (at (none, 0.98f), empty);

    // 12 dB fills exactly half, so full scale is 24 dB and the 30 dB below lies beyond it.
    const auto half = withMeterAt (12.0f);
    EXPECT_EQ (at (half, 0.02f), cyan);
    EXPECT_EQ (at (half, 0.48f), cyan);
    EXPECT_EQ (at (half, 0.52f), empty);

    const auto over = withMeterAt (30.0f);
    EXPECT_EQ (at (over, 0.98f), cyan);
    // The value stands above the bar in a box 16 px high that ends 2 px over it and reaches 24 px
    // past it on both sides. The reduction is shown negated, yet zero has no minus sign.
    const juce::Rectangle<int> valueArea (m.getX() - 24, m.getY() - 18, m.getWidth() + 48, 16);
    EXPECT_TRUE (showsText (over, valueArea, "-30.0 dB", qm::font (12.0f), qm::colour (qm::kCream), juce::Justification::centred))
        << "the text shows the real value";
    EXPECT_TRUE (showsText (none, valueArea, "0.0 dB", qm::font (12.0f), qm::colour (qm::kCream), juce::Justification::centred));
}

TEST_F (Painting, MeterRisesAtOnceAndFallsByAFifthOfTheGapPerTick)
{
    meter = 10.0f;
    panel->timerCallback();
    EXPECT_FLOAT_EQ (panel->meterShown, 10.0f);
    // The gap is 10, so a tick takes off 2 and leaves 8. The next takes 8 / 5 = 1.6 off and leaves
    // 6.4; if -5 were used as it is, the result would be 8 - 13 / 5 = 5.4.
    meter = 0.0f;
    panel->timerCallback();
    EXPECT_FLOAT_EQ (panel->meterShown, 8.0f);
    meter = -5.0f; // below zero counts as zero
    panel->timerCallback();
    EXPECT_FLOAT_EQ (panel->meterShown, 6.4f);
}

TEST_F (Painting, TimerRepaintsTheMeterWhenItMovesAndTheHeaderWhenTheLatencyChanged)
{
    test::snapshot (*panel); // the first paint takes note of the latency
    std::vector<juce::Rectangle<int>> areas;
    panel->setCachedComponentImage (new RepaintRecorder (areas));
    const auto m = panel->meterRect;
    // The area takes in the value text above the bar as well as the bar. It is cut to the panel
    // because a component clips a repaint request to its own bounds before the recorder hears it.
    const auto meterRegion = juce::Rectangle<int> (m.getX() - 30, m.getY() - 22, m.getWidth() + 60, m.getHeight() + 44)
                                 .getIntersection (panel->getLocalBounds());

    meter = 9.0f;
    panel->timerCallback();
    test::published (processor).learnState = LearnCapture::listening;
    panel->timerCallback();
    // Has to stop the test on failure, as front() on an empty vector is undefined. At least two
    // areas are needed: one for the meter and one or more for the button.
    ASSERT_GE (areas.size(), 2u);
    EXPECT_EQ (areas.front(), meterRegion);
    // The learn button's new status text repaints the button itself; the meter, at rest, nothing.
    for (size_t i = 1; i < areas.size(); ++i)
        EXPECT_EQ (areas[i], panel->findControl ("learn")->button->getBounds()) << areas[i].toString();

    areas.clear();
    panel->timerCallback();
    EXPECT_TRUE (areas.empty()) << "nothing changed, nothing repainted";

    processor.setLatencySamples (64);
    meter = 12.0f;
    panel->timerCallback();
    // The vectors are compared in order, so the header's request has to come before the meter's
    // within the same tick.
    const std::vector<juce::Rectangle<int>> headerAndMeter { { 0, 0, 884, 48 }, meterRegion };
    EXPECT_EQ (areas, headerAndMeter);
    // The recorder must go before the local vector does: the panel belongs to the fixture and
    // outlives this function, and would otherwise keep a recorder with a dangling reference.
    panel->setCachedComponentImage (nullptr);
}

TEST_F (Painting, LogoFillsItsColumnAndSectionTitlesAreUnderlined)
{
    const auto image = test::snapshot (*panel);
    // The 360 px logo scaled to 166 px at (12, 252): its ring crosses the middle row near the left.
    bool logoShows = false;
    // Looks along 28 columns rather than at one pixel, so the test does not depend on the exact
    // column the scaled ring falls on.
    for (int x = 12; x < 40; ++x)
        logoShows = logoShows || image.getPixelAt (x, 252 + 83).getGreen() > 0xa0;
    EXPECT_TRUE (logoShows);
    EXPECT_EQ (image.getPixelAt (100, 240), qm::colour (qm::kBg)) << "nothing above the logo's box";

    // The line under "COMPRESSOR": (196, 48 + 166 + 23, 612, 1) in cyan at alpha 0x59.
    const auto line = image.getPixelAt (700, 48 + 166 + 23);
    EXPECT_TRUE (test::close (line, qm::colour (qm::kBg).overlaidWith (qm::colour (qm::kCyan, 0x59)))) << line.toString();
    // The next row is plain ground again, which shows that the line is one pixel thick.
    EXPECT_EQ (image.getPixelAt (700, 48 + 166 + 24), qm::colour (qm::kBg));
}

TEST (GroupFrames, KnobWithButtonsGetsASteppedFrameOthersARoundedOne)
{
    unsetenv ("QM_NEON");
    test::PanelProcessor processor;
    const auto render = [&processor] (const juce::StringArray& description, const char* name)
    {
        auto panel = test::makePanel (processor, description);
        auto image = test::snapshot (*panel);
        test::writeSnapshot (image, name);
        return image;
    };
    // Brackets in the description mark where a group begins and ends. Both panels have a group of
    // two and one control outside it; only the kind of the group's second member decides the
    // frame.
    const auto stepped = render ({ "[knob", "offon]", "knob2" }, "panel-group-stepped");
    const auto rounded = render ({ "[knob", "knob2]", "offon" }, "panel-group-rounded");
    const auto ground = qm::colour (qm::kBg);
    // At alpha 0x08 the tint is at most about 8 steps per channel away from the ground, so the
    // checks below use a tolerance of 1 to tell the two apart.
    const auto tint = ground.overlaidWith (qm::colour (qm::kCyan, 0x08));

    // Frame (193, 47, 202, 132). Above the button's band (which starts at y 72) over the second cell
    // only the rounded frame is tinted; inside the first cell both are.
    EXPECT_TRUE (test::close (rounded.getPixelAt (370, 60), tint, 1));
    EXPECT_EQ (stepped.getPixelAt (370, 60), ground);
    EXPECT_TRUE (test::close (stepped.getPixelAt (370, 100), tint, 1));
    EXPECT_TRUE (test::close (stepped.getPixelAt (200, 60), tint, 1));
    EXPECT_FALSE (test::close (stepped.getPixelAt (193, 110), tint, 4)) << "the outline on the left edge";
}

TEST_F (Painting, NeonBackdropIsDrawnOnceAtTwiceTheSize)
{
    panel->setNeonBackdrop (false);
    const auto dark = test::snapshot (*panel);
    test::writeSnapshot (dark, "panel-neon");
    ASSERT_EQ (panel->backdropImage.getWidth(), 2 * 884);
    ASSERT_EQ (panel->backdropImage.getHeight(), 2 * 670);
    // Copying an image shares its pixel data, and == compares that data's identity, not its
    // colours. The test therefore notices a redraw even if the result looks the same, and holding
    // the copy keeps the old data from being freed and its address reused.
    const auto cached = panel->backdropImage;
    test::snapshot (*panel);
    EXPECT_TRUE (cached == panel->backdropImage) << "the second paint reuses the image";
    EXPECT_NE (dark.getPixelAt (40, 600), qm::colour (qm::kBg)) << "glow and ribbons lower left";

    panel->setNeonBackdrop (true);
    EXPECT_FALSE (panel->backdropImage.isValid()) << "installing drops the cache";
    test::writeSnapshot (test::snapshot (*panel), "panel-neon-bright");

    panel->setSize (700, 600);
    // The backdrop image is made while painting, so a snapshot has to come before its new size can
    // be read.
    test::snapshot (*panel);
    EXPECT_EQ (panel->backdropImage.getWidth(), 1400) << "a new size draws anew";
}

TEST (NeonBackdrop, IsInstalledWhenTheEnvironmentAsksForIt)
{
    test::PanelProcessor processor;
    setenv ("QM_NEON", "", 1);
    const auto neon = test::makePanel (processor, { "knob" });
    // The variable is looked at when a panel is built: the first panel keeps its backdrop after
    // this line and the second gets none. Unsetting it also keeps it from the tests that run later
    // in the same process.
    unsetenv ("QM_NEON");
    const auto plain = test::makePanel (processor, { "knob" });
    EXPECT_NE (neon->backdrop, nullptr);
    EXPECT_EQ (plain->backdrop, nullptr);
}
