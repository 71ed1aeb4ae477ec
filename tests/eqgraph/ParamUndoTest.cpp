/*
 * Checks the undo history for graph parameters directly, without a mouse or button. A push stores
 * the tracked values unless they equal the newest snapshot, and an undo takes snapshots from the
 * newest end until one differs from the present, then writes only the values that changed. Every
 * test pushes before it edits, because a snapshot has to hold the state to go back to.
 */
#include "GraphFixture.h"
#include "eqgraph/GraphBands.h"
#include "eqgraph/ParamUndo.h"

using namespace graphtest;

namespace
{
class Undo : public GraphFixture
{
protected:
    qm::ParamUndo undo { qm::GraphBands (tree, ids::eqPrefix).identifiers() };
};
} // namespace

TEST_F (Undo, TracksTheSixStaticFieldsOfEveryBand)
{
    const auto& tracked = undo.identifiers();
    ASSERT_EQ (tracked.size(), 48);
    EXPECT_EQ (tracked[0], "fq1on");
    EXPECT_EQ (tracked[1], "fq1f");
    EXPECT_EQ (tracked[5], "fq1t");
    // Eight bands of six fields lie one band after another, so the last field of band 8 is at 7 *
    // 6 + 5 = 47.
    EXPECT_EQ (tracked[47], "fq8t");
    EXPECT_FALSE (tracked.contains ("fq1dyn"));
    EXPECT_FALSE (tracked.contains ("fqbyp"));
}

TEST_F (Undo, PushSkipsASnapshotEqualToTheLatest)
{
    undo.push (tree);
    undo.push (tree);
    EXPECT_EQ (undo.size(), 1u);
    set (3, field::gain, 2.0f);
    undo.push (tree);
    EXPECT_EQ (undo.size(), 2u);
}

TEST_F (Undo, KeepsTheLatestFortySnapshots)
{
    for (int i = 1; i <= 41; ++i)
    {
        undo.push (tree);
        // The pushes hold gains 0, 0.2, up to 8.0. The 41st drops the 0, so forty undos from 8.2
        // end at 0.2.
        set (0, field::gain, (float) i * 0.2f);
    }
    EXPECT_EQ (undo.size(), 40u);
    int undone = 0;
    while (undo.undo (tree))
        ++undone;
    EXPECT_EQ (undone, 40);
    EXPECT_NEAR (get (0, field::gain), 0.2f, 1e-4f) << "the state before the first edit is gone";
}

TEST_F (Undo, UndoWithoutSnapshotsChangesNothing)
{
    set (0, field::gain, 4.0f);
    EXPECT_FALSE (undo.canUndo (tree));
    EXPECT_FALSE (undo.undo (tree));
    EXPECT_EQ (get (0, field::gain), 4.0f);
}

TEST_F (Undo, ALoneSnapshotEqualToThePresentIsNothingToUndo)
{
    undo.push (tree);
    EXPECT_FALSE (undo.canUndo (tree));
    set (0, field::frequency, 250.0f); // a change outside the graph
    EXPECT_TRUE (undo.canUndo (tree));
    undo.push (tree);
    EXPECT_TRUE (undo.canUndo (tree)) << "two snapshots, the latest equal to the present";
    EXPECT_TRUE (undo.undo (tree));
    EXPECT_EQ (get (0, field::frequency), 1000.0f) << "the equal one is skipped";
    EXPECT_EQ (undo.size(), 0u);
}

TEST_F (Undo, RestoresOnlyChangedParametersEachInItsOwnGesture)
{
    undo.push (tree);
    set (1, field::frequency, 80.0f);
    set (1, field::type, 3.0f);
    set (1, field::dynamic, 1.0f); // not tracked

    GestureLog gestures;
    processor.addListener (&gestures);
    undo.undo (tree);
    processor.removeListener (&gestures);

    expectOneGestureEach (gestures, 1, { field::frequency, field::type });
    EXPECT_EQ (get (1, field::frequency), 1000.0f);
    EXPECT_EQ (get (1, field::type), 0.0f);
    EXPECT_EQ (get (1, field::dynamic), 1.0f);
}

TEST_F (Undo, MissingParametersReadAsZeroAndAreNeverWritten)
{
    qm::ParamUndo partial ({ "fq1g", "nothing" });
    // Snapshots hold normalised values, and an unknown identifier keeps its place as 0 so that
    // positions still match the identifiers.
    EXPECT_EQ (partial.now (tree), (qm::ParamUndo::Snapshot { param (0, field::gain).getValue(), 0.0f }));
    partial.push (tree);
    set (0, field::gain, 6.0f);
    EXPECT_TRUE (partial.undo (tree));
    EXPECT_EQ (get (0, field::gain), 0.0f);
}
