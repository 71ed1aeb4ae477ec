/*
 * Checks two mouse-sensitive layers laid over an equaliser graph: the harmonic zone bars with
 * their split handles, and the drive's low and high range edges. The fixture stacks both layers on
 * the graph, and its helpers turn parameter values into pixel positions, then deliver mouse events
 * to whichever component the graph finds at a point. Tests read results back as parameter values,
 * gesture counts, cursors or rendered pixels. Much of the checking is about who gets the mouse: a
 * layer may recognise an item at a point and still leave that point to the graph's own handles,
 * curve or edge zones.
 */
#include "../AllocationCounter.h"
#include "../eqgraph/GraphFixture.h"
#include "PanelFixtures.h"
#include "Snapshots.h"
#include "window/HarmZones.h"
#include "widgets/Palette.h"
#include "window/RangeBars.h"

#include <cmath>

namespace
{
constexpr juce::uint32 drivePurple = 0xffc77dff;
// Ordered by frequency, so the index of an id is also the zone index that itemAt returns for its
// bar.
const char* const zoneIds[] = { ids::harmonicZone1, ids::harmonicZone2, ids::harmonicZone3, ids::harmonicZone4 };

// The harmonic zones and the drive's range bars on a graph set up as the drawer sets it up, in
// the order the window stacks them: the range bars on top.
class ZoneLayers : public graphtest::GraphFixture
{
protected:
    HarmZones zones { tree, graph };
    RangeBars bars { tree, graph, ids::driveLowLimit, ids::driveHighLimit, ids::drive, ids::driveBypass, drivePurple, "DRIVE" };
    graphtest::GestureLog gestures;

    // Bars of the zones, for the graph's 250 px height: plot height 186, bases at 16 + 186 - 3 -
    // 0.144 x 186 and 100 % 0.336 x 186 tall.
    const float barBase = 16.0f + 186.0f - 3.0f - 0.144f * 186.0f;
    const float fullScale = 0.336f * 186.0f;

    ZoneLayers()
    {
        // JUCE puts a later child in front of earlier ones, so getComponentAt asks the bars first,
        // then the zones, then falls back to the graph itself. Swapping these two calls would
        // change who wins where the layers overlap.
        graph.addAndMakeVisible (zones);
        graph.addAndMakeVisible (bars);
        processor.addListener (&gestures);
    }

    // The gesture log is a member of this class and is destroyed before the inherited processor,
    // so it has to be taken off the listener list here or the processor would keep a dangling
    // pointer.
    ~ZoneLayers() override { processor.removeListener (&gestures); }

    float mainValue (const char* id) { return test::valueOf (tree, id); }
    void setMain (const char* id, float value) { test::setValue (tree, id, value); }
    // Gives the key under which the gesture log counts a parameter. The id must exist, because the
    // looked-up parameter is dereferenced without a check.
    int indexOf (const char* id) const { return tree.getParameter (id)->getParameterIndex(); }

    // Percent to y, with y growing downwards: the base is at about 172.2 and full scale is about
    // 62.5 px, so 50 % gives about 141.0 and 100 % about 109.7.
    float barTop (float percent) const { return barBase - fullScale * percent / 100.0f; }
    // The height at which split handles are grabbed, halfway up a strip about 20 px tall: the
    // cases below find a split 19 px above the plot's foot and none at 21 px.
    float splitStrip() const { return plot.bottom() - 10.0f; }
    // A height at which a drive edge can be grabbed by its line: below the tab at its top, above
    // the flat curve, and well inside the upper 55 % of the plot where edges respond.
    float edgeRow() const { return plot.top() + 30.0f; }
    // Averages pixel positions, not frequencies, so the result is the visual middle of a zone.
    float middleOf (double lowHz, double highHz) const { return (plot.xOf (lowHz) + plot.xOf (highHz)) / 2.0f; }
    // Reads the parameter at the time of the call, so the point goes stale once the split moves.
    // Tests that drag take it before the press.
    juce::Point<float> splitHandle (const char* id) { return { plot.xOf (mainValue (id)), splitStrip() }; }
    juce::Point<float> driveEdge (const char* id) { return { plot.xOf (mainValue (id)), edgeRow() }; }

    // Builds a left-button event in the coordinates of c. Graph points can be passed unchanged
    // because the layers fill the graph from its origin. The press position is set to p as well,
    // so a drag event reports no distance from its start, and a component has to remember the
    // press itself.
    static juce::MouseEvent on (juce::Component& c, juce::Point<float> p, int clicks = 1)
    {
        const auto time = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &c, &c, time, p, time, clicks, false };
    }

    // A press, a drag in two steps and a release, delivered to the layer under the press, as the
    // framework would deliver them: a click there that no layer takes goes to the graph.
    juce::Component* dragAcross (juce::Point<float> from, juce::Point<float> to)
    {
        // The target is chosen once, at the press, and keeps receiving the drag and the release
        // even when they land over something else. It is returned so that a test can check who
        // took the press. The start must lie inside the graph, or there is no component to send
        // to.
        auto* target = graph.getComponentAt (from);
        target->mouseDown (on (*target, from));
        target->mouseDrag (on (*target, (from + to) / 2.0f));
        target->mouseDrag (on (*target, to));
        target->mouseUp (on (*target, to));
        return target;
    }

    // Two presses and releases, then the double click, in the order the framework sends them.
    void doubleClick (juce::Point<float> p)
    {
        // One target for the whole sequence, even if the first click changes what lies at the
        // point. The second press and release carry a click count of 2, as does the double click
        // itself.
        auto* target = graph.getComponentAt (p);
        target->mouseDown (on (*target, p));
        target->mouseUp (on (*target, p));
        target->mouseDown (on (*target, p, 2));
        target->mouseUp (on (*target, p, 2));
        target->mouseDoubleClick (on (*target, p, 2));
    }

