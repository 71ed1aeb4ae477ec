#pragma once

#include "params/Gesture.h"
#include "widgets/PacedTimer.h"
#include "widgets/ShownValues.h"
#include "eqgraph/GraphPlot.h"
#include "eqgraph/ParamAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace qm
{
class FreeEqGraph;
}

// A transparent layer over the equaliser graph that edits stage parameters against the graph's
// frequency axis. It fills the graph, whatever size the graph takes, and reads its parameters at
// every use (through value pointers found once) and writes them through ParamAccess, so it always
// shows what the host automates.
//
// What the layer shows are items, each editing one parameter. The graph comes first: where a press
// would take one of its band handles or tag pills, or add a band on its curve or in its edge
// zones, the mouse goes through to it, except on an item's own handle, which keeps the curve and
// the edge zones. Elsewhere only the items take the mouse. An item is dragged inside one gesture,
// from mouse-down to mouse-up, and holds the mouse wherever it goes meanwhile.
class GraphLayer : public juce::Component, public qm::Paced
{
public:
    static constexpr int periodMs = 50;

    // A repaint when what the layer shows changed, as when the host automates it.
    void timerCallback() override;

    // The item under a point, or -1.
    virtual int itemAt (juce::Point<float> p) const = 0;

    bool hitTest (int x, int y) override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

protected:
    GraphLayer (juce::AudioProcessorValueTreeState& parameters, qm::FreeEqGraph& graph);

    // The parameter an item edits, and the value a drag of it to a point asks for.
    virtual juce::String parameterOf (int item) const = 0;
    virtual float dragValue (int item, juce::Point<float> p) const = 0;
    // Whether a point on an item lies on its handle, the part kept where the graph adds bands.
    virtual bool onHandle (int item, juce::Point<float> p) const = 0;
    // Adds every value the layer's picture is drawn from, but the mouse's.
    virtual void addShown (qm::ShownValues& shown) const = 0;
    // A double-click on an item; by default its parameter goes back to its default.
    virtual void doubleClicked (int item) const;
    virtual juce::MouseCursor cursorFor (int item) const;

    int hoveredItem() const noexcept { return hoverItem; }
    int draggedItem() const noexcept { return dragItem; }
    bool active (int item) const noexcept { return item >= 0 && (item == hoverItem || item == dragItem); }

    // The graph's plot, in the layer's pixels, which are the graph's.
    qm::GraphPlot plot() const;

    const qm::ParamAccess& parameters() const noexcept { return access; }

private:
    // The item a press at a point takes: the item there, unless the graph takes the press.
    int itemTakenAt (juce::Point<float> p) const;
    void fillGraph();

    const qm::ParamAccess access;
    qm::FreeEqGraph& graph;
    int dragItem = -1;
    int hoverItem = -1;
    qm::ShownValues shown;
    std::optional<qm::Gesture> drag;
};
