#include "eqgraph/GraphLayer.h"

#include "eqgraph/FreeEqGraph.h"

GraphLayer::GraphLayer (juce::AudioProcessorValueTreeState& parameters, qm::FreeEqGraph& eqGraph)
    : tree (parameters), graph (eqGraph)
{
    startTimer (periodMs);
}

void GraphLayer::timerCallback()
{
    if (auto* parent = getParentComponent())
        if (getBounds() != parent->getLocalBounds())
            setBounds (parent->getLocalBounds());
    repaint();
}

bool GraphLayer::hitTest (int x, int y)
{
    return dragItem >= 0 || itemAt ({ (float) x, (float) y }) >= 0;
}

void GraphLayer::mouseMove (const juce::MouseEvent& e)
{
    hoverItem = itemAt (e.position);
    setMouseCursor (cursorFor (hoverItem));
    repaint();
}

void GraphLayer::mouseExit (const juce::MouseEvent&)
{
    hoverItem = -1;
    repaint();
}

void GraphLayer::mouseDown (const juce::MouseEvent& e)
{
    dragItem = itemAt (e.position);
    if (dragItem >= 0)
        beginGesture (parameterOf (dragItem));
}

void GraphLayer::mouseDrag (const juce::MouseEvent& e)
{
    if (dragItem < 0)
        return;
    set (parameterOf (dragItem), dragValue (dragItem, e.position));
    repaint();
}

void GraphLayer::mouseUp (const juce::MouseEvent&)
{
    if (dragItem >= 0)
        endGesture (parameterOf (dragItem));
    dragItem = -1;
    repaint();
}

void GraphLayer::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (const int item = itemAt (e.position); item >= 0)
        doubleClicked (item);
}

void GraphLayer::doubleClicked (int item) const
{
    reset (parameterOf (item));
}

juce::MouseCursor GraphLayer::cursorFor (int) const
{
    return juce::MouseCursor::LeftRightResizeCursor;
}

qm::GraphPlot GraphLayer::plot() const
{
    return { graph.getWidth(), graph.getHeight() };
}

float GraphLayer::value (juce::StringRef id) const
{
    const auto* raw = tree.getRawParameterValue (id);
    return raw != nullptr ? raw->load() : 0.0f;
}

void GraphLayer::set (juce::StringRef id, float newValue) const
{
    if (auto* p = tree.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (newValue));
}

void GraphLayer::setAsGesture (juce::StringRef id, float newValue) const
{
    beginGesture (id);
    set (id, newValue);
    endGesture (id);
}

void GraphLayer::reset (juce::StringRef id) const
{
    if (auto* p = tree.getParameter (id))
        setAsGesture (id, p->convertFrom0to1 (p->getDefaultValue()));
}

void GraphLayer::beginGesture (juce::StringRef id) const
{
    if (auto* p = tree.getParameter (id))
        p->beginChangeGesture();
}

void GraphLayer::endGesture (juce::StringRef id) const
{
    if (auto* p = tree.getParameter (id))
        p->endChangeGesture();
}