    // A click where the framework would deliver it, and the cursor shown at a point once the mouse
    // has moved there: those of whatever takes the mouse at that point.
    void clickAt (juce::Point<float> p)
    {
        auto* target = graph.getComponentAt (p);
        target->mouseDown (on (*target, p));
        target->mouseUp (on (*target, p));
    }

    juce::MouseCursor cursorAt (juce::Point<float> p)
    {
        auto* target = graph.getComponentAt (p);
        // The move has to come first, since the zones and the graph choose their cursor by what
        // lies under the mouse.
        target->mouseMove (on (*target, p));
        return target->getMouseCursor();
    }

    juce::Image render() { return snapshot(); }

    // The graph rendered with and without a layer, to tell what the layer adds.
    juce::Image renderWithout (juce::Component& layer)
    {
        // Leaves the layer visible afterwards whatever it was before, so a layer that a test has
        // hidden on purpose must not be passed here.
        layer.setVisible (false);
        auto image = render();
        layer.setVisible (true);
        return image;
    }

    // Exact comparison with no colour tolerance, over the size of the first image. Both images are
    // expected to come from the same graph at one size.
    static bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // Asks the layer's hitTest directly, so stacking plays no part. It samples one pixel in two
    // each way, which is fine enough for items that reach several pixels to either side of their
    // line.
    bool anyHitOn (juce::Component& layer) const
    {
        for (int y = 0; y < graphtest::height; y += 2)
            for (int x = 0; x < graphtest::width; x += 2)
                if (layer.hitTest (x, y))
                    return true;
        return false;
    }
};
} // namespace

TEST_F (ZoneLayers, HarmonicZonesHideAndLetClicksThroughWhileHarmonicsOrPluginAreBypassed)
{
    setMain (ids::harmonicZone2, 60.0f);
    // At 60 % the bar top is 25 px below the flat curve (0.4 x 62.5), outside the 12 px that
    // belong to the graph. The assertions below prove that both points are the zones' beforehand,
    // so the checks in the loop mean something.
    const juce::Point<float> bar { middleOf (250.0, 700.0) - 20.0f, barTop (60.0f) };
    ASSERT_EQ (graph.getComponentAt (bar), &zones);
    ASSERT_EQ (graph.getComponentAt (splitHandle (ids::harmonicSplit1)), &zones);

    for (const char* off : { ids::harmonicsBypass, ids::bypass })
    {
        SCOPED_TRACE (off);
        setMain (off, 1.0f);
        EXPECT_FALSE (anyHitOn (zones));
        EXPECT_EQ (graph.getComponentAt (bar), &graph);
        EXPECT_TRUE (sameImages (render(), renderWithout (zones)));
        // Switched back so that the next round tests the other bypass by itself.
        setMain (off, 0.0f);
    }
}

TEST_F (ZoneLayers, RangeBarsHideAndLetClicksThroughWithDriveOffOrBypassed)
{
    // Moves the low edge away from its default of 30 Hz, where it lies in the graph's left edge
    // zone and would give up this point.
    setMain (ids::driveLowLimit, 100.0f);
    setMain (ids::drive, 50.0f);
    ASSERT_EQ (graph.getComponentAt (driveEdge (ids::driveLowLimit)), &bars);

    struct Case { const char* name; float drive, bypass; };
    // The second case keeps the drive at 50 %, so the bypass alone has to hide the bars.
    for (const auto& c : { Case { "drive at 0 %", 0.0f, 0.0f }, Case { "drive bypassed", 50.0f, 1.0f } })
    {
        SCOPED_TRACE (c.name);
        setMain (ids::drive, c.drive);
        setMain (ids::driveBypass, c.bypass);
        EXPECT_FALSE (anyHitOn (bars));
        EXPECT_NE (graph.getComponentAt (driveEdge (ids::driveLowLimit)), &bars);
        EXPECT_TRUE (sameImages (render(), renderWithout (bars)));
    }
}

