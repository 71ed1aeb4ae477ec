/*
 * Drives the graph's interaction model straight through press, drag, release, move, wheel and key,
 * with no component or mouse events in between. Bands are set up as parameters of a real
 * processor, the model edits those same parameters, and the tests read the result back from them
 * or from the model's own queries. Points come from the fixture's plot, so model and plot must
 * have the same size. Time passes just when a test adds to nowMs, and a GestureLog shows which
 * parameter changes the host sees as one gesture.
 */
#include "../CaseNames.h"
#include "GraphFixture.h"
#include "eqgraph/EqCurve.h"
#include "eqgraph/GraphInteraction.h"

using namespace graphtest;
using qm::FreeEq::BandType;
using Target = qm::GraphInteraction::Target;

namespace
{
// The graph's interaction on the bands of a real processor, driven without a component.
class Model : public BandsFixture
{
protected:
    // Members are initialised in the order they are declared, so bands has to stay above model,
    // whose constructor takes it together with the response function.
    qm::GraphBands bands { tree, ids::eqPrefix };
    qm::GraphInteraction model { bands, [this] (double hz) { return responseDb (hz); } };

    Model()
    {
        // The size must match the fixture's plot, or the pixel positions worked out from plot
        // would land elsewhere in the model. The clock reads nowMs at each call, so a test lets
        // time pass by adding to it.
        model.setSize (width, height);
        model.solo = &processor.auditionedBand();
        model.clock = [this] { return nowMs; };
    }

    // Builds a new curve from the current parameters on each call, so the hit tests see a band as
    // soon as it is set.
    double responseDb (double hz) const { return qm::EqCurve (bands, capture.sampleRate.load(), {}, {}, false).db (hz); }
    // Unlike onCurveAt, which presumes a flat curve on the 0 dB line, this point follows the bands
    // that are on.
    juce::Point<float> onResponse (double hz) const { return { plot.xOf (hz), plot.yOfGain (responseDb (hz)) }; }

    void click (juce::Point<float> p)
    {
        model.press (p, left(), 1);
        model.release();
    }

    // Moves in two steps, by way of the halfway point, so the outcome has to hold over more than
    // one drag call. Release takes no position: the last drag decides where things end up.
    void dragFromTo (juce::Point<float> from, juce::Point<float> to)
    {
        model.press (from, left(), 1);
        model.drag ((from + to) / 2.0f);
        model.drag (to);
        model.release();
    }

    // A press and release, a second press and release after a pause, then the double click.
    void doubleClick (juce::Point<float> p, juce::uint32 pauseMs = 200)
    {
        click (p);
        // No time passes inside click, so this pause is also the whole time from the first press
        // to the second.
        nowMs += pauseMs;
        model.press (p, left(), 2);
        model.release();
        model.doubleClick (p);
    }
};
} // namespace

TEST_F (Model, CurveIsHitWithinTwelvePixels)
{
    // The reach includes its limit: 12 px off the line is a hit on either side, 12.5 px is not.
    for (const float x : { 100.0f, 400.0f, 800.0f })
    {
        EXPECT_TRUE (model.onCurve ({ x, plot.zeroY() - 12.0f })) << x;
        EXPECT_TRUE (model.onCurve ({ x, plot.zeroY() + 12.0f })) << x;
        EXPECT_FALSE (model.onCurve ({ x, plot.zeroY() - 12.5f })) << x;
    }

    addBand (0, BandType::bell, 1000.0f, 9.0f);
    const auto peak = model.centre (0);
    EXPECT_TRUE (model.onCurve (peak.translated (0.0f, 11.9f))) << "the curve follows the band";
    EXPECT_FALSE (model.onCurve (peak.translated (0.0f, 12.6f)));
    // The raised peak is more than 12 px above the 0 dB line, so the old flat position under it no
    // longer counts as the curve.
    EXPECT_FALSE (model.onCurve ({ peak.x, plot.zeroY() }));
}

