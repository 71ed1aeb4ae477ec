#pragma once

#include "dsp/Scope.h"
#include "editor/widgets/Palette.h"
#include "eqgraph/Analyser.h"
#include "eqgraph/EqCurve.h"
#include "eqgraph/GraphBands.h"
#include "eqgraph/GraphPlot.h"
#include "eqgraph/ParamUndo.h"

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
// drag, click and scroll. Every band lives in the parameter tree; the graph reads it at every use
// and writes it through the host-notifying setter.
class FreeEqGraph : public juce::Component,
                    private juce::Timer
{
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
    // change and its range while dynamic (0 otherwise), and who hears which band is selected.
    std::atomic<int>* solo = nullptr;
    juce::uint32 curveColour = kDynOrange;
    EqCurve::DynamicGain liveDynGain;
    EqCurve::DynamicGain dynRange;
    std::function<void (int band)> onSelect;
    std::vector<Overlay> overlays;

    // The millisecond counter behind the wheel's and the double click's timing rules.
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    juce::TextButton undoButton { "UNDO" };
    juce::TextButton bypassButton { "EQ BYPASS" };

    // Summed response in dB; with useRange every dynamic band at gain + range.
    double curveDb (double freq, bool useRange) const;
    juce::Point<float> centre (int band) const;
    bool isBandOn (int band) const noexcept { return bands.isOn (band); }
    // 0 when the point lies within 12 px vertically of the response curve, else -1.
    int lineAt (juce::Point<float> p) const;
    // Host-notifying write of one band field in its own units; the caller owns any gesture.
    void set (int band, BandField field, float value) const;
    void remove (int band);
    void removeWithGroup (int band);
    // One analysis of the input ring (and the harmonic ring when overlays exist), then a repaint.
    void compute();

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
    // How near a handle a press must land to take it.
    static constexpr float grabReach = 14.0f;
    // A band added this recently was added by the first press of the double click now arriving.
    static constexpr juce::uint32 doubleClickMs = 899;

    juce::AudioProcessorValueTreeState& params;
    const Scope& scope;
    juce::String prefix;
    GraphBands bands;
    Analyser analyser;
    ParamUndo undo;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    DisplaySpectrum spectrum;
    DisplaySpectrum harmSpectrum;

    int shownBand = -1;
    int dragBand = -1;
    int hoverBand = -1;
    int infoBand = -1;
    int addedBand = -1;
    juce::uint32 addedAtMs = 0;
    juce::uint32 slopeWheelMs = 0;
    bool fresh = false;
    bool soloHeld = false;
    float freshY = 0.0f;
    juce::uint64 group = 0;
    bool marquee = false;
    juce::Point<float> marqueeFrom;
    juce::Point<float> marqueeTo;
    // Start frequencies (0..7) and gains (8..15) of the grouped bands, then the dragged band's.
    enum DragStartSlot
    {
        groupGains = 8,
        pressedFreq = 16,
        pressedGain = 17
    };
    float dragStart[18] {};
    juce::uint32 wheelPushMs = 0;

    GraphPlot plot() const noexcept { return { getWidth(), getHeight() }; }
    double rate() const noexcept { return scope.sampleRate.load (std::memory_order_relaxed); }
    bool inGroup (int band) const noexcept { return band >= 0 && band < 64 && (group >> band & 1u) != 0; }
    int soloedBand() const noexcept { return solo != nullptr ? solo->load() : -1; }
    void setSolo (int band);
    // The band that is on whose handle lies closest to p, nearer than `within`, in a straight line
    // or only horizontally; ties go to the lower band. -1 when there is none.
    int nearestBand (juce::Point<float> p, float within, bool horizontally = false) const;
    int bandForWheel (juce::Point<float> p) const;
    void undoLast();
    void updateUndoButton();
    void reportSelection();

    // The pills of a band's tag, for a band that is on.
    bool inSoloPill (int band, juce::Point<float> p) const;
    bool inOnPill (int band, juce::Point<float> p) const;
    // Presses on the tag's pills; each returns true when it took the press.
    bool pressSoloPills (juce::Point<float> p);
    bool pressOnPill (juce::Point<float> p);
    void recordDragStart();
    bool addBandAt (juce::Point<float> p);
    void startDrag (bool alt);

    void dragSelection (juce::Point<float> p);
    void dragGroup (juce::Point<float> p);
    void dragSingle (juce::Point<float> p);
    int bandAddedByThisDoubleClick() const;
    void makeEdgeBand (int band, float x);

    void wheelQ (int band, float dy);
    void wheelSlope (int band, float dy, juce::uint32 now);

    void paintOverlays (const GraphPainter& painter) const;
    bool showsRangeCurve() const;
    // Draws the handles of the bands that are on, with their tags and value label; returns how many.
    int paintHandles (juce::Graphics& g, const GraphPainter& painter, const GraphPlot& area, bool eqBypassed) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreeEqGraph)
};
} // namespace qm
