#include "../CaseNames.h"
#include "../editor/Snapshots.h"
#include "GraphFixture.h"
#include "eqgraph/DynPanel.h"
#include "eqgraph/GraphPainter.h"

using namespace graphtest;
using qm::FreeEq::BandType;

namespace
{
struct QUseCase
{
    const char* name;
    int type;
    bool panelShowsQ, labelShowsQ, wheelWrites;
};

// What a band's q means to the band panel, the graph's label and the wheel, by type: a Bell's Q
// shows and moves; a pass band's q is its slope, which the label shows in dB/oct and the wheel
// steps; the shelves and Air have no use for q, which neither shows nor moves.
class QUse : public GraphFixture, public ::testing::WithParamInterface<QUseCase>
{
protected:
    static constexpr float startQ = 1.0f;

    void SetUp() override { addBand (0, GetParam().type, 1000.0f, 3.0f, startQ); }

    qm::BandSettings settings() const
    {
        qm::BandSettings s;
        s.on = true;
        s.type = GetParam().type;
        s.freq = get (0, field::frequency);
        s.gain = get (0, field::gain);
        s.q = get (0, field::q);
        return s;
    }

    static bool showsQ (const juce::String& text) { return text.contains (" Q "); }
};
} // namespace

TEST_P (QUse, BandPanelShowsQOnlyWhereTheTypeUsesIt)
{
    qm::DynPanel panel { tree, processor.meters().eq };
    panel.bind (0);
    EXPECT_TRUE (panel.detailText().startsWith ("1.00 kHz")) << panel.detailText();
    EXPECT_EQ (showsQ (panel.detailText()), GetParam().panelShowsQ) << panel.detailText();
    EXPECT_FALSE (panel.detailText().contains ("slope"));
    test::writeSnapshot (panel.createComponentSnapshot (panel.getLocalBounds()), juce::String ("band-panel-") + GetParam().name);
}

TEST_P (QUse, GraphLabelShowsQOnlyWhereTheTypeUsesIt)
{
    const auto text = qm::GraphPainter::labelText (settings());
    EXPECT_EQ (showsQ (text), GetParam().labelShowsQ) << text;
    move (graph.centre (0));
    test::writeSnapshot (snapshot(), juce::String ("eqgraph-label-") + GetParam().name);
}

// A wheel movement that writes is one undo step and one gesture on q; one that cannot is nothing.
TEST_P (QUse, WheelWritesQOnlyWhereTheTypeUsesIt)
{
    GestureLog gestures;
    processor.addListener (&gestures);
    wheel (graph.centre (0), 0.1f);
    nowMs += 1000;
    graph.timerCallback(); // the wheel has rested: its gesture ends
    processor.removeListener (&gestures);

    const bool writes = GetParam().wheelWrites;
    EXPECT_EQ (get (0, field::q) != startQ, writes);
    if (writes)
        expectOneGestureEach (gestures, 0, { field::q });
    else
        expectOneGestureEach (gestures, 0, {});
    EXPECT_EQ (graph.undoButton.isEnabled(), writes);
    graph.undoButton.onClick();
    EXPECT_EQ (get (0, field::q), startQ);
}

INSTANTIATE_TEST_SUITE_P (Types, QUse, ::testing::Values (
    QUseCase { "bell", BandType::bell, true, true, true },
    QUseCase { "lowShelf", BandType::lowShelf, false, false, false },
    QUseCase { "highShelf", BandType::highShelf, false, false, false },
    QUseCase { "highPass", BandType::highPass, false, false, true },
    QUseCase { "lowPass", BandType::lowPass, false, false, true },
    QUseCase { "air", BandType::air, false, false, false }), test::NameOfCase {});
