/*
 * Tests the plugin's window as a whole: the bass panel, the equaliser drawer below it, the band
 * panel that follows a selected handle, and the two stage meters. Some tests open the window bare;
 * others go through the processor's createEditor and get it inside the scaling wrapper, as a host
 * does. The drawer's state and the auditioned band live in the processor, while the scale comes
 * from a file, so these are set before the window is made. Timers are stepped by hand:
 * graph.timerCallback for the graph and window->place for the drawer.
 */
#include "window/BassPanel.h"
#include "window/BassWindow.h"
#include "widgets/Palette.h"
#include "window/ScaledEditor.h"
#include "PanelFixtures.h"
#include "Snapshots.h"
#include "../AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
namespace field = ids::band;

class Window : public ::testing::Test
{
protected:
    BassProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.parameters();

    // Removes the stored scale so that it does not reach the next test. The whole folder goes, so
    // the path has to be one that belongs to the tests alone.
    void TearDown() override { qm::uiScaleFile().getParentDirectory().deleteRecursively(); }

    std::unique_ptr<BassWindow> openWindow (bool drawerOpen)
    {
        // Set before the window is built, because the window opens in the state it finds here.
        processor.eqDrawerOpen().store (drawerOpen);
        auto window = std::make_unique<BassWindow> (processor, makeBassPanel (processor));
        window->setVisible (true);
        return window;
    }

    std::unique_ptr<juce::AudioProcessorEditor> hostEditor()
    {
        // createEditor hands over a raw pointer that the caller owns, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setVisible (true);
        return editor;
    }

    static void storeScale (const char* percent)
    {
        // The folder may be missing, as TearDown deletes it after each test. Call this before
        // opening the editor that should use the scale.
        qm::uiScaleFile().getParentDirectory().createDirectory();
        qm::uiScaleFile().replaceWithText (percent);
    }

    // Bands count from 0 here, while the texts shown to people count from 1.
    void setBand (int band, const char* name, float value)
    {
        test::setValue (tree, qm::FreeEq::pid (band, name, ids::eqPrefix), value);
    }

    // The band is switched on last, so it is not active with half of its settings in place.
    void addBand (int band, int type, float freq, float gain = 0.0f)
    {
        setBand (band, field::type, (float) type);
        setBand (band, field::frequency, freq);
        setBand (band, field::gain, gain);
        setBand (band, field::on, 1.0f);
    }

    // Presses a band's handle on the graph; the graph's timer reports the band while it is held.
    static void pressBand (BassWindow& window, int band)
    {
        auto& graph = window.eqGraph();
        // Read at the time of the press, since the handle moves with the band's frequency and
        // gain.
        const auto at = graph.centre (band);
        graph.mouseDown (test::mouseEvent (graph, at, at, false, juce::ModifierKeys::leftButtonModifier));
        graph.timerCallback();
        graph.mouseUp (test::mouseEvent (graph, at, at, false));
    }

    static void clickToggle (BassWindow& window)
    {
        test::click (window, window.drawerToggle().getBounds().getCentre());
    }
};

// innerHeight is the window's own height before scaling; width and height are those of the wrapper
// around it.
struct SizeCase
{
    const char* percent;
    bool drawerOpen;
    int innerHeight;
    int width, height; // of what the host receives
};

// The wrapper's height is the scaled inner height, rounded, plus 26 that do not scale. Closed at
// 85 %, 670 gives 569.5, which rounds to the even 570, and 596 in total. At 75 % it gives 502.5,
// which rounds to the even 502, and 528 in total.
const SizeCase sizeCases[] = {
    { "100", false, 670, 884, 696 },  { "100", true, 994, 884, 1020 },
    { "85", false, 670, 751, 596 },   { "85", true, 994, 751, 871 },   // 844.9 rounds to 845
    { "75", false, 670, 663, 528 },   { "75", true, 994, 663, 772 },   // 745.5 rounds to the even 746
};
} // namespace

