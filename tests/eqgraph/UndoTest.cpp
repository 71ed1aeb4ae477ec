/*
 * Drives undo through the graph's own mouse handling and button, where the other undo tests call
 * the history directly. A press or a new wheel step stores a snapshot before anything changes, and
 * the button's onClick goes back to the latest one that differs. The button's look follows on the
 * timer, so its state is read after a tick.
 */
#include "GraphFixture.h"

using namespace graphtest;
using qm::FreeEq::BandType;

namespace
{
class GraphUndo : public GraphFixture
{
protected:
    void dragBand (int band, juce::Point<float> to)
    {
        press (graph.centre (band));
        drag (to);
        release (to);
    }

    bool undoEnabled()
    {
        // The tick brings the button up to date with the history and the present values; without
        // it the state could be from before the last edit.
        graph.timerCallback();
        const bool enabled = graph.undoButton.isEnabled();
        EXPECT_FLOAT_EQ (graph.undoButton.getAlpha(), enabled ? 1.0f : 0.4f);
        return enabled;
    }
};
} // namespace

TEST_F (GraphUndo, DragThenUndoRestoresFrequencyAndGainWithOneGesturePerChangedParameter)
{
    addBand (0, BandType::bell, 1000.0f, 3.0f);
    addBand (1, BandType::bell, 5000.0f, -3.0f);
    dragBand (0, { plot.xOf (250.0), plot.yOfGain (-8.0) });
    ASSERT_NEAR (get (0, field::frequency), 250.0f, 1.0f);

    GestureLog gestures;
    // Listening starts after the drag, so the log holds only the gestures of the undo.
    processor.addListener (&gestures);
    graph.undoButton.onClick();
    processor.removeListener (&gestures);

    EXPECT_EQ (get (0, field::frequency), 1000.0f);
    EXPECT_EQ (get (0, field::gain), 3.0f);
    expectOneGestureEach (gestures, 0, { field::frequency, field::gain });
}

TEST_F (GraphUndo, AClickThatChangedNothingIsSkipped)
{
    addBand (0, BandType::bell, 1000.0f, 3.0f);
    dragBand (0, { plot.xOf (250.0), plot.yOfGain (-8.0) });
    click ({ 5.0f, 5.0f }); // outside the plot: a snapshot, no change
    graph.undoButton.onClick();
    EXPECT_EQ (get (0, field::frequency), 1000.0f);
    EXPECT_EQ (get (0, field::gain), 3.0f);
}

TEST_F (GraphUndo, FortyOneEditsLeaveFortyUndoable)
{
    addBand (0, BandType::bell, 700.0f, 4.0f, 1.0f);
    std::vector<float> qs;
    for (int i = 0; i < 41; ++i)
    {
        // A full second between events makes each its own undo step. Each raises Q by 2 %, so 41
        // of them reach about 2.25, well below the limit of 30, and no two snapshots are equal.
        nowMs += 1000;
        wheel (graph.centre (0), 0.001f);
        qs.push_back (get (0, field::q));
    }
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_TRUE (undoEnabled()) << i;
        graph.undoButton.onClick();
    }
    // The snapshot with Q 1.0 was pushed out by the 41st, so the oldest one left holds 1.02.
    EXPECT_FLOAT_EQ (get (0, field::q), qs.front()) << "the first edit can no longer be undone";
    EXPECT_FALSE (undoEnabled());
    graph.undoButton.onClick();
    EXPECT_FLOAT_EQ (get (0, field::q), qs.front());
}

TEST_F (GraphUndo, ButtonIsEnabledOnlyWithSomethingToUndo)
{
    EXPECT_FALSE (graph.undoButton.isEnabled()) << "from the start";
    EXPECT_FALSE (undoEnabled());
    click ({ 5.0f, 5.0f });
    EXPECT_FALSE (undoEnabled()) << "one snapshot, equal to the present";

    // Set past the graph, so no snapshot is taken and the earlier one now differs from the
    // present.
    set (2, field::gain, 5.0f); // host automation
    EXPECT_TRUE (undoEnabled()) << "one snapshot that differs";
    click ({ 5.0f, 5.0f });
    EXPECT_TRUE (undoEnabled()) << "two snapshots, the latest equal to the present";

    graph.undoButton.onClick();
    EXPECT_EQ (get (2, field::gain), 0.0f) << "the equal snapshot is skipped";
    EXPECT_FALSE (undoEnabled());
}
