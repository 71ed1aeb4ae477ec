/*
 * Keeps a layer fitted over the equaliser graph and gives it access to parameters by id. A timer
 * tick follows the parent's size and repaints. Writes go through the host, and a drag has to put
 * its set calls between beginGesture and endGesture, while setAsGesture does all three for a
 * single change. Unknown ids read as 0 and are otherwise ignored.
 */
#include "editor/GraphLayer.h"

#include "eqgraph/FreeEqGraph.h"
#include "processor/BassProcessor.h"

GraphLayer::GraphLayer (BassProcessor& processor, qm::FreeEqGraph& eqGraph)
    : tree (processor.parameters()), graph (eqGraph)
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

juce::String GraphLayer::frequencyText (double hz)
{
    // 999 gives "999 Hz" and 1000 gives "1.0 k".
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 1) + " k";
    return juce::String (juce::roundToInt (hz)) + " Hz";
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
    // Callers pass the parameter's own units; the host expects 0 to 1.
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
    // The default comes normalised, but set expects real units, hence the conversion.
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