TEST_F (Window, HostReceivesTheWindowInsideTheScalingWrapper)
{
    for (const auto& c : sizeCases)
    {
        storeScale (c.percent);
        processor.eqDrawerOpen().store (c.drawerOpen);
        const auto editor = hostEditor();
        ASSERT_NE (dynamic_cast<qm::ScaledEditor*> (editor.get()), nullptr);
        // The wrapper holds the window as its first child; the tests that go through hostEditor
        // reach it this way.
        auto* window = dynamic_cast<BassWindow*> (editor->getChildComponent (0));
        ASSERT_NE (window, nullptr);

        EXPECT_EQ (window->getWidth(), 884) << c.percent;
        EXPECT_EQ (window->getHeight(), c.innerHeight) << c.percent << (c.drawerOpen ? " open" : " closed");
        EXPECT_EQ (editor->getWidth(), c.width) << c.percent;
        EXPECT_EQ (editor->getHeight(), c.height) << c.percent << (c.drawerOpen ? " open" : " closed");
    }
}

TEST_F (Window, OpeningTheDrawerGrowsTheEditorAndTheWrapper)
{
    for (const char* percent : { "100", "85", "75" })
    {
        storeScale (percent);
        processor.eqDrawerOpen().store (false);
        const auto editor = hostEditor();
        auto& window = *dynamic_cast<BassWindow*> (editor->getChildComponent (0));
        const float factor = dynamic_cast<qm::ScaledEditor&> (*editor).factor();
        const int closedHeight = editor->getHeight();

        clickToggle (window);

        EXPECT_TRUE (processor.eqDrawerOpen().load());
        EXPECT_EQ (window.getHeight(), 670 + 324);
        // The two heights are rounded separately, so the growth can be off by one: at 75 % it is
        // 772 - 528 = 244 against 324 x 0.75 = 243.
        EXPECT_NEAR (editor->getHeight() - closedHeight, 324.0f * factor, 1.0f) << percent;
        EXPECT_EQ (window.drawerToggle().getButtonText(), juce::String::fromUTF8 ("EQ \xe2\x96\xb4"));

        clickToggle (window);
        EXPECT_FALSE (processor.eqDrawerOpen().load());
        // Must match exactly, so that opening and closing again and again does not let the size
        // creep.
        EXPECT_EQ (editor->getHeight(), closedHeight);
        EXPECT_EQ (window.drawerToggle().getButtonText(), juce::String::fromUTF8 ("EQ \xe2\x96\xbe"));
    }
}

TEST_F (Window, ANarrowPanelWidensToTheDrawersMinimum)
{
    // Two columns make a panel narrower than the drawer's minimum of 850, which the assertion
    // below confirms before the test relies on it.
    const juce::StringArray twoColumns { "sub", "lock" };
    auto panel = std::make_unique<qm::Editor> (processor, tree, twoColumns, "Bass", "GR", [] { return 0.0f; }, 24.0f);
    // Read now, because the panel is moved into the drawer below.
    const int panelWidth = panel->getWidth();
    ASSERT_LT (panelWidth, 850);

    processor.eqDrawerOpen().store (true);
    qm::EqDrawer drawer (processor, std::move (panel), tree, processor.meters().capture, processor.eqDrawerOpen(),
                         &processor.auditionedBand(), &processor.meters().eq);
    EXPECT_EQ (drawer.getWidth(), 850);
    EXPECT_EQ (drawer.eqGraph().getWidth(), 850);

    processor.eqDrawerOpen().store (false);
    // The flag was changed directly and not through the toggle, so the layout has to be run by
    // hand to take it up. Closed, the minimum no longer applies and the panel's own width returns.
    drawer.layout();
    EXPECT_EQ (drawer.getWidth(), panelWidth);

    processor.eqDrawerOpen().store (true);
    const auto wide = openWindow (true);
    EXPECT_EQ (wide->getWidth(), 884) << "a panel wider than the minimum keeps its width";
}

