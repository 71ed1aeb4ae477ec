/*
 * Sends mouse, key and timer events to the graph component itself and checks what they do to a
 * real processor's band parameters, its soloed band and the selection callback. Bands are put in
 * place by setting parameters, and handle positions are asked from the graph afterwards, since
 * they depend on those values. No timer is waited for: where a result depends on a tick, the test
 * calls timerCallback itself. Tests of the pills hover a handle first, because its tag has to be
 * up before a pill can be pressed.
 */
#include "../CaseNames.h"
#include "GraphFixture.h"

using namespace graphtest;
using qm::FreeEq::BandType;

namespace
{
// Adds nothing to the fixture but gives these tests a suite name of their own and the
// parameterised suite below a base.
class Interaction : public GraphFixture
{
};
} // namespace

// Distances straight below a handle on the 0 dB line, where the pixel arithmetic is exact.
TEST_F (Interaction, PressThirteenPixelsFromAHandleGrabsItFourteenDoesNot)
{
    // A gain of 0 dB puts the handle exactly on the line, so whole pixel offsets need no rounding.
    addBand (0, BandType::bell, 1000.0f, 0.0f);
    const auto handle = graph.centre (0);
    ASSERT_EQ (handle.y, plot.zeroY());
    const juce::Point<float> target { plot.xOf (2000.0), plot.yOfGain (-3.0) };

    // At 14 px the press is past both the handle's reach of 13 px and the curve's of 12 px.
    press (handle.translated (0.0f, 14.0f)); // off the curve too: a selection rectangle starts
    drag (target);
    release (target);
    EXPECT_EQ (get (0, field::frequency), 1000.0f);
    EXPECT_EQ (get (0, field::gain), 0.0f);

    // One pixel nearer is still off the curve, so it is the handle's own reach that catches this
    // press. The count of bands afterwards shows that neither press added one.
    press (handle.translated (0.0f, 13.0f));
    drag (target);
    release (target);
    EXPECT_EQ (bandsOn(), 1);
    EXPECT_NEAR (get (0, field::frequency), 2000.0f, 2.0f);
    EXPECT_NEAR (get (0, field::gain), -3.0f, 0.05f);
}

namespace
{
struct ZoneCase
{
    const char* name;
    // Zero means the left border, so the right border itself cannot be given. The value is ignored
    // when curveHz is above 0.
    float x;         // 0 or more: pixels from the plot's left; negative: pixels from its right
    double curveHz;  // > 0: press on the flat curve at this frequency instead
    int type;        // -1: nothing is added
};

class AddByClick : public Interaction, public ::testing::WithParamInterface<ZoneCase>
{
};
} // namespace

TEST_P (AddByClick, TypeFollowsWhereThePressLands)
{
    const auto& c = GetParam();
    // A curve frequency takes precedence, then the sign of x picks the border: 30 becomes left +
    // 30, -30 becomes right - 30.
    const float x = c.curveHz > 0.0 ? plot.xOf (c.curveHz) : c.x >= 0.0f ? plot.left() + c.x : plot.right() + c.x;
    // 40 px is well beyond the curve's 12 px reach, so in these cases the edge zone alone can add
    // a band.
    const float y = c.curveHz > 0.0 ? plot.zeroY() : plot.zeroY() + 40.0f; // off the curve unless asked
    click ({ x, y });

    if (c.type < 0)
    {
        EXPECT_EQ (bandsOn(), 0);
        return;
    }
    // Stops here if nothing was added, as the checks below would then read the defaults of a band
    // that is off.
    ASSERT_EQ (bandsOn(), 1);
    EXPECT_EQ (get (0, field::type), (float) c.type);
    EXPECT_NEAR (get (0, field::frequency), plot.freqAt (x), 0.5f);
}

