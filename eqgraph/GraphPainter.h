#pragma once

#include "eqgraph/Analyser.h"
#include "eqgraph/EqCurve.h"
#include "eqgraph/GraphBands.h"
#include "eqgraph/GraphPlot.h"

#include <juce_graphics/juce_graphics.h>

namespace qm
{
// The equaliser graph's drawing steps, each from plain values onto the plot, so that the graph
// decides what to draw and this class how it looks.
class GraphPainter
{
public:
    GraphPainter (juce::Graphics& graphics, const GraphPlot& area) : g (graphics), plot (area) {}

    void panel (juce::Rectangle<int> graphBounds) const;
    void grid() const;

    // A spectrum on the analyser scale: the area below it filled, its line stroked.
    void spectrum (const DisplaySpectrum& levels, juce::Colour fill, juce::Colour line, float lineWidth) const;
    // Overlay captions stack upwards from the bottom of the plot, the first drawn lowest.
    void caption (const juce::String& text, juce::Colour colour, int stackIndex) const;

    // The response curve, filled towards the 0 dB line.
    void curve (const EqCurve& response, juce::Colour fill, juce::Colour line) const;
    // The response with every dynamic band at its full range, dashed.
    void rangeCurve (const EqCurve& response, juce::Colour colour) const;

    void handle (juce::Point<float> centre, juce::Colour ring, bool pressed, bool grouped) const;
    void valueLabel (juce::Point<float> handle, const juce::String& text) const;
    void marquee (juce::Rectangle<float> area) const;
    // The help line, in up to two lines within an area.
    void help (juce::Rectangle<int> area) const;

    // "1.20 kHz   +3.5 dB   Q 1.00", "Low Shelf   80 Hz   +2.0 dB", "High Pass   40 Hz   24 dB/oct".
    static juce::String labelText (const BandSettings& band);

private:
    juce::Graphics& g;
    const GraphPlot& plot;

    juce::Path spectrumPath (const DisplaySpectrum& levels) const;
    juce::Path curvePath (const EqCurve& response) const;
    void fillBelow (juce::Path path, float baseY, juce::Colour fill) const;
};
} // namespace qm