TEST_F (Window, ReopeningShowsTheDrawerAsItWasLeft)
{
    for (const bool open : { true, false })
    {
        // Each pass makes a new window on the same processor, so the drawer's state can come only
        // from the processor's flag.
        const auto window = openWindow (open);
        EXPECT_EQ (window->eqGraph().isVisible(), open);
        EXPECT_EQ (window->drawerToggle().getToggleState(), open);
        EXPECT_EQ (window->drawerToggle().getButtonText(), juce::String::fromUTF8 (open ? "EQ \xe2\x96\xb4" : "EQ \xe2\x96\xbe"));
    }
}

TEST_F (Window, ClosingUnbindsTheBandPanelUntilABandIsPressedAgain)
{
    addBand (2, qm::FreeEq::bell, 500.0f, 3.0f);
    const auto window = openWindow (true);
    // Held through the whole test: closing the drawer hides the band panel and sets its band to -1
    // but does not destroy it.
    auto& bandPanel = *window->bandPanel();

    pressBand (*window, 2);
    EXPECT_TRUE (bandPanel.isVisible());
    EXPECT_EQ (bandPanel.band(), 2);

    clickToggle (*window);
    EXPECT_FALSE (bandPanel.isVisible());
    EXPECT_EQ (bandPanel.band(), -1);

    clickToggle (*window);
    // Runs the drawer's tick after reopening, which would bring the panel back if the old
    // selection had survived.
    window->place();
    EXPECT_FALSE (bandPanel.isVisible()) << "hidden until a band is pressed";

    // Presses the same band as before. If the closed drawer still remembered it as selected, the
    // press could pass for no change and show nothing.
    pressBand (*window, 2);
    EXPECT_TRUE (bandPanel.isVisible()) << "the same band shows again";
    EXPECT_EQ (bandPanel.band(), 2);
}

