#pragma once

#include "eqgraph/Analyser.h"
#include "eqgraph/GraphPlot.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace qm
{
// Where a spectrum's picture changed since the levels it was last drawn from. A spectrum is a line
// with the area below it filled: below both the old and the new line the fill is the same, and
// above both the ground is, so in each strip of display points only the band between the two
// lines changes, with the line's width and its smoothing around it.
class SpectrumStrips
{
public:
    static constexpr int pointsPerStrip = 15;
    static constexpr int numStrips = (GraphPlot::gridPoints + pointsPerStrip - 1) / pointsPerStrip;

    // Takes these levels as the ones drawn from now on; returns how many strips of the plot they
    // draw another line in than the last ones did.
    int update (const GraphPlot& plot, const DisplaySpectrum& levels) noexcept;
    // Those strips, in the graph's pixels.
    juce::Rectangle<int> changed (int index) const noexcept { return strips[(size_t) index]; }

private:
    std::array<float, GraphPlot::gridPoints> shownY {};
    juce::Rectangle<int> shownPlot;
    std::array<juce::Rectangle<int>, numStrips> strips {};
};
} // namespace qm
