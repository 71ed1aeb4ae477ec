/*
 * Draws the equaliser graph into images and judges them by their pixels. A typical test sets band
 * parameters, takes a snapshot, changes one thing and takes another, then compares colours at
 * places worked out from the plot's own frequency and level mapping. The helpers count or classify
 * pixels, and the fixture adds a harmonics overlay and a synthetic bass line for the tests that
 * need them. Several images also go to test::writeSnapshot under a name. The label text is checked
 * separately, without a graph.
 */
#include "../editor/Snapshots.h"
#include "GraphFixture.h"
#include "eqgraph/GraphPainter.h"

#include <cmath>

using namespace graphtest;
using qm::FreeEq::BandType;

namespace
{
// The sum runs from 0 (black) to 765 (white), and the thresholds in the tests are on that scale:
// 250 is about 83 per channel. Alpha is left out.
int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

// Warm (the curve colour) or cool (blue) by the balance of red and blue.
bool isWarm (juce::Colour c) { return c.getRed() - c.getBlue() > 60; }
// The margin of 60 on both tests leaves a neutral range between them, so grey or faint cream is
// neither warm nor cool.
bool isCool (juce::Colour c) { return c.getBlue() - c.getRed() > 60; }

// Counts pixels that differ by any amount, even one step in one channel. The area is clipped to
// the first image alone, so both images should have the same size.
int countDifferent (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

// The test is any callable that takes a colour and gives a bool. An area that misses the image
// counts as 0, so a check for zero pixels means something only where the area lies on the image.
template <typename Test>
int countPixels (const juce::Image& image, juce::Rectangle<int> area, Test&& test)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += test (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

juce::Point<int> pixel (juce::Point<float> p)
{
    // A plain cast would round towards zero and put -0.5 in pixel 0; floor puts it in pixel -1, as
    // it puts 12.9 in pixel 12.
    return { (int) std::floor (p.x), (int) std::floor (p.y) };
}

class Paint : public GraphFixture
{
protected:
    // Under the frequency labels, left of the buttons.
    juce::Rectangle<int> helpStrip() const
    {
        return juce::Rectangle<int>::leftTopRightBottom ((int) plot.left(), (int) plot.bottom() + 16, graph.undoButton.getX() - 8, height - 4);
    }

    // The harmonics overlay as the editor adds it: shown while the harmonics stage works.
    void addHarmonicsOverlay()
    {
        // An overlay is a colour, a test for whether it shows, and a caption. The first lambda
        // holds this, so it must not be called after the fixture is gone.
        graph.overlays.push_back ({ qm::kDynOrange, [this]
        {
            // Reads the parameter's plain value, not the normalised one, at each call, so the
            // overlay follows later changes. The switches are floats, hence the comparisons with
            // 0.5. The four zones are summed: 0.2 in each gives 0.8 and shows the overlay, though
            // no single zone would.
            const auto raw = [this] (const char* id) { return tree.getRawParameterValue (id)->load(); };
            return raw (ids::harmonicsMix) > 0.5f && raw (ids::harmonicsBypass) < 0.5f && raw (ids::bypass) < 0.5f
                && raw (ids::harmonicZone1) + raw (ids::harmonicZone2) + raw (ids::harmonicZone3) + raw (ids::harmonicZone4) > 0.5f;
        }, [] { return juce::String ("HARMONICS"); } });
    }

    // One second of a plucked bass line (A1, D2) with its harmonics, through the processor, so the
    // capture rings and the dynamic band's published gain are real.
    void playBass()
    {
        constexpr double sampleRate = 48000.0;
        constexpr int block = 512;
        processor.prepareToPlay (sampleRate, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        // The fixed seed gives the same noise on each run.
        juce::Random random (3);
        // 48000 samples are 93.75 blocks, so the loop runs 94 times and plays slightly more than a
        // second.
        for (int start = 0; start < (int) sampleRate; start += block)
        {
            for (int i = 0; i < block; ++i)
            {
                const double t = (start + i) / fs;
                // Time since the current note began. A note lasts a quarter of a second, and the
                // pitch alternates over each half second: 55 Hz first, then 73.42 Hz.
                const double note = std::fmod (t, 0.25);
                const double hz = std::fmod (t, 0.5) < 0.25 ? 55.0 : 73.42;
                double x = 0.004 * (random.nextDouble() - 0.5);
                // The highest partial is 40 * 73.42 = 2937 Hz, far below half the sample rate, so
                // nothing aliases. The second partial has about 0.4 of the first one's amplitude.
                for (int h = 1; h <= 40; ++h)
                    x += std::sin (2.0 * juce::MathConstants<double>::pi * h * hz * t) * 0.25 / std::pow (h, 1.3);
                // The decay restarts with each note and falls to exp (-1), about 0.37, by its end.
                const auto sample = (float) (x * std::exp (-4.0 * note));
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }
            processor.processBlock (buffer, midi);
        }
        // The displayed spectrum moves only part of the way to its target at each call, so one
        // call would leave it short of the captured level.
        for (int i = 0; i < 12; ++i)
            graph.compute();
    }
};
} // namespace

TEST_F (Paint, EmptyEqualiserShowsHelpTextAndAFlatCurve)
{
    const auto empty = snapshot();
    test::writeSnapshot (empty, "eqgraph-empty");
    for (const float x : { 100.0f, 400.0f, 800.0f })
    {
        const auto y = (int) plot.zeroY();
        EXPECT_GT (brightness (empty.getPixelAt ((int) x, y)), 500) << "the curve on the 0 dB line at " << x;
        // Six pixels above the line is clear of the stroke, so light here could only come from a
        // fill.
        EXPECT_LT (brightness (empty.getPixelAt ((int) x, y - 6)), 150) << "and no fill";
    }
    const int helpPixels = countPixels (empty, helpStrip(), [] (juce::Colour c) { return brightness (c) > 250; });
    EXPECT_GT (helpPixels, 200);

    // The limit is the number of bright text pixels: their dimmer, smoothed edges change too when
    // the text goes, so more pixels must differ than were counted.
    addBand (0, BandType::bell, 1000.0f, 12.0f);
    EXPECT_GT (countDifferent (empty, snapshot(), helpStrip()), helpPixels) << "the help text goes with the first band";
}

TEST_F (Paint, EqBypassDimsFillStrokeAndHandlesAndHidesTheRangeCurve)
{
    addBand (0, BandType::bell, 1000.0f, 9.0f);
    // With no static gain, this band's effect at 4 kHz comes from its dynamic range of -9 dB,
    // which keeps the range curve apart from the main one there.
    addBand (1, BandType::bell, 4000.0f, 0.0f, 2.0f);
    set (1, field::dynamic, 1.0f);
    set (1, field::range, -9.0f);
    const auto normal = snapshot();
    tree.getParameter ("fqbyp")->setValueNotifyingHost (1.0f);
    // If the switch had not reached the graph, the comparisons below would tell nothing, so the
    // test stops here.
    ASSERT_TRUE (graph.bypassButton.getToggleState());
    const auto bypassed = snapshot();
    test::writeSnapshot (bypassed, "eqgraph-bypassed");

    // Between the 0 dB line and the boosted curve, and 30 pixels to the side of the handle, so
    // that only the fill colours this pixel.
    const auto fill = pixel ({ plot.xOf (1000.0) + 30.0f, plot.zeroY() - 10.0f });
    const auto redness = [] (juce::Colour c) { return c.getRed() - c.getBlue(); };
    EXPECT_GT (redness (normal.getPixelAt (fill.x, fill.y)), redness (bypassed.getPixelAt (fill.x, fill.y)) + 20);

    // The height comes from the graph's own curve at this x, which puts the sample on the stroke,
    // away from both handles.
    const float strokeX = plot.xOf (600.0);
    const auto stroke = pixel ({ strokeX, plot.curveY (graph.curveDb (plot.freqAt (strokeX), false)) });
    EXPECT_GT (brightness (normal.getPixelAt (stroke.x, stroke.y)), brightness (bypassed.getPixelAt (stroke.x, stroke.y)) + 150);

    const auto ring = pixel (graph.centre (0).translated (0.0f, -7.0f));
    EXPECT_GT (normal.getPixelAt (ring.x, ring.y).getRed(), bypassed.getPixelAt (ring.x, ring.y).getRed() + 60);

    const auto rangeAt = pixel ({ plot.xOf (4000.0), plot.curveY (graph.curveDb (4000.0, true)) });
    // A single pixel could fall in a gap between dashes, so a box of 24 by 5 pixels around the
    // curve is searched.
    const auto dashes = juce::Rectangle<int> (rangeAt.x - 12, rangeAt.y - 2, 24, 5);
    EXPECT_GT (countPixels (normal, dashes, isWarm), 5);
    EXPECT_EQ (countPixels (bypassed, dashes, isWarm), 0);
}

TEST_F (Paint, HandleColourFollowsTheSignOfTheGain)
{
    addBand (0, BandType::bell, 300.0f, -0.04f);
    addBand (1, BandType::bell, 3000.0f, -0.06f);
    addBand (2, BandType::bell, 8000.0f, 2.0f);
    set (2, field::bypass, 1.0f);
    const auto image = snapshot();
    const auto ringTop = [&] (int band) { const auto p = pixel (graph.centre (band).translated (0.0f, -7.0f)); return image.getPixelAt (p.x, p.y); };
    EXPECT_TRUE (isWarm (ringTop (0))) << ringTop (0).toDisplayString (true);
    EXPECT_TRUE (isCool (ringTop (1))) << ringTop (1).toDisplayString (true);
    EXPECT_FALSE (isWarm (ringTop (2)) || isCool (ringTop (2))) << "a bypassed band is drawn in faint cream";
}

TEST (BandLabel, ReadsTypeFrequencyGainAndQOrSlope)
{
    struct Case
    {
        int type;
        double freq, gain, q;
        const char* text;
    };
    // A Bell goes without its type name. The unit is chosen before rounding, so 999.6 reads 1000
    // Hz and not 1.00 kHz. A pass band's q is rounded to whole sections of 12 dB/oct: 3.5 becomes
    // 4 and reads 48.
    const Case cases[] = {
        { BandType::bell, 1200.0, 3.5, 1.0, "1.20 kHz   +3.5 dB   Q 1.00" },
        { BandType::lowShelf, 80.0, 2.0, 1.0, "Low Shelf   80 Hz   +2.0 dB" },
        { BandType::highPass, 40.0, 0.0, 2.0, "High Pass   40 Hz   24 dB/oct" },
        { BandType::bell, 500.0, 0.0, 2.5, "500 Hz   0.0 dB   Q 2.50" },
        { BandType::highShelf, 6300.0, -4.2, 3.0, "High Shelf   6.30 kHz   -4.2 dB" },
        { BandType::lowPass, 999.6, 0.0, 3.5, "Low Pass   1000 Hz   48 dB/oct" },
        { BandType::air, 12000.0, -3.0, 0.7, "Air   12.00 kHz   -3.0 dB" },
    };
    for (const auto& c : cases)
    {
        qm::BandSettings band;
        band.on = true;
        band.type = c.type;
        band.freq = c.freq;
        band.gain = c.gain;
        band.q = c.q;
        EXPECT_EQ (qm::GraphPainter::labelText (band), juce::String (c.text));
    }
}

TEST_F (Paint, ValueLabelGoesBelowAHandleNearTheTopAndAboveOtherwise)
{
    // Label pixels: what hovering a band adds in the rows above and below its handle.
    const auto labelPixels = [this] (float gain)
    {
        set (0, field::gain, gain);
        // Moves the mouse off the handle first, as the previous call left it there; otherwise the
        // plain image would already hold the label.
        move ({ 5.0f, 5.0f });
        const auto plain = snapshot();
        const auto handle = graph.centre (0);
        move (handle);
        const auto hovered = snapshot();
        // The rows cover 12 to 28 pixels from the handle's centre on either side, which leaves out
        // the handle itself, whose look may change on hover.
        const auto rows = [&] (float from) { return juce::Rectangle<float> (handle.x - 100.0f, handle.y + from, 200.0f, 16.0f).toNearestInt(); };
        return std::make_pair (countDifferent (plain, hovered, rows (-28.0f)), countDifferent (plain, hovered, rows (12.0f)));
    };
    addBand (0, BandType::bell, 1000.0f, 0.0f, 30.0f);

    const auto [aboveTop, belowTop] = labelPixels (17.0f);
    EXPECT_EQ (aboveTop, 0);
    EXPECT_GT (belowTop, 100);
    const auto [aboveMiddle, belowMiddle] = labelPixels (0.0f);
    EXPECT_GT (aboveMiddle, 100);
    EXPECT_EQ (belowMiddle, 0);
}

TEST_F (Paint, OverlayCaptionsStackUpwardsTheLastInTheListLowest)
{
    const auto always = [] { return true; };
    graph.overlays.push_back ({ qm::kBlue, always, [] { return juce::String ("FIRST"); } });
    graph.overlays.push_back ({ qm::kDynOrange, always, [] { return juce::String ("SECOND"); } });
    graph.overlays.push_back ({ qm::kCyan, [] { return false; }, [] { return juce::String ("HIDDEN"); } });
    const auto image = snapshot();

    // Row 0 is the lowest, and each further row lies 15 pixels higher. SECOND takes row 0 and
    // FIRST row 1; the hidden overlay must not take up a row.
    const auto captionRow = [this] (int index) { return juce::Rectangle<int> (54, (int) plot.bottom() - 18 - 15 * index, 100, 13); };
    EXPECT_GT (countPixels (image, captionRow (0), isWarm), 20);
    EXPECT_EQ (countPixels (image, captionRow (0), isCool), 0);
    EXPECT_GT (countPixels (image, captionRow (1), isCool), 20);
    EXPECT_EQ (countPixels (image, captionRow (2), isCool) + countPixels (image, captionRow (2), isWarm), 0);
}

TEST_F (Paint, FourBandsOverAPlayingBass)
{
    addBand (0, BandType::highPass, 35.0f, 0.0f, 2.0f);
    addBand (1, BandType::lowShelf, 90.0f, 3.0f);
    addBand (2, BandType::bell, 250.0f, -3.0f, 2.0f);
    addBand (3, BandType::highShelf, 4000.0f, 2.5f);
    set (2, field::dynamic, 1.0f);
    tree.getParameter (ids::harmonicZone1)->setValueNotifyingHost (0.6f);
    addHarmonicsOverlay();
    // Needs the bands and the overlay in place first, as the dynamic gain and the captured spectra
    // come from this run.
    playBass();
    processor.auditionedBand() = 3;
    move (graph.centre (2));

    const auto image = snapshot();
    test::writeSnapshot (image, "eqgraph-bass");
    EXPECT_LT (processor.meters().eq.gainChangeDb[2].load(), -0.5f) << "the dynamic band works on the bass";
    // Starts at the floor, so a silent spectrum leaves it there and fails the check. The search
    // below 200 Hz takes in both fundamentals and their first partials.
    float loudest = qm::Analyser::floorDb;
    for (int i = 0; i < qm::GraphPlot::gridPoints; ++i)
        if (qm::GraphPlot::gridFreq (i) < 200.0)
            loudest = std::max (loudest, graph.inputSpectrum()[(size_t) i]);
    EXPECT_GT (loudest, -45.0f) << "the bass stands well above the analyser's floor";
}

TEST_F (Paint, MarqueeInProgress)
{
    addBand (0, BandType::bell, 200.0f, 6.0f);
    addBand (1, BandType::bell, 1000.0f, -6.0f);
    addBand (2, BandType::highShelf, 6000.0f, 3.0f);
    const auto before = snapshot();
    // The rectangle spans 120 to 1500 Hz, so it takes in the bands at 200 and 1000 Hz and leaves
    // out the shelf at 6 kHz.
    const juce::Point<float> from { plot.xOf (120.0), plot.top() + 10.0f }, to { plot.xOf (1500.0), plot.bottom() - 10.0f };
    press (from);
    drag (to);
    const auto image = snapshot();
    test::writeSnapshot (image, "eqgraph-marquee");

    const auto inside = pixel (from.translated (15.0f, 15.0f));
    EXPECT_GT (brightness (image.getPixelAt (inside.x, inside.y)), brightness (before.getPixelAt (inside.x, inside.y)));
    const auto edge = pixel (from.translated (0.2f, 30.0f));
    EXPECT_GT (brightness (image.getPixelAt (edge.x, edge.y)), 250) << "the outline";
    // Eleven pixels from the centre lies outside the handle's own ring, which the other tests
    // sample at seven.
    const auto ring = pixel (graph.centre (0).translated (0.0f, -11.0f));
    EXPECT_GT (brightness (image.getPixelAt (ring.x, ring.y)), brightness (before.getPixelAt (ring.x, ring.y)) + 200)
        << "grouped handles wear a ring while the rectangle is dragged";
    // The snapshot was taken in mid-drag; this ends the drag before the fixture is torn down.
    release (to);
}