// A trackpad's tap presses and releases within a few milliseconds, with no tick of any timer in
// between: the band it presses or adds is selected all the same.
TEST_F (Window, ATapSelectsTheBandItPressesOrAdds)
{
    addBand (2, qm::FreeEq::bell, 500.0f, 3.0f);
    const auto window = openWindow (true);
    auto& graph = window->eqGraph();
    auto& bandPanel = *window->bandPanel();
    // Built with the graph's own size, so that a frequency maps to the same x as on the graph.
    const qm::GraphPlot plot (graph.getWidth(), graph.getHeight());

    struct Case
    {
        const char* name;
        juce::Point<float> at;
        int selected;
    };
    // New bands take the lowest free index. Band index 2 is in use from the start, so the first
    // one added becomes 0 and the second 1.
    const Case cases[] = {
        { "band 2's handle", graph.centre (2), 2 },
        { "the flat curve at 5 kHz, where band 1 is added", { plot.xOf (5000.0), plot.zeroY() }, 0 },
        { "band 2's handle again", graph.centre (2), 2 },
        { "the left edge, where a High Pass is added", { plot.left() + 10.0f, plot.zeroY() + 40.0f }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        graph.mouseDown (test::mouseEvent (graph, c.at, c.at, false, juce::ModifierKeys::leftButtonModifier));
        graph.mouseUp (test::mouseEvent (graph, c.at, c.at, false));
        EXPECT_TRUE (bandPanel.isVisible());
        EXPECT_EQ (bandPanel.band(), c.selected);
    }
    // Where the press lands decides the type: the one near the left edge made a High Pass and not
    // a bell.
    EXPECT_EQ (test::valueOf (tree, qm::FreeEq::pid (1, field::type, ids::eqPrefix)), (float) qm::FreeEq::highPass);
}

TEST_F (Window, BandPanelFollowsItsHandleAndStaysInsideTheEditor)
{
    // An expectedLeft of -1 means that no edge is in the way, so the panel is centred under its
    // handle.
    struct Case
    {
        float freq;
        bool dynamic;
        int expectedLeft;
    };
    // Far left: 10 from the left. Far right: 10 from the right, collapsed (226) or expanded (830).
    const Case cases[] = { { 20.0f, false, 10 }, { 20000.0f, false, 884 - 226 - 10 }, { 20000.0f, true, 884 - 830 - 10 },
                           { 1000.0f, false, -1 } };
    addBand (0, qm::FreeEq::bell, 20.0f, 3.0f);
    const auto window = openWindow (true);
    auto& bandPanel = *window->bandPanel();

    for (const auto& c : cases)
    {
        setBand (0, field::frequency, c.freq);
        setBand (0, field::dynamic, c.dynamic ? 1.0f : 0.0f);
        pressBand (*window, 0);
        // Places the panel again after the press, since switching the dynamic part on or off
        // changes its width and with it the clamped position.
        window->place();

        const int expected = c.expectedLeft >= 0 ? c.expectedLeft
                                                 : juce::roundToInt (window->eqGraph().centre (0).x) - bandPanel.getWidth() / 2;
        EXPECT_EQ (bandPanel.getX(), expected) << c.freq;
        // The height does not depend on the band: 254 below the drawer's top edge, which is at
        // 670.
        EXPECT_EQ (bandPanel.getY(), 670 + 254);
    }
}

TEST_F (Window, ABandSwitchedOffHidesItsPanelAndBringsBackTheHint)
{
    addBand (1, qm::FreeEq::bell, 300.0f, -4.0f);
    const auto window = openWindow (true);
    pressBand (*window, 1);
    ASSERT_TRUE (window->bandPanel()->isVisible());

    // Right of the band panel (under a handle at 300 Hz) but within the centred hint's text.
    const juce::Rectangle<int> hintPart (480, 670 + 250, 120, 66);
    // Makes sure that the band panel does not reach into the counted area, where its own text
    // would pass for the hint.
    ASSERT_LT (window->bandPanel()->getRight(), hintPart.getX());
    const auto textPixels = [&hintPart] (const juce::Image& image)
    {
        // Counts pixels with a channel above a quarter of full scale. The empty ground stays below
        // that, so a count of 0 means no text.
        int count = 0;
        for (int y = hintPart.getY(); y < hintPart.getBottom(); ++y)
            for (int x = hintPart.getX(); x < hintPart.getRight(); ++x)
                count += image.getPixelAt (x, y).getBrightness() > 0.25f ? 1 : 0;
        return count;
    };
    EXPECT_EQ (textPixels (test::snapshot (*window)), 0) << "no hint while a band's panel shows";

    setBand (1, field::on, 0.0f);
    window->place(); // the drawer's 66 ms tick
    EXPECT_FALSE (window->bandPanel()->isVisible());
    EXPECT_GT (textPixels (test::snapshot (*window)), 30) << "the hint's text";
}

// The window painted the way a screen keeps it: from an image of it that is redrawn only where
// something asked for a repaint, so what nobody repaints stays on the screen as it was.
TEST_F (Window, TheHintGoesAsSoonAsABandsPanelShows)
{
    addBand (1, qm::FreeEq::bell, 300.0f, -4.0f);
    const auto window = openWindow (true);
    // A plain parent that does not own the window. Declared after it, it is destroyed first, and
    // the window outlives it.
    juce::Component screen;
    screen.setSize (window->getWidth(), window->getHeight());
    screen.addAndMakeVisible (*window);
    window->setBufferedToImage (true);

    // Right of the band panel (under a handle at 300 Hz) but within the centred hint's text.
    const juce::Rectangle<int> hintPart (480, 670 + 250, 120, 66);
    const auto textPixels = [&hintPart] (const juce::Image& image)
    {
        int count = 0;
        for (int y = hintPart.getY(); y < hintPart.getBottom(); ++y)
            for (int x = hintPart.getX(); x < hintPart.getRight(); ++x)
                count += image.getPixelAt (x, y).getBrightness() > 0.25f ? 1 : 0;
        return count;
    };
    // This first snapshot also fills the window's stored image with the hint. Without it there
    // would be nothing stale to find after the press.
    ASSERT_GT (textPixels (test::snapshot (screen)), 30) << "the hint, with no band selected";

    // No call to place follows, so the repaint that clears the hint has to come from the press and
    // the graph's tick.
    pressBand (*window, 1);
    ASSERT_TRUE (window->bandPanel()->isVisible());
    ASSERT_LT (window->bandPanel()->getRight(), hintPart.getX());
    const auto selected = test::snapshot (screen);
    test::writeSnapshot (selected, "window-band-selected-after-hint");
    EXPECT_EQ (textPixels (selected), 0) << "no hint left beside the band panel";

    setBand (1, field::on, 0.0f);
    window->place(); // the drawer's 66 ms tick
    EXPECT_GT (textPixels (test::snapshot (screen)), 30) << "the hint is back with the panel gone";
}

TEST_F (Window, HarmonicsOverlayShowsOnlyWhileTheHarmonicsWork)
{
    const auto window = openWindow (true);
    // Asserted and not just expected, because the next line takes the first element.
    ASSERT_EQ (window->eqGraph().overlays.size(), 1u);
    const auto& overlay = window->eqGraph().overlays.front();
    EXPECT_EQ (overlay.colour, 0xffff9f43u);
    EXPECT_EQ (overlay.name(), "HARMONICS");

    EXPECT_FALSE (overlay.active()) << "all zone amounts at 0";
    // An amount of 1 in a single zone is enough, and active() answers with the present settings
    // without a tick.
    test::setValue (tree, ids::harmonicZone2, 1.0f);
    EXPECT_TRUE (overlay.active());
    for (const char* off : { ids::harmonicsBypass, ids::bypass })
    {
        test::setValue (tree, off, 1.0f);
        EXPECT_FALSE (overlay.active()) << off;
        // Set back before the next pass, so that each of the two switches is shown to work by
        // itself.
        test::setValue (tree, off, 0.0f);
    }
    // With both bypasses off and the zone still at 1, a mix of 0 alone turns the overlay off.
    test::setValue (tree, ids::harmonicsMix, 0.0f);
    EXPECT_FALSE (overlay.active());
}

TEST_F (Window, StageWidgetsSitOnThePanelAndTheGraph)
{
    const auto window = openWindow (true);
    EXPECT_EQ (window->lockMeter().getParentComponent(), &window->knobPanel());
    EXPECT_EQ (window->compMeter().getParentComponent(), &window->knobPanel());
    // The casts give the list one element type; pointers to two different meter classes could not
    // share it.
    for (juce::Component* meter : { (juce::Component*) &window->lockMeter(), (juce::Component*) &window->compMeter() })
    {
        // Both start as true, so the check fails if the call does not write them.
        bool self = true, children = true;
        meter->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children) << "clicks go through the meters to the knobs";
    }

    auto& graph = window->eqGraph();
    EXPECT_EQ (window->harmonicZones().getParentComponent(), &graph);
    EXPECT_EQ (window->driveRange().getParentComponent(), &graph);
    // A higher child index is painted later and gets the mouse first. The two cover the same area,
    // so the order decides which one a click reaches.
    EXPECT_GT (graph.getIndexOfChildComponent (&window->driveRange()), graph.getIndexOfChildComponent (&window->harmonicZones()))
        << "the drive range lies on top";
    EXPECT_EQ (window->harmonicZones().getBounds(), graph.getLocalBounds());
    EXPECT_EQ (window->driveRange().getBounds(), graph.getLocalBounds());
}

