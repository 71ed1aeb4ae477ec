#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qm
{
// The equaliser graph's coordinate system, shared with the layers drawn on it: the plot rectangle
// inside a graph of a given size, a logarithmic frequency axis from 30 Hz to 20 kHz, the
// equaliser's +-18 dB scale, the analyser's -12..-96 dB scale and the band tags beside a handle.
class GraphPlot
{
public:
    static constexpr double lowestHz = 30.0;
    static constexpr double highestHz = 20000.0;
    static constexpr double maxGainDb = 18.0;
    static constexpr int gridPoints = 300;
    static constexpr float edgeZone = 30.0f;
    // The analyser's scale: levels at and below the lowest all lie on the plot's bottom edge.
    static constexpr double highestLevelDb = -12.0;
    static constexpr double lowestLevelDb = -96.0;

    GraphPlot (int graphWidth, int graphHeight);

    float left() const noexcept { return (float) area.getX(); }
    float top() const noexcept { return (float) area.getY(); }
    float width() const noexcept { return (float) area.getWidth(); }
    float height() const noexcept { return (float) area.getHeight(); }
    float right() const noexcept { return (float) area.getRight(); }
    float bottom() const noexcept { return (float) area.getBottom(); }
    float zeroY() const noexcept { return top() + height() / 2.0f; }
    juce::Rectangle<int> bounds() const noexcept { return area; }

    float xOf (double freq) const noexcept;
    double freqAt (float x) const noexcept;
    // Gain on the equaliser scale, kept inside the plot.
    float yOfGain (double db) const noexcept;
    // The response curve's looser mapping, which lets the curve leave the plot for the clip to cut.
    float curveY (double db) const noexcept;
    double gainAt (float y) const noexcept;
    float yOfLevel (float levelDb) const noexcept;

    // Frequency of point i of the display grid, evenly spaced in x across the plot.
    static double gridFreq (int i) noexcept;

    // Where a click may add a band or start a selection, and where the wheel finds a band.
    bool inClickArea (juce::Point<float> p) const noexcept;
    bool inWheelArea (juce::Point<float> p) const noexcept;
    bool inLeftEdge (float x) const noexcept { return x <= left() + edgeZone; }
    bool inRightEdge (float x) const noexcept { return x >= right() - edgeZone; }
    bool inEdgeZone (float x) const noexcept { return inLeftEdge (x) || inRightEdge (x); }

    // The band tag's pills beside a handle.
    juce::Rectangle<float> soloPill (juce::Point<float> handle) const noexcept;
    juce::Rectangle<float> onPill (juce::Point<float> handle) const noexcept;

private:
    juce::Rectangle<int> area;

    juce::Point<float> tagOrigin (juce::Point<float> handle) const noexcept;
};
} // namespace qm