TEST_F (ZoneLayers, TakeTheMouseOnlyOnTheirItems)
{
    setMain (ids::harmonicZone3, 40.0f);
    setMain (ids::drive, 50.0f);
    setMain (ids::driveLowLimit, 100.0f);
    setMain (ids::driveHighLimit, 5000.0f);
    const float inZone3 = middleOf (700.0, 2000.0) - 20.0f;
    const float handle1 = plot.xOf (250.0);

    // An item's point that lies within 12 px of the flat response curve is the graph's.
    struct Case { const char* name; juce::Point<float> at; int zoneItem, edge; bool onCurve = false; };
    // Several cases come in pairs on either side of a limit: a bar top answers 6.5 px away but not
    // 7.5, a split 5.5 px but not 6.5, a drive edge 6.5 px but not 7.5. The high edge at 55 % of
    // the plot is at y = 118.3, about 9 px from the flat curve near 109.7, hence the graph's; at
    // 40 % it is at 90.4, about 19 px away, and stays with the bars.
    const Case cases[] = {
        { "zone 3's bar top", { inZone3, barTop (40.0f) + 6.5f }, 2, -1 },
        { "7.5 px off zone 3's bar top", { inZone3, barTop (40.0f) + 7.5f }, -1, -1 },
        { "zone 1's empty bar at its base", { middleOf (80.0, 250.0), barBase - 3.0f }, 0, -1 },
        { "split 1 in the handle strip", { handle1 + 5.5f, plot.bottom() - 19.0f }, 10, -1 },
        { "split 1 above the handle strip", { handle1 + 5.0f, plot.bottom() - 21.0f }, -1, -1 },
        { "split 1 6.5 px aside", { handle1 + 6.5f, splitStrip() }, -1, -1 },
        { "split 3 in the strip", { plot.xOf (2000.0) - 4.0f, splitStrip() }, 12, -1 },
        { "within 3 px of a zone's edge", { plot.xOf (700.0) + 2.0f, barBase }, -1, -1 },
        { "below the plot", { handle1, plot.bottom() + 1.0f }, -1, -1 },
        { "the drive's low edge", { plot.xOf (100.0) + 6.5f, plot.top() }, -1, RangeBars::lowEdge },
        { "the drive's high edge", { plot.xOf (5000.0) - 6.5f, plot.top() + 0.55f * plot.height() }, -1, RangeBars::highEdge, true },
        { "the drive's high edge above the curve", { plot.xOf (5000.0) - 6.5f, plot.top() + 0.4f * plot.height() }, -1, RangeBars::highEdge },
        { "7.5 px beside the low edge", { plot.xOf (100.0) + 7.5f, edgeRow() }, -1, -1 },
        { "an edge below the upper 55 %", { plot.xOf (100.0), plot.top() + 0.55f * plot.height() + 1.0f }, -1, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (zones.itemAt (c.at), c.zoneItem);
        EXPECT_EQ (bars.itemAt (c.at), c.edge);
        // Follows the stacking order: an edge of the bars first, then a zone item, then the graph.
        juce::Component* const item = c.edge >= 0 ? &bars : c.zoneItem >= 0 ? static_cast<juce::Component*> (&zones) : &graph;
        EXPECT_EQ (graph.getComponentAt (c.at), c.onCurve ? &graph : item);
    }
}

namespace
{
// Every zone at one amount (0 % or 100 %), with the graph's targets lying on the bars: at 0 % the
// bar tops run along the -12 dB line, at 100 % along the 0 dB line, where the flat curve lies.
class ZonesUnderTheGraph : public ZoneLayers, public ::testing::WithParamInterface<float>
{
protected:
    // The outer limits of the zones with the default splits between them. Five edges bound four
    // zones, zone n running from entry n to entry n + 1.
    static constexpr double edgesHz[] = { 80.0, 250.0, 700.0, 2000.0, 6000.0 };

    // Runs before each test of the suite, for both amounts.
    void SetUp() override
    {
        for (const char* id : zoneIds)
            setMain (id, GetParam());
    }

    // The geometric mean of the zone's edges, for example about 418 Hz for 250 to 700 Hz.
    static double middleHz (int zone) { return std::sqrt (edgesHz[zone] * edgesHz[zone + 1]); }
    // A quarter of the way into a zone, on its bar's top.
    juce::Point<float> onBar (int zone) const
    {
        // The quarter is measured in pixels, which keeps the point away from bands placed at
        // middleHz while still on the bar.
        return { plot.xOf (edgesHz[zone]) + 0.25f * (plot.xOf (edgesHz[zone + 1]) - plot.xOf (edgesHz[zone])), barTop (GetParam()) };
    }

    float amountOf (int zone) { return mainValue (zoneIds[zone]); }
};
} // namespace

// At 100 % the bar tops run along the curve, so both the zones and the graph could claim the
// click. It must reach the graph, add one band per zone and leave the zone's amount exactly as it
// was.
TEST_P (ZonesUnderTheGraph, AClickOnTheCurveAddsABandInEveryZone)
{
    for (int zone = 0; zone < HarmZones::numZones; ++zone)
    {
        SCOPED_TRACE (zone);
        const auto at = onCurveAt (middleHz (zone));
        EXPECT_EQ (graph.getComponentAt (at), &graph);
        EXPECT_TRUE (cursorAt (at) == juce::MouseCursor::CrosshairCursor);
        clickAt (at);
        EXPECT_EQ (bandsOn(), zone + 1);
        EXPECT_EQ (amountOf (zone), GetParam());
    }
}

TEST_P (ZonesUnderTheGraph, BandHandlesOnTheBarsAreTheGraphs)
{
    // Each band gets the gain whose height is the bar's top, which puts its handle right on the
    // bar.
    for (int zone = 0; zone < HarmZones::numZones; ++zone)
        addBand (zone, 0, (float) middleHz (zone), (float) plot.gainAt (barTop (GetParam())));

    for (int zone = 0; zone < HarmZones::numZones; ++zone)
    {
        SCOPED_TRACE (zone);
        const auto handle = graph.centre (zone);
        // Proves that the zones recognise their bar here, so the graph getting the mouse on the
        // next line shows that they gave way and not that there was nothing to hit.
        ASSERT_EQ (zones.itemAt (handle), zone) << "the handle lies on the bar's top";
        EXPECT_EQ (graph.getComponentAt (handle), &graph);
        EXPECT_TRUE (cursorAt (handle) == juce::MouseCursor::PointingHandCursor);
    }

    EXPECT_EQ (dragAcross (graph.centre (0), { plot.xOf (150.0), plot.yOfGain (6.0) }), &graph);
    EXPECT_NEAR (get (0, graphtest::field::gain), 6.0f, 0.05f);
    doubleClick (graph.centre (1));
    EXPECT_EQ (get (1, graphtest::field::on), 0.0f) << "a double click on the handle removes the band";
    for (int zone = 0; zone < HarmZones::numZones; ++zone)
        EXPECT_EQ (amountOf (zone), GetParam()) << zone;
}

// The counterpart of the tests above: with the curve and handles out of the way, the same bars
// must take the mouse and move.
TEST_P (ZonesUnderTheGraph, BarsAwayFromTheGraphsTargetsAreTheZones)
{
    // The curve lifted 12 dB at every zone's middle, away from the bars at either amount.
    for (int zone = 0; zone < HarmZones::numZones; ++zone)
        addBand (zone, 0, (float) middleHz (zone), 12.0f);

    for (int zone = 0; zone < HarmZones::numZones; ++zone)
    {
        SCOPED_TRACE (zone);
        const auto at = onBar (zone);
        EXPECT_EQ (graph.getComponentAt (at), &zones);
        EXPECT_TRUE (cursorAt (at) == juce::MouseCursor::UpDownResizeCursor);
        EXPECT_EQ (dragAcross (at, { at.x, barTop (50.0f) }), &zones);
        EXPECT_NEAR (amountOf (zone), 50.0f, 0.5f);
        // Puts the zone back to the amount under test once its drag has left it near 50 %.
        setMain (zoneIds[zone], GetParam());
    }
    EXPECT_EQ (bandsOn(), HarmZones::numZones) << "no band added or removed";
}

INSTANTIATE_TEST_SUITE_P (Amounts, ZonesUnderTheGraph, ::testing::Values (0.0f, 100.0f),
                          [] (const ::testing::TestParamInfo<float>& amount) { return amount.param > 50.0f ? "Full" : "Empty"; });

// The drive's edges at their defaults sit in the graph's edge zones: there only their tabs are
// theirs. Further in, the graph keeps its handles and curve where they cross an edge.
TEST_F (ZoneLayers, RangeBarsKeepTheirTabsAndLeaveTheGraphItsTargets)
{
    setMain (ids::drive, 50.0f);
    const float lowX = plot.xOf (30.0), highX = plot.right();
    // The table below is about edges inside the graph's edge zones, so the test stops here if the
    // plot no longer puts them there.
    ASSERT_TRUE (plot.inEdgeZone (lowX) && plot.inEdgeZone (highX));

    struct Case { const char* name; juce::Point<float> at; juce::Component* taker; };
    const Case atDefaults[] = {
        { "the low edge's tab", { lowX + 3.0f, plot.top() + 10.0f }, &bars },
        { "the low edge below its tab, in the left edge zone", { lowX + 3.0f, plot.top() + 30.0f }, &graph },
        { "the high edge's tab", { highX - 3.0f, plot.top() + 17.0f }, &bars },
        { "the high edge below its tab, in the right edge zone", { highX - 3.0f, plot.top() + 40.0f }, &graph },
    };
    for (const auto& c : atDefaults)
        EXPECT_EQ (graph.getComponentAt (c.at), c.taker) << c.name;

    // Both edges now stand clear of the edge zones, so what competes with them is a band's handle
    // or the curve.
    setMain (ids::driveLowLimit, 200.0f);
    setMain (ids::driveHighLimit, 5000.0f);
    addBand (0, 0, 200.0f, 12.0f);
    const auto handle = graph.centre (0);
    const float highEdgeX = plot.xOf (5000.0);
    // At 5 px below the 0 dB line the high edge is still within the upper 55 % of the plot, so
    // without the curve the bars would take that point. 30 px above the line is beyond the curve's
    // 12 px and goes to the bars.
    const Case inside[] = {
        { "a band's handle on the low edge", handle.translated (2.0f, 0.0f), &graph },
        { "the low edge 30 px below the handle", handle.translated (2.0f, 30.0f), &bars },
        { "the high edge where the flat curve crosses it", { highEdgeX - 3.0f, plot.zeroY() + 5.0f }, &graph },
        { "the high edge above the curve", { highEdgeX - 3.0f, plot.zeroY() - 30.0f }, &bars },
    };
    for (const auto& c : inside)
        EXPECT_EQ (graph.getComponentAt (c.at), c.taker) << c.name;

    // The low edge has moved to 200 Hz, and the press falls where it stood before. Band 0 is in
    // use, so the new band is expected in slot 1.
    clickAt ({ lowX + 3.0f, plot.top() + 30.0f });
    EXPECT_EQ (get (1, graphtest::field::type), (float) qm::FreeEq::highPass) << "the press in the edge zone added a High Pass";
    EXPECT_EQ (mainValue (ids::driveLowLimit), 200.0f);
}

TEST_F (ZoneLayers, RangeBarsPickTheHighEdgeWhenBothAreEquallyNear)
{
    setMain (ids::drive, 50.0f);
    // Values set directly are not held to the ratio that a drag keeps, so both edges can stand at
    // the same frequency.
    setMain (ids::driveLowLimit, 1000.0f);
    setMain (ids::driveHighLimit, 1000.0f);
    EXPECT_EQ (bars.itemAt (driveEdge (ids::driveLowLimit)), RangeBars::highEdge);
}

TEST_F (ZoneLayers, HoverCursorsFollowTheItem)
{
    setMain (ids::harmonicZone1, 30.0f);
    // Sent straight to the layer, past the graph's own claims, so this tests the zones' cursor
    // choice alone. The bars are expected to show their one cursor without any move.
    zones.mouseMove (on (zones, splitHandle (ids::harmonicSplit2)));
    EXPECT_TRUE (zones.getMouseCursor() == juce::MouseCursor::LeftRightResizeCursor);
    zones.mouseMove (on (zones, { middleOf (80.0, 250.0), barTop (30.0f) }));
    EXPECT_TRUE (zones.getMouseCursor() == juce::MouseCursor::UpDownResizeCursor);
    EXPECT_TRUE (bars.getMouseCursor() == juce::MouseCursor::LeftRightResizeCursor);
}

TEST_F (ZoneLayers, DraggingAZoneBarSetsItsAmountWithinZeroToHundred)
{
    const float x = middleOf (700.0, 2000.0);
    struct Case { const char* name; float toY, amount; };
    const Case cases[] = {
        { "to three quarters", barTop (75.0f), 75.0f },
        { "above full scale", plot.top(), 100.0f },
        { "below the base", barBase + 20.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setMain (ids::harmonicZone3, 20.0f);
        // The drag also goes 30 px sideways, which must not matter: the amount follows the height
        // alone. The tolerance of 0.5 % is about 0.3 px.
        EXPECT_EQ (dragAcross ({ x, barTop (20.0f) }, { x + 30.0f, c.toY }), &zones);
        EXPECT_NEAR (mainValue (ids::harmonicZone3), c.amount, 0.5f);
    }
}

TEST_F (ZoneLayers, SplitsKeepAFactorFromTheirNeighboursAndTheirRange)
{
    struct Case { const char* name; const char* split; double toHz; float expected; };
    // Splits stay a factor of 1.4 apart: next to 250 Hz the limit is 350, below 700 Hz it is 500.
    // On the far left 1.4 x 80 gives 112 Hz, but the parameter's own range starts at 120 and wins.
    // On the far right 6000 / 1.4 gives about 4286 Hz.
    const Case cases[] = {
        { "split 2 left past split 1", ids::harmonicSplit2, 100.0, 250.0f * 1.4f },
        { "split 1 right past split 2", ids::harmonicSplit1, 1000.0, 700.0f / 1.4f },
        { "split 2 to a free place", ids::harmonicSplit2, 1000.0, 1000.0f },
        { "split 1 to the far left: 1.4 x 80 Hz, then its range", ids::harmonicSplit1, 20.0, 120.0f },
        { "split 3 to the far right: 6000 Hz / 1.4", ids::harmonicSplit3, 20000.0, 6000.0f / 1.4f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All three are set again because the case before has left one of them moved.
        setMain (ids::harmonicSplit1, 250.0f);
        setMain (ids::harmonicSplit2, 700.0f);
        setMain (ids::harmonicSplit3, 2000.0f);
        const auto from = splitHandle (c.split);
        // Ends 40 px above the start, outside the handle strip, to show that a held split keeps
        // following the mouse.
        EXPECT_EQ (dragAcross (from, { plot.xOf (c.toHz), from.y - 40.0f }), &zones);
        EXPECT_NEAR (mainValue (c.split), c.expected, 1.0f);
    }
}

// The harmonics stage sorts the splits, so the zones show where it works and a split is held
// between its neighbours in frequency, whichever parameter they are.
TEST_F (ZoneLayers, SplitsOutOfOrderShowTheZonesTheStageUses)
{
    setMain (ids::harmonicSplit1, 2000.0f);
    setMain (ids::harmonicSplit2, 250.0f);
    setMain (ids::harmonicSplit3, 700.0f);
    setMain (ids::harmonicZone2, 50.0f);
    EXPECT_EQ (zones.itemAt ({ middleOf (250.0, 700.0), barTop (50.0f) }), 1);
    EXPECT_EQ (zones.itemAt ({ middleOf (700.0, 2000.0), barTop (50.0f) }), -1);

    // In order of frequency the splits are 2, 3 and 1, so split 1 at 2000 Hz has split 3 at 700 Hz
    // as its lower neighbour. Pulled to 300 Hz it stops at 700 x 1.4 = 980 Hz.
    dragAcross (splitHandle (ids::harmonicSplit1), { plot.xOf (300.0), splitStrip() });
    EXPECT_NEAR (mainValue (ids::harmonicSplit1), 700.0f * 1.4f, 1.0f);
}

// For splits in any order, the bars stand in the zones the stage works in, and a split dragged as
// far as it goes either way stops a factor of 1.4 from its neighbours in the stage's order (or at
// its parameter's range). Where splits coincide the mouse takes the first of them.
TEST_F (ZoneLayers, BarsAndSplitDragsFollowTheStagesEdges)
{
    struct Case
    {
        const char* name;
        float splits[HarmonicZones::numSplits];
    };
    const Case cases[] = {
        { "sorted", { 250, 700, 2000 } },
        { "reversed", { 2000, 700, 250 } },
        { "two equal", { 700, 250, 700 } },
        { "all the same", { 700, 700, 700 } },
    };
    const char* const splitIds[] = { ids::harmonicSplit1, ids::harmonicSplit2, ids::harmonicSplit3 };
    const auto setSplits = [&] (const Case& c)
    {
        for (int k = 0; k < HarmonicZones::numSplits; ++k)
            setMain (splitIds[k], c.splits[k]);
    };
    for (const char* id : zoneIds)
        setMain (id, 50.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setSplits (c);
        // The audio stage itself supplies the expected edges, so the layer is compared with what
        // the stage computes from the same splits and not with a copy of its rules. It is prepared
        // before the controls are handed over.
        HarmonicZones stage;
        stage.prepare (48000.0);
        HarmonicZones::Controls controls;
        std::copy (std::begin (c.splits), std::end (c.splits), controls.splitHz);
        stage.begin (controls);

        for (int zone = 0; zone < HarmZones::numZones; ++zone)
        {
            // Coinciding splits can leave a zone with hardly any width. Such a zone has no bar to
            // hit, since points within 3 px of a zone's edge do not count.
            if (plot.xOf (stage.zoneHigh (zone)) - plot.xOf (stage.zoneLow (zone)) > 10.0f)
            {
                EXPECT_EQ (zones.itemAt ({ middleOf (stage.zoneLow (zone), stage.zoneHigh (zone)), barTop (50.0f) }), zone) << zone;
            }
        }

        const auto order = HarmonicZones::edgesFor (c.splits).split;
        // Read from split 1 and applied to all three, which relies on the splits sharing one
        // range.
        const auto limits = tree.getParameter (ids::harmonicSplit1)->getNormalisableRange();
        for (int k = 0; k < HarmonicZones::numSplits; ++k)
        {
            const auto from = splitHandle (splitIds[k]);
            // Where splits coincide a later one cannot be grabbed, so it has no drag to check.
            if (zones.itemAt (from) != HarmZones::firstSplit + k)
                continue;
            // The split's place in order of frequency. With 2000, 700, 250 the order is 2, 1, 0,
            // so k = 0 has position 2: its lower neighbour is zoneLow (2) = 700 Hz, its upper
            // limit zoneHigh (3) = 6000 Hz, and it can move between 980 and about 4286 Hz.
            const int position = (int) (std::find (order.begin(), order.end(), k) - order.begin());
            const float lowest = std::max (limits.start, stage.zoneLow (position) * 1.4f);
            const float highest = std::min (limits.end, stage.zoneHigh (position + 1) / 1.4f);

            dragAcross (from, { plot.xOf (20.0), from.y });
            EXPECT_NEAR (mainValue (splitIds[k]), lowest, 1.0f) << "split " << k << " to the left";
            // The next drag starts from the same point, so the split has to be back there first.
            setSplits (c);
            dragAcross (from, { plot.xOf (20000.0), from.y });
            EXPECT_NEAR (mainValue (splitIds[k]), highest, 1.0f) << "split " << k << " to the right";
            setSplits (c);
        }
    }
}

TEST_F (ZoneLayers, DriveEdgesKeepTheirRatioAndLimits)
{
    setMain (ids::drive, 50.0f);
    struct Case { const char* name; float low, high; const char* edge; double toHz; float expected; };
    // The two ratios are not inverses: the high edge stops at 1.4 x the low one, the low edge at
    // 0.7 x the high one, so 1000 Hz gives 700 and not 714. Fixed limits win where they are
    // tighter: 1.4 x 30 = 42 Hz yields to 200, and 0.7 x 20000 = 14000 Hz yields to 2000.
    const Case cases[] = {
        { "high edge left stops at 1.4 x the low edge", 500.0f, 5000.0f, ids::driveHighLimit, 100.0, 700.0f },
        { "high edge left never below 200 Hz", 30.0f, 5000.0f, ids::driveHighLimit, 30.0, 200.0f },
        { "low edge right stops at 0.7 x the high edge", 100.0f, 1000.0f, ids::driveLowLimit, 5000.0, 700.0f },
        { "low edge right never above 2000 Hz", 100.0f, 20000.0f, ids::driveLowLimit, 10000.0, 2000.0f },
        { "low edge off the axis snaps to 30 Hz", 100.0f, 5000.0f, ids::driveLowLimit, 10.0, 30.0f },
        { "high edge to a free place", 100.0f, 5000.0f, ids::driveHighLimit, 8000.0, 8000.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setMain (ids::driveLowLimit, c.low);
        setMain (ids::driveHighLimit, c.high);
        const auto from = driveEdge (c.edge);
        // A target below 30 Hz is replaced by x = 10, left of the axis. The 100 px downwards leave
        // the part of the plot where an edge can be grabbed, which must not drop a drag already
        // under way.
        EXPECT_EQ (dragAcross (from, { c.toHz < 30.0 ? 10.0f : plot.xOf (c.toHz), from.y + 100.0f }), &bars);
        EXPECT_NEAR (mainValue (c.edge), c.expected, 1.0f);
    }
}

TEST_F (ZoneLayers, DoubleClicksReset)
{
    setMain (ids::drive, 50.0f);
    setMain (ids::driveLowLimit, 500.0f);
    setMain (ids::driveHighLimit, 5000.0f);
    setMain (ids::harmonicZone3, 40.0f);

    doubleClick ({ middleOf (700.0, 2000.0), barTop (40.0f) });
    EXPECT_EQ (mainValue (ids::harmonicZone3), 0.0f);
    doubleClick (driveEdge (ids::driveLowLimit));
    EXPECT_EQ (mainValue (ids::driveLowLimit), 30.0f);
    doubleClick (driveEdge (ids::driveHighLimit));
    EXPECT_EQ (mainValue (ids::driveHighLimit), 20000.0f);

    // Splits have no reset. The exact comparison also shows that pressing and releasing without a
    // drag does not shift the value.
    setMain (ids::harmonicSplit2, 900.0f);
    doubleClick (splitHandle (ids::harmonicSplit2));
    EXPECT_EQ (mainValue (ids::harmonicSplit2), 900.0f);
}

TEST_F (ZoneLayers, OneGesturePerDragFromPressToRelease)
{
    setMain (ids::drive, 50.0f);
    setMain (ids::driveLowLimit, 100.0f);
    setMain (ids::harmonicZone1, 30.0f);

    struct Case { const char* name; juce::Component& layer; juce::Point<float> from; const char* id; };
    const Case cases[] = {
        { "zone 1's bar", zones, { middleOf (80.0, 250.0), barTop (30.0f) }, ids::harmonicZone1 },
        { "split 2", zones, splitHandle (ids::harmonicSplit2), ids::harmonicSplit2 },
        { "the drive's low edge", bars, driveEdge (ids::driveLowLimit), ids::driveLowLimit },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts the counts afresh, so gestures from the case before are not included.
        gestures.begun.clear();
        gestures.ended.clear();
        const int index = indexOf (c.id);

        c.layer.mouseDown (on (c.layer, c.from));
        for (int step = 1; step <= 5; ++step)
        {
            c.layer.mouseDrag (on (c.layer, c.from.translated (4.0f * (float) step, -3.0f * (float) step)));
            EXPECT_TRUE (c.layer.hitTest (0, 0)); // held wherever the mouse goes while dragging
        }
        // Five drag steps must share the single gesture begun at the press, and it may not end
        // before the release. The maps hold a count per parameter index, so a gesture on another
        // parameter would fail here too.
        EXPECT_EQ (gestures.begun, (std::map<int, int> { { index, 1 } }));
        EXPECT_TRUE (gestures.ended.empty());

        c.layer.mouseUp (on (c.layer, c.from.translated (20.0f, -15.0f)));
        EXPECT_EQ (gestures.ended, (std::map<int, int> { { index, 1 } }));
        // The corner holds no item, so it answers hits while the drag holds the mouse and stops
        // doing so after the release.
        EXPECT_FALSE (c.layer.hitTest (0, 0));
    }
}

TEST_F (ZoneLayers, MissingParametersAreSkipped)
{
    // A third layer in front of the two others, whose low limit names a parameter that does not
    // exist. As a local it is destroyed before the fixture, and a JUCE component leaves its parent
    // on destruction.
    RangeBars orphan { tree, graph, "nolow", ids::driveHighLimit, ids::drive, ids::driveBypass, drivePurple, "X" };
    graph.addAndMakeVisible (orphan);
    setMain (ids::drive, 50.0f);
    setMain (ids::driveHighLimit, 5000.0f);

    // The missing low edge reads as 0 Hz, at the left end of the axis.
    const juce::Point<float> low { plot.left(), edgeRow() };
    // Without this the presses below might miss the edge, and the empty gesture log would prove
    // nothing.
    ASSERT_EQ (orphan.itemAt (low), RangeBars::lowEdge);
    orphan.mouseDown (on (orphan, low));
    orphan.mouseDrag (on (orphan, low.translated (200.0f, 0.0f)));
    orphan.mouseUp (on (orphan, low.translated (200.0f, 0.0f)));
    orphan.mouseDoubleClick (on (orphan, low, 2));
    EXPECT_TRUE (gestures.begun.empty());
    EXPECT_EQ (mainValue (ids::driveHighLimit), 5000.0f);
}

TEST_F (ZoneLayers, FillTheGraphFromTheStartAndWheneverItsSizeChanges)
{
    HarmZones added { tree, graph };
    graph.addAndMakeVisible (added);
    // Checked before any resize: a new layer must take the graph's size just by being added.
    EXPECT_EQ (added.getBounds(), graph.getLocalBounds());

    graph.setSize (700, 320);
    for (const juce::Component* layer : { (juce::Component*) &zones, (juce::Component*) &bars, (juce::Component*) &added })
        EXPECT_EQ (layer->getBounds(), juce::Rectangle<int> (0, 0, 700, 320));

    // The plot follows too: zone 2's empty bar now stands 0.144 x 256 + 3 px above the plot's foot.
    const qm::GraphPlot resized { 700, 320 };
    // The expected point is at y = 232.1, while the bar stood at 172.2 before the resize. With a
    // reach of about 7 px, a layer still using the old plot would miss it.
    EXPECT_EQ (zones.itemAt ({ (resized.xOf (250.0) + resized.xOf (700.0)) / 2.0f, 16.0f + 256.0f - 3.0f - 0.144f * 256.0f }), 1);
}

TEST_F (ZoneLayers, TicksAllocateNothingAfterTheFirst)
{
    setMain (ids::drive, 50.0f);
    // The first tick of each layer may allocate, so it is spent before counting starts.
    zones.timerCallback();
    bars.timerCallback();

    long allocations = 0;
    for (int round = 1; round <= 10; ++round)
    {
        // Rounds start at 1 so that each one really changes the size. The resize comes before the
        // counter is created, which leaves its own allocations out and counts just the ticks that
        // follow it.
        graph.setSize (graphtest::width + round, graphtest::height + round);
        const ScopedAllocationCount counting;
        for (int tick = 0; tick < 3; ++tick)
        {
            zones.timerCallback();
            bars.timerCallback();
        }
        allocations += counting.count();
    }
    EXPECT_EQ (allocations, 0);
    // Confirms that the layers did follow the last resize, so the zero is not the result of ticks
    // with nothing to do.
    EXPECT_EQ (zones.getBounds(), graph.getLocalBounds());
}

TEST_F (ZoneLayers, ZoneBarsStandAtTheirAmounts)
{
    setMain (ids::harmonicZone2, 50.0f);
    bars.setVisible (false);
    const auto with = render();
    const auto without = renderWithout (zones);
    const auto orange = qm::colour (qm::kDynOrange);
    // Expected colours are built by painting over the image without the zones: first the column's
    // tint, then the bar's fill on top of it. The picture behind may therefore change without
    // breaking these checks.
    const auto column = [&] (int x, int y) { return without.getPixelAt (x, y).overlaidWith (orange.withAlpha (0.05f)); };
    const auto filled = [&] (int x, int y) { return column (x, y).overlaidWith (orange.withAlpha (0.24f)); };

    const int x2 = (int) plot.xOf (250.0) + 8; // clear of the split line and the amount text
    // 50 % puts the top at about 140.97, so row 140. Five rows above it there is just the column,
    // five below the filled bar, and the column goes on beneath the base.
    const int top2 = (int) std::floor (barTop (50.0f));
    EXPECT_TRUE (test::close (with.getPixelAt (x2, top2 - 5), column (x2, top2 - 5)));
    // The bar's top is at a fractional height, and the line is compared with a wider tolerance
    // than the flat areas.
    EXPECT_TRUE (test::close (with.getPixelAt (x2, top2), column (x2, top2).overlaidWith (orange.withAlpha (0.95f)), 8));
    EXPECT_TRUE (test::close (with.getPixelAt (x2, top2 + 5), filled (x2, top2 + 5)));
    EXPECT_TRUE (test::close (with.getPixelAt (x2, (int) barBase - 2), filled (x2, (int) barBase - 2)));
    EXPECT_TRUE (test::close (with.getPixelAt (x2, (int) barBase + 3), column (x2, (int) barBase + 3)));

    // Zone 1, at 0 %, only shows its column and a fainter line at the base.
    const int x1 = (int) middleOf (80.0, 250.0);
    EXPECT_TRUE (test::close (with.getPixelAt (x1, (int) barBase - 5), column (x1, (int) barBase - 5)));
    EXPECT_TRUE (test::close (with.getPixelAt (x1, (int) barBase), column (x1, (int) barBase).overlaidWith (orange.withAlpha (0.65f)), 8));

    // With the harmonics mix at 0 the same bar dims to 0.45 of its strength.
    setMain (ids::harmonicsMix, 0.0f);
    const auto dimmed = render().getPixelAt (x2, top2 + 5);
    // The dimming applies to each opacity by itself: 0.05 becomes 0.0225 and 0.24 becomes 0.108.
    // The earlier background is reused, so changing the mix must not alter the graph's own drawing
    // at this pixel.
    const auto expected = without.getPixelAt (x2, top2 + 5).overlaidWith (orange.withAlpha (0.05f * 0.45f)).overlaidWith (orange.withAlpha (0.24f * 0.45f));
    EXPECT_TRUE (test::close (dimmed, expected));
}

TEST_F (ZoneLayers, DriveRangeIsShadedBetweenItsEdges)
{
    setMain (ids::drive, 50.0f);
    setMain (ids::driveLowLimit, 100.0f);
    setMain (ids::driveHighLimit, 1000.0f);
    zones.setVisible (false);
    const auto with = render();
    const auto without = renderWithout (bars);
    const auto purple = qm::colour (drivePurple);
    // Below the flat curve near 109.7 and the tabs, and just under the 118.3 where edges stop
    // taking the mouse: their lines are drawn further down than they can be grabbed.
    const int y = 120;

    const int inside = (int) plot.xOf (300.0), outside = (int) plot.xOf (3000.0);
    EXPECT_TRUE (test::close (with.getPixelAt (inside, y), without.getPixelAt (inside, y).overlaidWith (qm::colour (drivePurple, 0x0d))));
    EXPECT_EQ (with.getPixelAt (outside, y), without.getPixelAt (outside, y));

    for (double edgeHz : { 100.0, 1000.0 })
    {
        const int x = (int) std::floor (plot.xOf (edgeHz));
        EXPECT_TRUE (test::close (with.getPixelAt (x, y), purple));
        EXPECT_TRUE (test::close (with.getPixelAt (x + 4, 22), purple)); // the tab, 10 px wide from y = 18
        // Four pixels beside the line there is colour at the tab's height but not here, which
        // tells the wide tab from the thin line.
        EXPECT_FALSE (test::close (with.getPixelAt (x + 4, y), purple, 40));
    }
}

// With no band on, the help line shows; the harmonics caption, the zone bars and the split grips
// all lie inside the plot, clear of it.
TEST_F (ZoneLayers, HelpLineStaysClearOfTheHarmonicsCaptionAndTheZones)
{
    graph.overlays.push_back ({ qm::kDynOrange, [] { return true; }, [] { return juce::String ("HARMONICS"); } });
    setMain (ids::harmonicZone1, 100.0f);
    setMain (ids::harmonicZone2, 40.0f);
    setMain (ids::drive, 40.0f);
    const auto image = render();
    test::writeSnapshot (image, "zone-layers-help");

    // Counts the pixels in an area that pass a predicate. Inside this lambda, test is the
    // predicate and hides the namespace of that name.
    const auto count = [&image] (juce::Rectangle<int> area, auto&& test)
    {
        int found = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                found += test (image.getPixelAt (x, y)) ? 1 : 0;
        return found;
    };
    // Red well above blue picks out the zones' colour. The drive's purple has red 199 and blue
    // 255, so its bars do not count.
    const auto orange = [] (juce::Colour c) { return c.getRed() - c.getBlue() > 80; };
    const auto bright = [] (juce::Colour c) { return c.getBrightness() > 0.3f; };
    // From 16 px below the plot, y = 218, to 4 px above the graph's foot, ending 8 px before the
    // undo button so that its pixels are not taken for text.
    const auto helpArea = juce::Rectangle<int>::leftTopRightBottom ((int) plot.left(), (int) plot.bottom() + 16,
                                                                     graph.undoButton.getX() - 8, graphtest::height - 4);
    const auto captionArea = juce::Rectangle<int> (54, (int) plot.bottom() - 18, 80, 13);
    EXPECT_GT (count (helpArea, bright), 200) << "the help line";
    EXPECT_EQ (count (helpArea, orange), 0) << "nothing of the harmonics over it";
    EXPECT_GT (count (captionArea, orange), 30) << "the caption, in its place in the plot";
}

TEST_F (ZoneLayers, Snapshots)
{
    addBand (0, 1, 70.0, 3.0f);
    addBand (1, 0, 900.0, -4.0f, 1.4f);
    setMain (ids::harmonicZone1, 30.0f);
    setMain (ids::harmonicZone2, 65.0f);
    setMain (ids::harmonicZone3, 45.0f);
    setMain (ids::drive, 40.0f);
    setMain (ids::driveLowLimit, 120.0f);
    setMain (ids::driveHighLimit, 2500.0f);
    // The hover is set up before rendering so that the image shows split 2 highlighted under the
    // mouse, if the layer marks it.
    zones.mouseMove (on (zones, splitHandle (ids::harmonicSplit2)));
    test::writeSnapshot (render(), "zone-layers");

    // Harmonics mix at 0 (dimmed zones), a bar hovered, the high edge held close to the low one.
    setMain (ids::harmonicsMix, 0.0f);
    zones.mouseMove (on (zones, { middleOf (700.0, 2000.0), barTop (45.0f) }));
    const auto high = driveEdge (ids::driveHighLimit);
    bars.mouseDown (on (bars, high));
    bars.mouseDrag (on (bars, { plot.xOf (100.0), high.y }));
    // Written before the release, while the edge is still held.
    test::writeSnapshot (render(), "zone-layers-dimmed-dragging");
    // Released back at the starting point, yet the edge is expected to stay where the drag left
    // it.
    bars.mouseUp (on (bars, high));
    EXPECT_NEAR (mainValue (ids::driveHighLimit), 200.0f, 1.0f); // 1.4 x 120 Hz is below the high edge's floor
}
