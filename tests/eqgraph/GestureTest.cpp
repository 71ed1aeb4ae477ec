#include "GraphFixture.h"
#include "eqgraph/DynPanel.h"

using namespace graphtest;
using qm::FreeEq::BandType;

namespace
{
// The graph and the band panel on one processor, with the host's view of every parameter change
// and gesture. Set-ups that stand for the host's own changes are made before the audit listens.
class HostGestures : public GraphFixture
{
protected:
    qm::DynPanel panel { tree, processor.meters().eq };
    GestureAudit audit;
    GestureLog log;

    HostGestures() { panel.setVisible (true); }

    ~HostGestures() override
    {
        processor.removeListener (&audit);
        processor.removeListener (&log);
    }

    void listen()
    {
        processor.addListener (&audit);
        processor.addListener (&log);
    }

    void expectNoFaults() const
    {
        for (const auto& fault : audit.faults)
            ADD_FAILURE() << fault;
        EXPECT_EQ (audit.openGestures(), 0) << "every gesture ended";
    }

    juce::MouseEvent onPanel (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        return test::mouseEvent (panel, at, at, false, mods);
    }

    juce::Point<float> stripAt (float share) const
    {
        const auto strip = panel.thresholdStrip().toFloat();
        return { strip.getX() + share * strip.getWidth(), strip.getCentreY() };
    }

    // A dynamic Bell at 100 Hz with automatic threshold, attack and release, shown in the panel.
    void showDynamicBand (int band)
    {
        addBand (band, BandType::bell, 100.0f, 3.0f);
        set (band, field::dynamic, 1.0f);
        panel.bind (band);
    }
};
} // namespace

TEST_F (HostGestures, EveryChangeOfAnEditingSessionLiesInAGestureOfItsParameter)
{
    showDynamicBand (7);
    listen();

    // Bands added with clicks on the curve, one dragged away as it is added.
    const auto first = onCurveAt (300.0);
    press (first);
    drag (first.translated (30.0f, -40.0f));
    EXPECT_GT (audit.openGestures(), 0) << "the drag holds its gestures";
    release (first.translated (30.0f, -40.0f));
    click (onCurveAt (1500.0));
    click (onCurveAt (5000.0));

    // A group moved, a band bypassed from its tag, a wheel movement on a band that then rests.
    selectBetween (graph.centre (1).x - 20.0f, graph.centre (2).x + 20.0f);
    press (graph.centre (1));
    drag (graph.centre (1).translated (-40.0f, -20.0f));
    release ({});
    move (graph.centre (0));
    click (plot.onPill (graph.centre (0)).getCentre());
    for (int i = 0; i < 5; ++i)
    {
        nowMs += 100;
        wheel (graph.centre (0), 0.1f);
    }
    nowMs += 800;
    graph.timerCallback();

    // A pass band made by a double click at an edge, removals by key, right click and double click.
    doubleClick ({ plot.left() + 10.0f, plot.zeroY() });
    move (graph.centre (2));
    EXPECT_TRUE (key (juce::KeyPress::deleteKey));
    click (graph.centre (1), right());
    nowMs += 2000;
    doubleClick (graph.centre (0));
    graph.undoButton.onClick();

    // The band panel's threshold strip, dragged, then AUTO on and off again.
    panel.mouseDown (onPanel (stripAt (0.2f), left()));
    panel.mouseDrag (onPanel (stripAt (0.6f), left()));
    panel.mouseUp (onPanel (stripAt (0.6f)));
    test::click (panel, panel.autoButton.getBounds().getCentre());
    test::click (panel, panel.autoButton.getBounds().getCentre());

    expectNoFaults();
    EXPECT_GT (audit.changes, 60) << "the session changed parameters";
}

TEST_F (HostGestures, ABandAddedByAClickHasOneGesturePerFieldFromPressToRelease)
{
    listen();
    const auto at = onCurveAt (700.0);
    press (at);
    drag (at.translated (20.0f, -5.0f));
    drag (at.translated (40.0f, -25.0f));
    EXPECT_EQ (log.ended.count (indexOf (0, field::frequency)), 0u) << "frequency and gain held";
    release (at);

    expectOneGestureEach (log, 0, { field::type, field::frequency, field::gain, field::q, field::bypass, field::on });
    expectNoFaults();
}

TEST_F (HostGestures, AWheelMovementIsOneGestureUntilTheWheelRests)
{
    addBand (0, BandType::bell, 700.0f, 4.0f);
    addBand (1, BandType::highPass, 60.0f, 0.0f);
    listen();
    const int q0 = indexOf (0, field::q);
    const int q1 = indexOf (1, field::q);

    for (int i = 0; i < 4; ++i)
    {
        nowMs += 300;
        wheel (graph.centre (0), 0.1f);
        graph.timerCallback();
    }
    EXPECT_EQ (log.begun, (std::map<int, int> { { q0, 1 } }));
    EXPECT_TRUE (log.ended.empty()) << "still moving";

    nowMs += 300;
    wheel (graph.centre (1), 0.1f); // the movement goes on over another band
    EXPECT_EQ (log.ended, (std::map<int, int> { { q0, 1 } }));

    nowMs += 701;
    graph.timerCallback();
    EXPECT_EQ (log.begun, (std::map<int, int> { { q0, 1 }, { q1, 1 } }));
    EXPECT_EQ (log.ended, log.begun) << "ended once the wheel rested";
    expectNoFaults();
}

TEST_F (HostGestures, ThresholdStripHoldsOneGestureFromPressToRelease)
{
    showDynamicBand (2);
    listen();
    panel.mouseDown (onPanel (stripAt (0.1f), left()));
    for (const float share : { 0.3f, 0.5f, 0.8f })
        panel.mouseDrag (onPanel (stripAt (share), left()));
    EXPECT_NEAR (get (2, field::threshold), -14.0f, 0.051f);
    EXPECT_EQ (log.ended.count (indexOf (2, field::threshold)), 0u);
    panel.mouseUp (onPanel (stripAt (0.8f)));

    // The press made the automatic settings manual, each in a gesture of its own.
    expectOneGestureEach (log, 2, { field::threshold, field::attack, field::release, field::autoThreshold,
                                    field::autoAttack, field::autoRelease });
    expectNoFaults();
}