// The pairs 30 and 31 px mark the last pixel inside each edge zone and the first one outside. On
// the curve the frequency picks the type: 70 Hz gives a Low Shelf, 1000 Hz a Bell and 9000 Hz a
// High Shelf.
INSTANTIATE_TEST_SUITE_P (Zones, AddByClick, ::testing::Values (
    ZoneCase { "LeftEdgeAddsHighPass", 30.0f, 0.0, BandType::highPass },
    ZoneCase { "PlotLeftAddsHighPass", 0.0f, 0.0, BandType::highPass },
    ZoneCase { "JustRightOfTheEdgeOffTheCurveAddsNothing", 31.0f, 0.0, -1 },
    ZoneCase { "RightEdgeAddsLowPass", -30.0f, 0.0, BandType::lowPass },
    ZoneCase { "JustLeftOfTheRightEdgeOffTheCurveAddsNothing", -31.0f, 0.0, -1 },
    ZoneCase { "CurveBelowEightyHertzAddsLowShelf", 0.0f, 70.0, BandType::lowShelf },
    ZoneCase { "CurveInTheMiddleAddsBell", 0.0f, 1000.0, BandType::bell },
    ZoneCase { "CurveAboveEightKilohertzAddsHighShelf", 0.0f, 9000.0, BandType::highShelf }),
    test::NameOfCase());

TEST_F (Interaction, NewBandIsFlatWithQOneAndActive)
{
    // Leaves old values in a band that is off, so the test fails if adding a band merely switches
    // it on and does not reset its shape.
    set (0, field::gain, 5.0f);
    set (0, field::q, 3.0f);
    set (0, field::bypass, 1.0f);
    set (0, field::type, (float) BandType::air);
    // Band 1 is on while band 0 is off. Taking the number of bands that are on as the next index
    // would give 1, but the free band is 0.
    set (1, field::on, 1.0f);
    click (onCurveAt (300.0));

    EXPECT_EQ (get (0, field::on), 1.0f) << "the lowest band that is off";
    EXPECT_EQ (get (0, field::type), (float) BandType::bell);
    EXPECT_EQ (get (0, field::gain), 0.0f);
    EXPECT_FLOAT_EQ (get (0, field::q), 1.0f);
    EXPECT_EQ (get (0, field::bypass), 0.0f);
}

TEST_F (Interaction, NothingIsAddedWithEightBandsOn)
{
    // The gap from 200 to 3000 Hz keeps the click at 700 Hz away from every handle, and gains of 0
    // keep the curve flat under it.
    const float freqs[] = { 40.0f, 70.0f, 120.0f, 200.0f, 3000.0f, 5000.0f, 8000.0f, 15000.0f };
    for (int b = 0; b < 8; ++b)
        addBand (b, BandType::bell, freqs[b], 0.0f);
    click (onCurveAt (700.0));
    click ({ plot.left() + 5.0f, plot.zeroY() + 50.0f });
    // Frequencies are compared rather than the number of bands, which would still be eight if a
    // click had overwritten one of them.
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ (get (b, field::frequency), freqs[b]) << b;
}

TEST_F (Interaction, PopupClickOrClickOutsideThePlotAddsNothing)
{
    click (onCurveAt (1000.0), juce::ModifierKeys::popupMenuClickModifier);
    // The frequency is inside the plot but the point is 4 px below it, so neither curve nor edge
    // zone applies.
    click ({ plot.xOf (1000.0), plot.bottom() + 4.0f });
    EXPECT_EQ (bandsOn(), 0);
}

TEST_F (Interaction, FreshBandMovesInFrequencyOnlyUntilTheMouseMovesThreePixelsVertically)
{
    const auto start = onCurveAt (1000.0);
    press (start);
    // 2.9 px is just short of the 3 px that free the gain, so a slightly unsteady click leaves the
    // new band at 0 dB while the frequency already follows.
    drag (start.translated (40.0f, -2.9f));
    EXPECT_EQ (get (0, field::gain), 0.0f);
    EXPECT_NEAR (get (0, field::frequency), plot.freqAt (start.x + 40.0f), 0.5f);

    // Once free, the gain is read from the mouse's full position, not from the distance beyond the
    // 3 px. Going back to 1 px from the start does not lock it again.
    drag (start.translated (40.0f, -30.0f));
    EXPECT_NEAR (get (0, field::gain), plot.gainAt (start.y - 30.0f), 0.05f) << "the gain jumps to the mouse";
    drag (start.translated (40.0f, -1.0f));
    EXPECT_NEAR (get (0, field::gain), plot.gainAt (start.y - 1.0f), 0.05f) << "and follows it from then on";
    release (start);
}