// Beside their knobs on the 884 x 670 panel: Low Gain's knob is at (398, 96, 104, 104), Sub
// Filter's at (190, 96) and Mix's at (190, 388). The window's layout places them, from the first
// frame on; their ticks only repaint.
TEST_F (Window, MetersSitBesideTheirKnobs)
{
    const auto window = openWindow (false);
    auto& lock = window->lockMeter();
    auto& comp = window->compMeter();
    // Comes to (528, 66, 276, 170). 528 is 26 right of Low Gain's knob, and the width is counted
    // from Sub Filter's centre at 242 and that knob's right edge at 502: 242 - 502 + 536 = 276.
    const juce::Rectangle<int> lockPlace (398 + 104 + 26, 96 - 30, 190 + 52 - 502 + 536, 104 + 66);
    // Comes to (508, 368, 296, 154), with x counted from the centre of Mix's knob at 242. Both
    // sizes are the ones that StageMetersTest.cpp gives the meters.
    const juce::Rectangle<int> compPlace (190 + 52 + 266, 388 - 20, 296, 104 + 50);
    EXPECT_EQ (lock.getBounds(), lockPlace);
    EXPECT_EQ (comp.getBounds(), compPlace);

    // Moved away on purpose, so that a tick that placed the meters would show up as a change.
    const juce::Rectangle<int> elsewhere (0, 0, 10, 10);
    lock.setBounds (elsewhere);
    comp.setBounds (elsewhere);
    lock.timerCallback();
    comp.timerCallback();
    EXPECT_EQ (lock.getBounds(), elsewhere) << "a tick does not move a meter";
    EXPECT_EQ (comp.getBounds(), elsewhere);

    // The drawer adds its height below the knob panel, so the meters must return to the same
    // places with it open.
    processor.eqDrawerOpen().store (true);
    window->layout();
    EXPECT_EQ (lock.getBounds(), lockPlace) << "the window's layout does";
    EXPECT_EQ (comp.getBounds(), compPlace);
}

