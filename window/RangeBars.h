#pragma once

#include "eqgraph/GraphLayer.h"

// A frequency range on the equaliser graph, bounded by two parameters (the drive stage's low and
// high limits): the range shaded, each edge a bar with a tab and a label to drag sideways, a double
// click resetting an edge. Shown and clickable only while its stage is switched in; it takes the
// mouse only near an edge in the upper part of the plot, and there only by its tab where the graph
// would add a band, so every other click reaches the graph.
class RangeBars : public GraphLayer
{
public:
    // The edges keep a ratio apart while one is dragged, and each within its parameter's range.
    RangeBars (juce::AudioProcessorValueTreeState& parameters, qm::FreeEqGraph& eqGraph, const juce::String& lowId, const juce::String& highId,
               const juce::String& enableId, const juce::String& bypassId, juce::uint32 colour, const juce::String& label);

    static constexpr int lowEdge = 0;
    static constexpr int highEdge = 1;
    static constexpr int numEdges = 2;

    // Shown while the enabling parameter is on and the bypass off.
    bool shown() const;
    // The edge near a point (the high edge on a tie), or -1.
    int itemAt (juce::Point<float> p) const override;

    void paint (juce::Graphics& g) override;

private:
    juce::String parameterOf (int edge) const override { return edgeIds[edge]; }
    // The frequency under the mouse, within the edge's limits.
    float dragValue (int edge, juce::Point<float> p) const override;
    void addShown (qm::ShownValues& values) const override;
    // An edge's handle is its tab, at the top of the plot.
    bool onHandle (int edge, juce::Point<float> p) const override;

    float edgeHz (int edge) const { return edgeValues[edge](); }
    // Where a drag to a frequency puts an edge, given where the other edge is.
    float limitedLow (double hz) const;
    float limitedHigh (double hz) const;

    void paintEdge (juce::Graphics& g, const qm::GraphPlot& area, int edge) const;
    void paintLabels (juce::Graphics& g, const qm::GraphPlot& area) const;

    const juce::String edgeIds[numEdges];
    const qm::FoundValue edgeValues[numEdges];
    const qm::FoundValue enabled;
    const qm::FoundValue bypassed;
    const juce::uint32 colour;
    const juce::String label;
};