TEST_F (Interaction, DraggedBandFollowsTheMousePositionInOneGesturePerField)
{
    addBand (0, BandType::bell, 1000.0f, 3.0f);
    GestureLog gestures;
    processor.addListener (&gestures);
    const auto handle = graph.centre (0);
    // Grabs the handle about 11.3 px from its centre, within its reach but far enough off that a
    // kept offset would show in the values below.
    press (handle.translated (8.0f, 8.0f));
    drag ({ plot.xOf (500.0), plot.yOfGain (5.0) });
    drag ({ plot.xOf (300.0), plot.yOfGain (-9.0) });
    EXPECT_NEAR (get (0, field::frequency), 300.0f, 1.0f);
    EXPECT_NEAR (get (0, field::gain), -9.0f, 0.05f) << "absolute position, not the distance moved";
    EXPECT_EQ (gestures.ended.size(), 0u) << "the gestures last until the button is released";
    release ({});
    processor.removeListener (&gestures);

    expectOneGestureEach (gestures, 0, { field::frequency, field::gain });
}

TEST_F (Interaction, PassBandsMoveOnlyInFrequency)
{
    addBand (0, BandType::highPass, 60.0f, 2.0f);
    press (graph.centre (0));
    // At the top of the plot a Bell would be raised to +18 dB, so a gain still at 2 dB shows that
    // the vertical movement is ignored.
    drag ({ plot.xOf (120.0), plot.top() });
    // An empty point is the component's top left corner. The release does not move the band there:
    // the last drag has set its final values.
    release ({});
    EXPECT_NEAR (get (0, field::frequency), 120.0f, 1.0f);
    EXPECT_EQ (get (0, field::gain), 2.0f);
}

TEST_F (Interaction, SelectionRectangleGroupsTheHandlesInside)
{
    addBand (0, BandType::bell, 200.0f, 6.0f);
    addBand (1, BandType::bell, 1000.0f, -6.0f);
    addBand (2, BandType::bell, 5000.0f, 3.0f);
    selectBetween (graph.centre (0).x - 20.0f, graph.centre (1).x + 20.0f);

    // Group membership is seen from outside through the key: Backspace removes the grouped bands
    // and leaves band 2 on.
    EXPECT_TRUE (key (juce::KeyPress::backspaceKey)) << "the group is removed";
    EXPECT_EQ (get (0, field::on), 0.0f);
    EXPECT_EQ (get (1, field::on), 0.0f);
    EXPECT_EQ (get (2, field::on), 1.0f);
}

TEST_F (Interaction, SelectionIncludesItsTopLeftEdgesOnly)
{
    addBand (0, BandType::bell, 300.0f, 6.0f);
    addBand (1, BandType::bell, 3000.0f, 6.0f);
    const auto a = graph.centre (0), b = graph.centre (1);
    press (a);
    drag ({ b.x, plot.bottom() });
    release ({});
    EXPECT_TRUE (key (juce::KeyPress::deleteKey));
    EXPECT_EQ (get (0, field::on), 0.0f) << "on the left edge: inside";
    EXPECT_EQ (get (1, field::on), 1.0f) << "on the right edge: outside";
}