TEST_F (Model, TargetsSayWhatAPressWouldDo)
{
    // The pills can be hit just while the tag is up, so the handle has to be hovered before the
    // table is checked.
    addBand (0, BandType::bell, 1000.0f, 9.0f);
    const auto handle = model.centre (0);
    model.move (handle); // puts up the band's tag

    struct Case { const char* name; juce::Point<float> at; Target target; };
    // Most rows sit on either side of a limit. A handle reaches 13 px, one more than the curve, so
    // 13 px below the peak is still the band while 14 px is outside both and starts a selection.
    // The edge zones reach 30 px into the plot, and 31 px is ordinary ground again.
    const Case cases[] = {
        { "13 px below a handle", handle.translated (0.0f, 13.0f), Target::band },
        { "14 px below it, off the curve", handle.translated (0.0f, 14.0f), Target::selection },
        { "the curve", onResponse (300.0), Target::curve },
        { "12.5 px above the curve", onResponse (300.0).translated (0.0f, -12.5f), Target::selection },
        { "the left edge zone, off the curve", { plot.left() + 30.0f, plot.zeroY() + 60.0f }, Target::edge },
        { "31 px in from the left", { plot.left() + 31.0f, plot.zeroY() + 60.0f }, Target::selection },
        { "the right edge zone", { plot.right() - 30.0f, plot.top() }, Target::edge },
        { "below the plot's click area", { plot.xOf (3000.0), plot.bottom() + 4.0f }, Target::nothing },
        { "left of the plot", { plot.left() - 1.0f, plot.zeroY() }, Target::nothing },
        { "the tag's solo pill", plot.soloPill (handle).getCentre(), Target::soloPill },
        { "the tag's on pill", plot.onPill (handle).getCentre(), Target::onPill },
    };
    for (const auto& c : cases)
        EXPECT_EQ (model.targetAt (c.at), c.target) << c.name;

    // Without a solo the same point falls through to what lies beneath it. The pill's place is
    // within reach of the curve, hence curve and not selection.
    model.solo = nullptr;
    EXPECT_EQ (model.targetAt (plot.soloPill (handle).getCentre()), Target::curve) << "no solo, no solo pill";
}

TEST_F (Model, DragMovesTheBandToTheMouseInOneGesturePerField)
{
    addBand (0, BandType::bell, 1000.0f, 3.0f);
    GestureLog gestures;
    processor.addListener (&gestures);

    // The press is 8 px off in both directions, about 11.3 px from the centre and so within the 13
    // px reach. If the band kept that offset while dragged, it would miss the 300 Hz and -9 dB
    // checked below.
    model.press (model.centre (0).translated (8.0f, 8.0f), left(), 1);
    EXPECT_EQ (model.pressedBand(), 0);
    EXPECT_EQ (model.taggedBand(), 0);
    model.drag ({ plot.xOf (500.0), plot.yOfGain (5.0) });
    model.drag ({ plot.xOf (300.0), plot.yOfGain (-9.0) });
    EXPECT_NEAR (get (0, field::frequency), 300.0f, 1.0f);
    EXPECT_NEAR (get (0, field::gain), -9.0f, 0.05f) << "the mouse's position, not the distance moved";
    EXPECT_TRUE (gestures.ended.empty()) << "held until the release";
    model.release();
    // The log is local and the processor outlives it, so it must be removed before the test body
    // ends. An ASSERT that fails between adding and removing it would return early and leave a
    // dangling listener.
    processor.removeListener (&gestures);

    EXPECT_EQ (model.pressedBand(), -1);
    expectOneGestureEach (gestures, 0, { field::frequency, field::gain });
}

