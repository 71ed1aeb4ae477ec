/*
 * Tracks a hovered and a dragged item, -1 for none, and turns mouse events into edits of the
 * item's parameter. Hit tests, hovering, presses and double clicks resolve their point through
 * itemTakenAt, so they agree on what the graph keeps. The timer compares both items and the
 * derived layer's values with the last tick and repaints on a difference.
 */
#include "eqgraph/GraphLayer.h"

#include "eqgraph/FreeEqGraph.h"

GraphLayer::GraphLayer (juce::AudioProcessorValueTreeState& parameters, qm::FreeEqGraph& eqGraph)
    : access (parameters), graph (eqGraph)
{
    startPaced (periodMs);
}

void GraphLayer::timerCallback()
{
    shown.begin();
    shown.add (hoverItem);
    shown.add (dragItem);
    addShown (shown);
    const bool changed = shown.end();
    if (changed)
        repaint();
    paced (changed);
}

void GraphLayer::fillGraph()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

// Covers being added to a parent; parentSizeChanged covers its later resizes.
void GraphLayer::parentHierarchyChanged()
{
    fillGraph();
}

void GraphLayer::parentSizeChanged()
{
    fillGraph();
}

int GraphLayer::itemTakenAt (juce::Point<float> p) const
{
    const int item = itemAt (p);
    if (item < 0)
        return -1;

    using Target = qm::GraphInteraction::Target;
    switch (graph.targetAt (p))
    {
        case Target::band:
        case Target::soloPill:
        case Target::onPill:
            return -1;
        case Target::curve:
        case Target::edge:
            return onHandle (item, p) ? item : -1;
        // An item wins over starting a selection rectangle, and can be taken outside the plot too.
        case Target::selection:
        case Target::nothing:
            break;
    }
    return item;
}

bool GraphLayer::hitTest (int x, int y)
{
    // During a drag every point hits, even over a band handle, where itemTakenAt gives -1.
    return dragItem >= 0 || itemTakenAt ({ (float) x, (float) y }) >= 0;
}

void GraphLayer::mouseMove (const juce::MouseEvent& e)
{
    const int item = itemTakenAt (e.position);
    setMouseCursor (cursorFor (item));
    if (item != hoverItem)
    {
        hoverItem = item;
        repaint();
    }
}

void GraphLayer::mouseExit (const juce::MouseEvent&)
{
    if (hoverItem < 0)
        return;
    hoverItem = -1;
    repaint();
}

void GraphLayer::mouseDown (const juce::MouseEvent& e)
{
    dragItem = itemTakenAt (e.position);
    if (dragItem >= 0)
        drag.emplace (access.find (parameterOf (dragItem)));
}

void GraphLayer::mouseDrag (const juce::MouseEvent& e)
{
    if (! drag.has_value())
        return;
    drag->set (dragValue (dragItem, e.position));
    repaint();
}

void GraphLayer::mouseUp (const juce::MouseEvent&)
{
    drag.reset();
    dragItem = -1;
    repaint();
}

// JUCE sends this after the second release, so mouseUp has already ended that press's gesture
// before the reset.
void GraphLayer::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (const int item = itemTakenAt (e.position); item >= 0)
        doubleClicked (item);
}

void GraphLayer::doubleClicked (int item) const
{
    access.reset (parameterOf (item));
}

juce::MouseCursor GraphLayer::cursorFor (int) const
{
    return juce::MouseCursor::LeftRightResizeCursor;
}

qm::GraphPlot GraphLayer::plot() const
{
    // Built from the graph's current size at each call, so it follows resizes.
    return { graph.getWidth(), graph.getHeight() };
}