TEST_F (Interaction, RightClickRemovesTheGroupOfAGroupedBandOrTheBandAlone)
{
    addBand (0, BandType::lowShelf, 60.0f, 6.0f, 2.0f);
    addBand (1, BandType::bell, 1000.0f, -6.0f, 4.0f);
    addBand (2, BandType::bell, 5000.0f, 3.0f);
    addBand (3, BandType::highShelf, 9000.0f, 3.0f);
    selectBetween (graph.centre (0).x - 20.0f, graph.centre (1).x + 20.0f);

    // The click is on band 1 alone, yet band 0 goes too because both are in the group.
    click (graph.centre (1), right());
    EXPECT_EQ (bandsOn(), 2);
    EXPECT_EQ (get (0, field::on), 0.0f);
    EXPECT_EQ (get (1, field::on), 0.0f);
    // Removal resets the shape but keeps frequency and Q.
    EXPECT_EQ (get (0, field::type), (float) BandType::bell);
    EXPECT_EQ (get (0, field::gain), 0.0f);
    EXPECT_EQ (get (0, field::frequency), 60.0f);
    EXPECT_FLOAT_EQ (get (0, field::q), 2.0f);
    EXPECT_FLOAT_EQ (get (1, field::q), 4.0f);

    // Band 2 was never in the group, so this removes just the band under the mouse and band 3
    // stays on.
    click (graph.centre (2), right());
    EXPECT_EQ (get (2, field::on), 0.0f);
    EXPECT_EQ (get (3, field::on), 1.0f);
}

TEST_F (Interaction, GroupDraggedToTheTopRaisesItsGainsAlikeAndMovesPassBandsInFrequencyOnly)
{
    addBand (0, BandType::bell, 200.0f, 3.0f);
    addBand (1, BandType::lowShelf, 60.0f, -6.0f);
    addBand (2, BandType::bell, 2000.0f, 6.0f);
    addBand (3, BandType::highPass, 40.0f, 2.0f);
    addBand (4, BandType::bell, 8000.0f, -2.0f); // outside the group
    selectBetween (plot.left() + 31.0f, graph.centre (2).x + 20.0f);

    press (graph.centre (0));
    // Band 0 goes from 3 to 18 dB, an offset of 15, and from 200 to 400 Hz, a ratio of 2. Band 2
    // would reach 6 + 15 = 21 dB and is clamped by itself: it does not hold back band 1, which
    // gets the full 15 dB and ends at 9.
    drag ({ plot.xOf (400.0), plot.top() });
    release ({});

    EXPECT_NEAR (get (0, field::gain), 18.0f, 0.05f);
    EXPECT_NEAR (get (1, field::gain), 9.0f, 0.05f) << "raised by the same 15 dB";
    EXPECT_NEAR (get (2, field::gain), 18.0f, 0.05f) << "clamped at +18";
    EXPECT_EQ (get (3, field::gain), 2.0f) << "pass bands keep their gain";
    EXPECT_NEAR (get (0, field::frequency), 400.0f, 1.0f);
    EXPECT_NEAR (get (1, field::frequency), 120.0f, 1.0f) << "frequencies keep their ratios";
    EXPECT_NEAR (get (2, field::frequency), 4000.0f, 2.0f);
    EXPECT_NEAR (get (3, field::frequency), 80.0f, 1.0f);
    EXPECT_EQ (get (4, field::gain), -2.0f);
    EXPECT_EQ (get (4, field::frequency), 8000.0f);
}

TEST_F (Interaction, PressOnABandOutsideTheGroupEndsTheGroup)
{
    addBand (0, BandType::bell, 200.0f, 3.0f);
    addBand (1, BandType::bell, 5000.0f, 3.0f);
    selectBetween (graph.centre (0).x - 20.0f, graph.centre (0).x + 20.0f);
    // A plain press and release is enough to end the group, with no drag needed. Escape returns
    // false when it finds nothing to clear.
    click (graph.centre (1));
    EXPECT_FALSE (key (juce::KeyPress::escapeKey)) << "no group left to clear";
}

TEST_F (Interaction, OnPillTogglesTheBandsBypassWhileTheTagStaysUp)
{
    addBand (0, BandType::bell, 500.0f, 4.0f);
    const auto handle = graph.centre (0);
    const auto onPill = plot.onPill (handle).getCentre();
    // Hovering the handle puts up the tag. Moving on to the pill keeps it up, which the two clicks
    // after it rely on.
    move (handle);
    move (onPill);
    click (onPill);
    EXPECT_EQ (get (0, field::bypass), 1.0f);
    click (onPill);
    EXPECT_EQ (get (0, field::bypass), 0.0f);

    move (handle.translated (0.0f, 81.0f)); // beyond the tag's reach: the tag goes
    // Going back to the pill's place does not bring the tag up again, so the click there must
    // leave the bypass alone.
    move (onPill);
    click (onPill);
    EXPECT_EQ (get (0, field::bypass), 0.0f);
}