TEST_F (Model, SelectionRectangleGroupsTheHandlesInsideAndTheGroupOutlastsIt)
{
    addBand (0, BandType::bell, 200.0f, 6.0f);
    addBand (1, BandType::bell, 1000.0f, -6.0f);
    addBand (2, BandType::bell, 5000.0f, 3.0f);
    // Starting 20 px left of the handle is beyond its 13 px reach, so the press opens a rectangle
    // and does not grab the band.
    const juce::Point<float> from { model.centre (0).x - 20.0f, plot.top() + 2.0f };
    const juce::Point<float> to { model.centre (1).x + 20.0f, plot.bottom() - 2.0f };

    ASSERT_EQ (model.targetAt (from), Target::selection);
    model.press (from, left(), 1);
    model.drag (to);
    ASSERT_TRUE (model.selection().has_value());
    EXPECT_EQ (*model.selection(), juce::Rectangle<float> (from, to));
    EXPECT_TRUE (model.inGroup (0));
    EXPECT_TRUE (model.inGroup (1));
    EXPECT_FALSE (model.inGroup (2));

    // The rectangle shrinks to one pixel, which leaves band 0 outside it 20 px away. Membership is
    // worked out afresh on each drag, not just added to.
    model.drag (from.translated (1.0f, 1.0f));
    EXPECT_FALSE (model.inGroup (0)) << "the group follows the rectangle back";
    model.drag (to);
    model.release();
    EXPECT_FALSE (model.selection().has_value());
    EXPECT_TRUE (model.inGroup (0) && model.inGroup (1)) << "the group stays after the release";
    EXPECT_EQ (bandsOn(), 3) << "a selection edits nothing";

    EXPECT_TRUE (model.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (model.inGroup (0) || model.inGroup (1));
    EXPECT_FALSE (model.key (juce::KeyPress (juce::KeyPress::escapeKey))) << "nothing left to clear";
}

TEST_F (Model, GroupMoveKeepsRatiosAndOffsetsInOneGesturePerMovedField)
{
    addBand (0, BandType::bell, 200.0f, 3.0f);
    addBand (1, BandType::lowShelf, 60.0f, -6.0f);
    addBand (2, BandType::highPass, 40.0f, 2.0f);
    addBand (3, BandType::bell, 8000.0f, -2.0f); // outside the group
    // Starts one pixel past the left edge zone, where a press would add a High Pass instead of
    // opening a rectangle.
    dragFromTo ({ plot.left() + 31.0f, plot.top() + 2.0f }, { model.centre (0).x + 20.0f, plot.bottom() - 2.0f });
    ASSERT_TRUE (model.inGroup (0) && model.inGroup (1) && model.inGroup (2) && ! model.inGroup (3));

    GestureLog gestures;
    processor.addListener (&gestures);
    model.press (model.centre (0), left(), 1);
    // Band 0 goes from 200 to 300 and then 400 Hz, so the group's final ratio is 2 and its gain
    // offset 9 - 3 = 6 dB. The step in between guards against compounding: applying the full ratio
    // to values already moved would take band 1 from 60 over 90 to 180 Hz instead of 120.
    model.drag ({ plot.xOf (300.0), plot.yOfGain (5.0) });
    model.drag ({ plot.xOf (400.0), plot.yOfGain (9.0) });
    EXPECT_TRUE (gestures.ended.empty()) << "held until the release";
    model.release();
    processor.removeListener (&gestures);

    EXPECT_NEAR (get (0, field::gain), 9.0f, 0.05f);
    EXPECT_NEAR (get (1, field::gain), 0.0f, 0.05f) << "raised by the same 6 dB";
    EXPECT_EQ (get (2, field::gain), 2.0f) << "a pass band keeps its gain";
    EXPECT_NEAR (get (0, field::frequency), 400.0f, 1.0f);
    EXPECT_NEAR (get (1, field::frequency), 120.0f, 1.0f) << "frequencies keep their ratios";
    EXPECT_NEAR (get (2, field::frequency), 80.0f, 1.0f);
    EXPECT_EQ (get (3, field::frequency), 8000.0f);
    EXPECT_TRUE (model.inGroup (0)) << "a press on a grouped band keeps the group";

    // Band 2 is a High Pass and has no gain entry: a field that does not move must not open a
    // gesture either.
    const std::map<int, int> once = { { indexOf (0, field::frequency), 1 }, { indexOf (0, field::gain), 1 },
                                      { indexOf (1, field::frequency), 1 }, { indexOf (1, field::gain), 1 },
                                      { indexOf (2, field::frequency), 1 } };
    EXPECT_EQ (gestures.begun, once);
    EXPECT_EQ (gestures.ended, once);
}

TEST_F (Model, PressOnABandOutsideTheGroupDragsItAloneAndEndsTheGroup)
{
    addBand (0, BandType::bell, 200.0f, 3.0f);
    addBand (1, BandType::bell, 5000.0f, 3.0f);
    dragFromTo ({ model.centre (0).x - 20.0f, plot.top() + 2.0f }, { model.centre (0).x + 20.0f, plot.bottom() - 2.0f });
    ASSERT_TRUE (model.inGroup (0));

    dragFromTo (model.centre (1), { plot.xOf (6000.0), plot.yOfGain (6.0) });
    EXPECT_FALSE (model.inGroup (0));
    EXPECT_EQ (get (0, field::frequency), 200.0f);
    EXPECT_NEAR (get (1, field::frequency), 6000.0f, 5.0f);
}

namespace
{
struct DoubleClickCase
{
    // A positive x counts from the left border and a negative one from the right, so 10 and -10
    // both lie in an edge zone. With bandThere set, x and belowZero are ignored.
    const char* name;
    bool bandThere;       // a Bell at 300 Hz, +4 dB, under the double click
    float x;              // elsewhere: pixels from the plot's left, or from its right when negative
    float belowZero;      // pixels below the 0 dB line, where the flat curve lies
    juce::uint32 pauseMs; // between the first press and the second
    int bandsOn;
    int type;             // of band 0 afterwards, -1 when it is off
};

class DoubleClickRules : public Model, public ::testing::WithParamInterface<DoubleClickCase>
{
};
} // namespace

TEST_P (DoubleClickRules, DecideAboutTheBandUnderTheMouseOrTheOneTheFirstPressAdded)
{
    const auto& c = GetParam();
    if (c.bandThere)
        addBand (0, BandType::bell, 300.0f, 4.0f);
    const juce::Point<float> at = c.bandThere ? model.centre (0)
                                              : juce::Point<float> { c.x >= 0.0f ? plot.left() + c.x : plot.right() + c.x,
                                                                     plot.zeroY() + c.belowZero };
    doubleClick (at, c.pauseMs);

    EXPECT_EQ (bandsOn(), c.bandsOn);
    // With type -1 the band is off again, so its remaining values say nothing about the double
    // click and are not checked.
    if (c.type >= 0)
    {
        EXPECT_EQ (get (0, field::type), (float) c.type);
        EXPECT_FLOAT_EQ (get (0, field::q), 1.0f);
        EXPECT_NEAR (get (0, field::frequency), plot.freqAt (at.x), 0.5f);
    }
}

// The two pauses mark the time limit at an edge: after 899 ms the pass band from the first press
// is kept, after 900 ms it is removed like a band added on the curve. With 60 px below the line
// the point is far from the new band's handle, and the outcome must still be the same.
INSTANTIATE_TEST_SUITE_P (Cases, DoubleClickRules, ::testing::Values (
    DoubleClickCase { "OnABandRemovesIt", true, 0.0f, 0.0f, 200, 0, -1 },
    DoubleClickCase { "OnTheCurveAddsABandAndRemovesItAgain", false, 400.0f, 0.0f, 200, 0, -1 },
    DoubleClickCase { "AtTheLeftEdgeKeepsAHighPass", false, 10.0f, 0.0f, 899, 1, BandType::highPass },
    DoubleClickCase { "AtTheRightEdgeAwayFromTheLineKeepsALowPass", false, -10.0f, 60.0f, 200, 1, BandType::lowPass },
    DoubleClickCase { "AtAnEdgeTooSlowlyRemovesTheNewBand", false, -10.0f, 0.0f, 900, 0, -1 },
    DoubleClickCase { "OnEmptySpaceDoesNothing", false, 300.0f, 60.0f, 200, 0, -1 }),
    test::NameOfCase());

TEST_F (Model, DoubleClickAloneInAnEdgeZoneMakesAPassBand)
{
    // No press comes first, so there is no new band to keep or remove and the double click itself
    // has to add one.
    model.doubleClick ({ plot.right() - 5.0f, plot.top() + 10.0f });
    EXPECT_EQ (bandsOn(), 1);
    EXPECT_EQ (get (0, field::type), (float) BandType::lowPass);
    EXPECT_EQ (model.taggedBand(), 0);
}

// A sideways trackpad swipe, or shift with the wheel, has no vertical movement.
TEST_F (Model, SidewaysWheelEventsChangeNothing)
{
    addBand (0, BandType::bell, 700.0f, 4.0f, 1.5f);
    addBand (1, BandType::highPass, 60.0f, 0.0f, 2.0f);
    GestureLog gestures;
    processor.addListener (&gestures);
    for (int band : { 0, 1 })
    {
        // A full second between the events keeps them from counting as one wheel movement, so each
        // band is tested with a movement of its own.
        nowMs += 1000;
        model.wheel (model.centre (band), 0.0f);
    }
    processor.removeListener (&gestures);

    EXPECT_FLOAT_EQ (get (0, field::q), 1.5f);
    EXPECT_FLOAT_EQ (get (1, field::q), 2.0f);
    EXPECT_TRUE (gestures.begun.empty());
    // The bands were set through their parameters and not through the model, so they leave no undo
    // step that could hide one made by the wheel.
    EXPECT_FALSE (model.canUndo()) << "no undo step either";
}