TEST_F (Window, MetersStayWhereTheyAreWithoutTheirKnobs)
{
    // The Low Lock meter is placed by Low Gain and Sub Filter, the compressor meter by Mix. With
    // Sub Filter and Mix left out, both lack a knob they need.
    const juce::StringArray noSubNorMix { ids::lowGain, ids::threshold };
    BassWindow window (processor, std::make_unique<qm::Editor> (processor, tree, noSubNorMix, "Bass", "GR", [] { return 0.0f; }, 24.0f));
    window.lockMeter().setBounds (1, 2, 3, 4);
    window.compMeter().setBounds (5, 6, 7, 8);

    // Has to cope with the missing knobs and leave the bounds as they are, not move a meter to
    // some default place.
    window.layout();
    EXPECT_EQ (window.lockMeter().getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_EQ (window.compMeter().getBounds(), juce::Rectangle<int> (5, 6, 7, 8));
}

TEST_F (Window, DrawerAndBandPanelTicksAllocateNothingAfterTheFirst)
{
    addBand (2, qm::FreeEq::bell, 700.0f, -3.0f);
    setBand (2, field::dynamic, 1.0f);
    const auto window = openWindow (true);
    pressBand (*window, 2);
    // One round before counting, so that whatever is set up on first use does not count.
    window->place();
    window->bandPanel()->timerCallback();

    long allocations = 0;
    for (int i = 0; i < 30; ++i)
    {
        // Outside the counted part, because changing a parameter may allocate on its own account.
        setBand (2, field::frequency, 600.0f + 10.0f * (float) i); // the handle moves, and the panel with it
        // A new count per pass, read before it goes out of scope, so that just the two calls below
        // are measured.
        const ScopedAllocationCount count;
        window->place();
        window->bandPanel()->timerCallback();
        allocations += count.count();
    }
    EXPECT_EQ (allocations, 0);
}

TEST_F (Window, ClosingTheEditorEndsAnAudition)
{
    addBand (3, qm::FreeEq::bell, 800.0f, 2.0f);
    {
        const auto editor = hostEditor();
        // Set while the editor is open. The end of this block destroys the editor, but the
        // processor lives on and would keep the audition.
        processor.auditionedBand().store (3);
    }
    // -1 stands for no auditioned band.
    EXPECT_EQ (processor.auditionedBand().load(), -1);
}

// The meters read what the compressor publishes, so they show a reduction keyed from the
// sidechain: a quiet bass, and a kick on the key in the middle of its burst.
TEST_F (Window, MetersShowTheReductionKeyedFromTheSidechain)
{
    // Two stereo inputs, the main one and the key, which the buffer below carries as channels 0
    // and 1 and channels 2 and 3. The layout has to be set before prepareToPlay.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    test::setValue (tree, ids::sideChainKey, 1.0f);
    test::setValue (tree, ids::threshold, -40.0f);
    test::setValue (tree, ids::ratio, 10.0f);
    processor.prepareToPlay (48000.0, 480);

    juce::AudioBuffer<float> buffer (4, 480);
    juce::MidiBuffer midi;
    // 110 blocks of 480 samples at 48 kHz make 1.1 seconds. The kick fills the last ten blocks,
    // 100 ms or six periods of 60 Hz, so processing stops while it still sounds. n runs on across
    // the blocks and keeps the sines free of jumps.
    for (int block = 0, n = 0; block < 110; ++block)
    {
        for (int i = 0; i < 480; ++i, ++n)
        {
            const float bass = 0.06f * (float) std::sin (juce::MathConstants<double>::twoPi * 100.0 * n / 48000.0);
            const float kick = block < 100 ? 0.0f : 0.15f * (float) std::sin (juce::MathConstants<double>::twoPi * 60.0 * n / 48000.0);
            // All four channels are written again for each block, because processBlock works in
            // place and leaves its output in the buffer.
            for (int c = 0; c < 4; ++c)
                buffer.setSample (c, i, c < 2 ? bass : kick);
        }
        processor.processBlock (buffer, midi);
    }
    // Read before the editor opens, as the value that both displays have to reach.
    const float reduction = processor.meters().compGrHold.load();
    ASSERT_TRUE (reduction > 6.0f && reduction < 20.0f) << reduction << " dB: well within the needle's scale";

    processor.eqDrawerOpen().store (false);
    const auto editor = hostEditor();
    auto& window = *dynamic_cast<BassWindow*> (editor->getChildComponent (0));
    // At the 45 % rise per tick that StageMetersTest.cpp checks, 20 ticks leave 0.55 to the 20th,
    // a few millionths, of the gap. That is far inside the tolerance of 0.1 dB.
    for (int tick = 0; tick < 20; ++tick)
    {
        window.compMeter().timerCallback();
        window.knobPanel().timerCallback();
    }
    EXPECT_NEAR (window.compMeter().needleDb(), reduction, 0.1f);
    EXPECT_NEAR (window.knobPanel().meterShown, reduction, 0.1f);
    test::writeSnapshot (test::snapshot (*editor), "window-external-key");
}

// Mostly writes images for people to look at; the one value checked is the scaled width. The
// bands, the harmonics and the drive are set first so that the graph has something to show.
TEST_F (Window, Renders)
{
    addBand (0, qm::FreeEq::highPass, 35.0f);
    addBand (1, qm::FreeEq::bell, 120.0f, 4.0f);
    addBand (2, qm::FreeEq::bell, 700.0f, -3.0f);
    setBand (2, field::dynamic, 1.0f);
    test::setValue (tree, ids::harmonicZone2, 60.0f);
    test::setValue (tree, ids::drive, 30.0f);

    storeScale ("100");
    processor.eqDrawerOpen().store (false);
    // The editor is a temporary that is gone at the end of this statement, before the drawer's
    // flag changes.
    test::writeSnapshot (test::snapshot (*hostEditor()), "window-closed");

    processor.eqDrawerOpen().store (true);
    {
        const auto editor = hostEditor();
        auto& window = *dynamic_cast<BassWindow*> (editor->getChildComponent (0));
        pressBand (window, 2);
        window.lockMeter().timerCallback();
        window.compMeter().timerCallback();
        test::writeSnapshot (test::snapshot (*editor), "window-open-band-selected");
    }

    storeScale ("75");
    const auto small = hostEditor();
    // 884 x 0.75 = 663.
    EXPECT_EQ (small->getWidth(), 663);
    test::writeSnapshot (test::snapshot (*small), "window-75");
}

// A program or an A/B switch replaces the settings as a whole: the graph's undo steps, taken from
// the settings before, go with them.
TEST_F (Window, AProgramOrASlotSwitchForgetsTheGraphsUndoSteps)
{
    const auto window = openWindow (true);
    auto& graph = window->eqGraph();
    // A whole gesture, from press over a move of 40 px left and 10 px down to release, followed by
    // a tick of the graph. It has to leave one change that can be undone.
    const auto dragFirstBand = [&graph]
    {
        const auto at = graph.centre (0);
        const auto to = at.translated (-40.0f, 10.0f);
        graph.mouseDown (test::mouseEvent (graph, at, at, false, juce::ModifierKeys::leftButtonModifier));
        graph.mouseDrag (test::mouseEvent (graph, to, at, true, juce::ModifierKeys::leftButtonModifier));
        graph.mouseUp (test::mouseEvent (graph, to, at, true));
        graph.timerCallback();
    };
    // std::function gives the two lambdas a common type, so that one loop can run both.
    const std::pair<const char*, std::function<void()>> replacements[] = {
        { "program", [this] { processor.setCurrentProgram (3); } },
        { "slot", [this] { processor.abSlots().swap(); } },
    };
    for (const auto& [name, replace] : replacements)
    {
        // Set up again in each pass, because the replacement before it has changed the settings,
        // the band among them.
        addBand (0, qm::FreeEq::bell, 1000.0f, 3.0f);
        dragFirstBand();
        ASSERT_TRUE (graph.undoButton.isEnabled()) << name;

        replace();
        // Checked before and after a tick: the steps have to go at once, and the tick must not
        // record the replaced settings as a new step.
        EXPECT_FALSE (graph.undoButton.isEnabled()) << name;
        graph.timerCallback();
        EXPECT_FALSE (graph.undoButton.isEnabled()) << name;
    }
}

// Whatever a user can press or turn in the window, a band's panel included, says what it does when
// the mouse rests on it.
TEST_F (Window, EveryControlHasATooltip)
{
    addBand (2, qm::FreeEq::bell, 700.0f, -3.0f);
    setBand (2, field::dynamic, 1.0f);
    processor.eqDrawerOpen().store (true);
    const auto editor = hostEditor();
    // Brings up the band panel, expanded by the dynamic setting above. While hidden, it would be
    // left out of the walk below.
    pressBand (*dynamic_cast<BassWindow*> (editor->getChildComponent (0)), 2);

    int controls = 0;
    // A std::function, because the lambda has to call itself by name for the children.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
    {
        // Skips a hidden component together with its children, since the mouse cannot rest on
        // them.
        if (! component.isVisible())
            return;
        auto* client = dynamic_cast<juce::SettableTooltipClient*> (&component);
        // Buttons and sliders count as controls here; other components are passed over, but their
        // children are still visited.
        if (client != nullptr && (dynamic_cast<juce::Button*> (&component) != nullptr || dynamic_cast<juce::Slider*> (&component) != nullptr))
        {
            ++controls;
            EXPECT_TRUE (client->getTooltip().isNotEmpty())
                << typeid (component).name() << " \"" << component.getName() << "\" at " << component.getScreenBounds().toString();
        }
        for (auto* child : component.getChildren())
            visit (*child);
    };
    visit (*editor);
    // Guards against a walk that finds few or no controls, which would pass without having checked
    // much.
    EXPECT_GT (controls, 30);
}