TEST_F (Interaction, SoloPillLatchesAndReleasesTheSolo)
{
    addBand (0, BandType::bell, 300.0f, 4.0f);
    addBand (1, BandType::bell, 3000.0f, -4.0f);
    const auto pill0 = plot.soloPill (graph.centre (0)).getCentre();
    move (graph.centre (0));
    click (pill0);
    // The value is the index of the soloed band, and -1 means no solo.
    EXPECT_EQ (processor.auditionedBand().load(), 0);
    click (pill0);
    EXPECT_EQ (processor.auditionedBand().load(), -1);

    click (pill0);
    move (graph.centre (1)); // another band's tag; the soloed band keeps its pill
    click (pill0);
    EXPECT_EQ (processor.auditionedBand().load(), -1);
    EXPECT_EQ (get (0, field::frequency), 300.0f) << "pill presses move nothing";
}

TEST_F (Interaction, AltPressAuditionsTheBandWhileTheButtonIsHeld)
{
    addBand (0, BandType::bell, 300.0f, 4.0f);
    addBand (1, BandType::bell, 3000.0f, -4.0f);
    press (graph.centre (1), altLeft());
    EXPECT_EQ (processor.auditionedBand().load(), 1);
    release (graph.centre (1));
    EXPECT_EQ (processor.auditionedBand().load(), -1);

    press (graph.centre (1), altLeft());
    // The tick ends the audition when it finds no button held, so a release that never arrives
    // cannot leave the band soloed.
    graph.timerCallback(); // no button is down on this headless graph
    EXPECT_EQ (processor.auditionedBand().load(), -1);
    release (graph.centre (1));

    // Band 0 stands for a solo latched before the press. Releasing the Alt press on band 1 must
    // leave that solo in place and not reset it to -1.
    processor.auditionedBand() = 0;
    press (graph.centre (1), altLeft());
    release (graph.centre (1));
    EXPECT_EQ (processor.auditionedBand().load(), 0) << "a latched solo is left alone";
}

TEST_F (Interaction, SoloEndsWhenItsBandIsSwitchedOffOrTheGraphHides)
{
    addBand (2, BandType::bell, 300.0f, 4.0f);
    processor.auditionedBand() = 2;
    // The first tick checks that a solo on an active band survives. Switching the band off then
    // takes another tick to clear it.
    graph.timerCallback();
    EXPECT_EQ (processor.auditionedBand().load(), 2);
    set (2, field::on, 0.0f);
    graph.timerCallback();
    EXPECT_EQ (processor.auditionedBand().load(), -1);

    set (2, field::on, 1.0f);
    processor.auditionedBand() = 2;
    // Hiding clears the solo at once, without a tick.
    graph.setVisible (false);
    EXPECT_EQ (processor.auditionedBand().load(), -1);
}

TEST_F (Interaction, ReportsThePressedBandAtThePressUntilItIsSwitchedOff)
{
    std::vector<int> reported;
    graph.onSelect = [&reported] (int band) { reported.push_back (band); };
    addBand (2, BandType::bell, 300.0f, 4.0f);
    addBand (3, BandType::bell, 3000.0f, 4.0f);

    click (graph.centre (2));
    EXPECT_EQ (reported, std::vector<int> { 2 }) << "released before any tick, reported at the press";
    graph.timerCallback();

    // Pressing the band that was reported last adds no entry, and neither do further ticks while
    // band 3 is held. Switching band 3 off is noticed at the next tick and reported as -1, which
    // makes the sequence 2, 3, -1.
    press (graph.centre (2));
    graph.timerCallback();
    release (graph.centre (2));
    graph.timerCallback();
    press (graph.centre (3));
    graph.timerCallback();
    graph.timerCallback();
    release (graph.centre (3));
    set (3, field::on, 0.0f);
    graph.timerCallback();
    EXPECT_EQ (reported, (std::vector<int> { 2, 3, -1 }));

    graph.setVisible (false);
    graph.setVisible (true);
    press (graph.centre (2));
    graph.timerCallback();
    release (graph.centre (2));
    EXPECT_EQ (reported.back(), 2) << "shown again: the same band is reported anew";
    EXPECT_EQ (reported.size(), 4u);
}

