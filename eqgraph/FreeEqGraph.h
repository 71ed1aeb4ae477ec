#pragma once

#include "dsp/Scope.h"
#include "widgets/PacedTimer.h"
#include "widgets/PaintCache.h"
#include "widgets/Palette.h"
#include "widgets/ShownValues.h"
#include "eqgraph/Analyser.h"
#include "eqgraph/EqCurve.h"
#include "eqgraph/GraphBands.h"
#include "eqgraph/GraphInteraction.h"
#include "eqgraph/GraphPlot.h"
#include "eqgraph/SpectrumStrips.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace qm
{
class GraphPainter;

// The interactive picture of the eight-band equaliser: the input spectrum, the summed response of
// the active bands drawn with the audio thread's own filter design, and one handle per band to
// drag, click and scroll. Every band lives in the parameter tree; the graph reads it at every use.
// What the mouse, the wheel and the keys do is GraphInteraction's: the graph forwards them there,
// and paints. It lies on the window's ground, which it draws itself with its panel and grid from
// an image, so that nothing beneath it paints again when the spectra move.
class FreeEqGraph : public juce::Component,
                    public Paced
{
    // First, so that the hooks below can refer into them.
    GraphBands bands;
    GraphInteraction interaction;

public:
    // An extra spectrum drawn from the harmonic ring over the input spectrum.
    struct Overlay
    {
        juce::uint32 colour = kDynOrange;
        std::function<bool()> active;
        std::function<juce::String()> name;
    };

    // The capture gives the spectra and the sample rate that the curve is drawn at.
    FreeEqGraph (juce::AudioProcessorValueTreeState& params, const Scope& capture, const juce::String& prefix);
    // An audition ends with the graph that started it, as it does when the graph is hidden.
    ~FreeEqGraph() override;

    // Filled in by the drawer: the processor's soloed band (-1 none), each band's live dynamic gain
    // change and its range while its DYN switch is on (0 otherwise; whether that makes the band
    // dynamic is the equaliser's rule, which the graph asks), and who hears which band is selected:
    // at the press that takes a band, and when the band shown is switched off.
    std::atomic<int>*& solo = interaction.solo;
    juce::uint32 curveColour = kDynOrange;
    EqCurve::DynamicGain liveDynGain;
    EqCurve::DynamicGain dynRange;
    std::function<void (int band)> onSelect;
    std::vector<Overlay> overlays;

    // The millisecond counter behind the wheel's and the double click's timing rules.
    std::function<juce::uint32()>& clock = interaction.clock;

    // The window's ground under the graph, its panel and its grid, drawn once.
    PaintCache ground;

    juce::TextButton undoButton { "UNDO" };
    juce::TextButton bypassButton { "EQ BYPASS" };

    // Summed response in dB; with useRange every dynamic band at gain + range.
    double curveDb (double freq, bool useRange) const;
    juce::Point<float> centre (int band) const { return interaction.centre (band); }
    bool isBandOn (int band) const noexcept { return bands.isOn (band); }
    // What a press at a point would do: the layers on the graph leave the graph its targets.
    GraphInteraction::Target targetAt (juce::Point<float> p) const { return interaction.targetAt (p); }
    // One analysis of the input ring (and the harmonic ring while an overlay shows), then a repaint if
    // what the graph shows changed; true when it did.
    bool compute();
    // The settings were replaced as a whole (a preset, an A/B switch): no undo step applies.
    void forgetUndo();

    const DisplaySpectrum& inputSpectrum() const noexcept { return spectrum; }
    const DisplaySpectrum& harmonicSpectrum() const noexcept { return harmSpectrum; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;

private:
    juce::AudioProcessorValueTreeState& params;
    const Scope& scope;
    juce::String prefix;
    Analyser inputAnalyser;
    Analyser harmonicAnalyser;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    DisplaySpectrum spectrum;
    DisplaySpectrum harmSpectrum;
    // What the graph last drew from: the spectra, the curve inputs within the plot, and the bands'
    // settings and the rest everywhere.
    SpectrumStrips inputStrips;
    SpectrumStrips harmonicStrips;
    ShownValues inPlot { 2 * ids::numBands + 8 };
    ShownValues everywhere { 6 * ids::numBands + 2 };

    const GraphPlot& plot() const noexcept { return interaction.plot(); }
    double rate() const noexcept { return scope.sampleRate.load (std::memory_order_relaxed); }
    bool inWindow() const;
    bool repaintWhatChanged();
    bool overlayShows() const;
    // Repaints where the spectra drew another line than last time; true when they did.
    bool repaintMovedSpectra();
    void reportShownBand();
    void edited();
    void updateUndoButton();

    juce::Rectangle<int> helpArea() const;
    void paintOverlays (const GraphPainter& painter) const;
    bool showsRangeCurve() const;
    // Draws the handles of the bands that are on, with their tags and value label; returns how many.
    int paintHandles (juce::Graphics& g, const GraphPainter& painter, const GraphPlot& area, bool eqBypassed) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreeEqGraph)
};
} // namespace qm
