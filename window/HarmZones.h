#pragma once

#include "eqgraph/GraphLayer.h"
#include "stages/HarmonicZones.h"

// The four harmonic zones on the equaliser graph: a bar per zone whose height is the zone's amount,
// and a handle per split frequency in the strip at the bottom of the plot. Drag a bar up or down,
// a split sideways; a double click on a bar clears its amount. Takes the mouse only over a bar or
// a handle, and a bar only where the graph has no use for the press, so the graph's handles, pills,
// curve and edges stay the graph's.
class HarmZones : public GraphLayer
{
public:
    HarmZones (juce::AudioProcessorValueTreeState& parameters, qm::FreeEqGraph& eqGraph);

    // Items: the amounts of zones 1..4 are 0..3, the split frequencies 1..3 are 10..12.
    static constexpr int firstSplit = 10;
    static constexpr int numZones = HarmonicZones::numZones;
    static constexpr int numSplits = HarmonicZones::numSplits;

    // Shown while the harmonics and the plug-in both run; hidden, it draws and takes nothing.
    bool shown() const;
    int itemAt (juce::Point<float> p) const override;

    void paint (juce::Graphics& g) override;

private:
    using Edges = HarmonicZones::Edges;

    juce::String parameterOf (int item) const override;
    // A bar's amount follows the mouse's height, a split its frequency.
    float dragValue (int item, juce::Point<float> p) const override;
    void addShown (qm::ShownValues& values) const override;
    // The splits' grips are handles; the bars are not.
    bool onHandle (int item, juce::Point<float>) const override { return isSplit (item); }
    // Clears a bar's amount; a split stays where it is.
    void doubleClicked (int item) const override;
    juce::MouseCursor cursorFor (int item) const override;
    static bool isSplit (int item) noexcept { return item >= firstSplit; }

    // The edges the harmonics stage works between, from the splits' parameters.
    Edges edges() const;
    float amount (int zone) const;
    // Where a zone's bar stands and where an amount puts its top.
    static float barBase (const qm::GraphPlot& area) noexcept;
    static float barTop (const qm::GraphPlot& area, float amountPercent) noexcept;
    static juce::Range<float> zoneSpan (const qm::GraphPlot& area, const Edges& e, int zone) noexcept;

    int splitAt (const qm::GraphPlot& area, juce::Point<float> p) const;
    int zoneAt (const qm::GraphPlot& area, const Edges& e, juce::Point<float> p) const;
    float splitFor (int split, float x) const;

    void paintZone (juce::Graphics& g, const qm::GraphPlot& area, const Edges& e, int zone, float brightness) const;
    void paintSplit (juce::Graphics& g, const qm::GraphPlot& area, int split) const;

    const qm::FoundValue harmonicsBypass, pluginBypass, harmonicsMix;
    qm::FoundValue amounts[numZones];
    qm::FoundValue splits[numSplits];
};