TEST_F (Interaction, DoubleClickOnABandRemovesIt)
{
    addBand (0, BandType::bell, 300.0f, 4.0f);
    doubleClick (graph.centre (0));
    EXPECT_EQ (bandsOn(), 0);
}

TEST_F (Interaction, DoubleClickOnTheCurveAddsABandAndRemovesItAgain)
{
    // The first press adds a Bell on the line and the double click takes it away. No time passes
    // within the helper, so the pause plays no part here.
    doubleClick (onCurveAt (1000.0));
    EXPECT_EQ (bandsOn(), 0);
}

TEST_F (Interaction, DoubleClickAtAnEdgeKeepsItsPassBandWithinTheDoubleClickTime)
{
    const juce::Point<float> leftEdge { plot.left() + 10.0f, plot.zeroY() };
    // The steps are written out because the doubleClick helper leaves no pause between its
    // presses, and the limit under test lies between 899 and 900 ms.
    click (leftEdge);
    nowMs += 899;
    press (leftEdge, left(), 2);
    release (leftEdge, 2);
    graph.mouseDoubleClick (event (leftEdge, {}, 2));
    EXPECT_EQ (bandsOn(), 1);
    EXPECT_EQ (get (0, field::type), (float) BandType::highPass);
    EXPECT_FLOAT_EQ (get (0, field::q), 1.0f);

    const juce::Point<float> rightEdge { plot.right() - 10.0f, plot.zeroY() };
    click (rightEdge);
    nowMs += 900;
    press (rightEdge, left(), 2);
    release (rightEdge, 2);
    graph.mouseDoubleClick (event (rightEdge, {}, 2));
    // The one band left is the High Pass from the left edge. The Low Pass was added by the first
    // press and removed by the late double click.
    EXPECT_EQ (bandsOn(), 1) << "too slow: the new Low Pass goes again";
}

// A new band sits at 0 dB (a pass band on the 0 dB line) wherever the click was, so the second
// press of a double click may miss its handle: it must neither add a second band nor let the
// double click add a third.
TEST_F (Interaction, DoubleClickAwayFromTheZeroLineHandlesTheBandItsFirstPressAdded)
{
    // The High Pass appears 60 px above the mouse, so the second press finds no handle within 13
    // px and still lies in the edge zone, where a press would normally add a band.
    doubleClick ({ plot.left() + 10.0f, plot.zeroY() + 60.0f });
    EXPECT_EQ (bandsOn(), 1);
    EXPECT_EQ (get (0, field::type), (float) BandType::highPass);

    addBand (1, BandType::bell, 1000.0f, 9.0f);
    // The curve is raised here by band 1, while the band the press adds has its handle down at 0
    // dB.
    const auto onRaisedCurve = juce::Point<float> (plot.xOf (1300.0), plot.yOfGain (graph.curveDb (1300.0, false)));
    doubleClick (onRaisedCurve);
    EXPECT_EQ (bandsOn(), 2) << "added by the first press, removed by the double click";

    click ({ plot.xOf (6000.0), plot.yOfGain (graph.curveDb (6000.0, false)) });
    ASSERT_EQ (bandsOn(), 3);
    // The band at 6000 Hz is still the last one added by a click. If the graph did not let go of
    // it with time, this double click elsewhere would remove it and leave two.
    nowMs += 5000;
    doubleClick ({ plot.xOf (3000.0), plot.top() + 5.0f }); // off the curve: selections only
    EXPECT_EQ (bandsOn(), 3) << "a band added long before is not the double click's";
}
