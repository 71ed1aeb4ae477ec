#include "eqgraph/FreeEqGraph.h"

#include "params/ParamIds.h"
#include "widgets/Look.h"

#include <algorithm>

namespace qm
{
namespace
{
constexpr int timerMs = 33;
static_assert (Analyser::size == Scope::size, "the analysis takes a whole capture ring");
} // namespace

FreeEqGraph::FreeEqGraph (juce::AudioProcessorValueTreeState& tree, const Scope& capture, const juce::String& idPrefix)
    : bands (tree, idPrefix), interaction (bands, [this] (double hz) { return curveDb (hz, false); }),
      params (tree), scope (capture), prefix (idPrefix)
{
    spectrum.fill (Analyser::floorDb);
    harmSpectrum.fill (Analyser::floorDb);

    undoButton.setTooltip ("Undo the last change made in this EQ graph");
    colourButton (undoButton, kCyan, 0xbf);
    undoButton.onClick = [this]
    {
        interaction.undo();
        repaint();
    };
    updateUndoButton();

    bypassButton.setClickingTogglesState (true);
    bypassButton.setTooltip ("Switches the whole equaliser out, to compare");
    colourButton (bypassButton, kBlue, 0xbf);
    bypassButton.onStateChange = [this] { repaint(); };

    addAndMakeVisible (undoButton);
    addAndMakeVisible (bypassButton);
    const auto bypassId = prefix + ids::eqBypassSuffix;
    if (params.getParameter (bypassId) != nullptr)
        bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (params, bypassId, bypassButton);

    setWantsKeyboardFocus (true);
    setOpaque (true);
    startPaced (timerMs);
}

void FreeEqGraph::resized()
{
    interaction.setSize (getWidth(), getHeight());
    // At a width of 400 the bypass button spans 290 to 374 and the undo button 228 to 284, 6
    // pixels apart. helpArea() ends left of the undo button, so moving it moves the help text's
    // edge.
    bypassButton.setBounds (getWidth() - 110, getHeight() - 28, 84, 18);
    undoButton.setBounds (getWidth() - 172, getHeight() - 28, 56, 18);
}

double FreeEqGraph::curveDb (double freq, bool useRange) const
{
    // Builds a whole EqCurve for one frequency; code that needs many points does better to keep
    // one, as paint() does.
    return EqCurve (bands, rate(), liveDynGain, dynRange, useRange).db (freq);
}

bool FreeEqGraph::compute()
{
    inputAnalyser.analyse (scope.input, scope.position.load(), rate(), spectrum);
    if (overlayShows())
        harmonicAnalyser.analyse (scope.harmonics, scope.position.load(), rate(), harmSpectrum);
    else
        harmSpectrum.fill (Analyser::floorDb);
    return repaintWhatChanged();
}

// Repaints only what changed since the last look, as far as the timer can tell (what the mouse
// changes repaints as it happens). The spectra move on their own while audio plays: a change of
// them alone repaints round the strips where their lines moved. The overlays and the curves lie
// inside the plot: a change of them repaints the plot. The bands' settings move handles and tags as
// well, and like the solo and the bypass repaint the graph.
bool FreeEqGraph::repaintWhatChanged()
{
    inPlot.begin();
    for (const auto& overlay : overlays)
        inPlot.add (overlay.active != nullptr && overlay.active());
    for (int b = 0; b < ids::numBands; ++b)
    {
        inPlot.add (liveDynGain != nullptr ? liveDynGain (b) : 0.0f);
        inPlot.add (dynRange != nullptr ? dynRange (b) : 0.0f);
    }
    inPlot.add ((float) rate());

    everywhere.begin();
    for (int b = 0; b < ids::numBands; ++b)
    {
        const auto s = bands.read (b);
        everywhere.addAll (std::initializer_list<float> { (float) s.on, (float) s.bypassed, (float) s.type, (float) s.freq,
                                                          (float) s.gain, (float) s.q });
    }
    everywhere.add (interaction.soloedBand());
    everywhere.add (bypassButton.getToggleState());

    const bool plotChanged = inPlot.end();
    const bool changed = everywhere.end();
    const bool spectraMoved = repaintMovedSpectra();
    if (changed)
        repaint();
    else if (plotChanged)
        repaint (plot().bounds());
    return changed || plotChanged || spectraMoved;
}

bool FreeEqGraph::overlayShows() const
{
    return std::any_of (overlays.begin(), overlays.end(), [] (const Overlay& o) { return o.active != nullptr && o.active(); });
}

// The harmonic spectrum is drawn only under an overlay that shows; while none does, it lies on the
// floor, not analysed, and an overlay that comes on shows it rising from there, as the input
// spectrum does when the graph opens. The strips that moved are repainted as one rectangle round
// them all: under a clip of many rectangles the framework cuts every path it fills out of each gap
// between them, which costs more than the pixels it saves.
bool FreeEqGraph::repaintMovedSpectra()
{
    const auto area = plot();
    juce::Rectangle<int> moved;
    const int input = inputStrips.update (area, spectrum);
    for (int i = 0; i < input; ++i)
        moved = moved.getUnion (inputStrips.changed (i));
    const int harmonic = harmonicStrips.update (area, harmSpectrum);
    const bool harmonicShows = overlayShows();
    for (int i = 0; harmonicShows && i < harmonic; ++i)
        moved = moved.getUnion (harmonicStrips.changed (i));
    if (! moved.isEmpty())
        repaint (moved);
    return input > 0 || (harmonicShows && harmonic > 0);
}

// A press reports the band it takes at once, since a tap is over before the next tick; the tick
// reports the band shown once it is switched off.
void FreeEqGraph::reportShownBand()
{
    if (interaction.updateShownBand() && onSelect != nullptr)
        onSelect (interaction.shownBand());
}

void FreeEqGraph::timerCallback()
{
    reportShownBand();
    interaction.tick (isMouseButtonDown (true));
    updateUndoButton();
    paced (inWindow() && compute());
}

// Visible, as are all its parents, up to a window. Unlike isShowing() it asks the window system
// nothing: whether the window is minimised takes a round trip to the X server, on every tick, and
// an editor lies in a window of its host's, which the window system never reports minimised.
bool FreeEqGraph::inWindow() const
{
    for (const auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;
        if (c->isOnDesktop())
            return true;
    }
    return false;
}

void FreeEqGraph::forgetUndo()
{
    interaction.forgetUndo();
    updateUndoButton();
}

void FreeEqGraph::updateUndoButton()
{
    const bool canUndo = interaction.canUndo();
    undoButton.setEnabled (canUndo);
    undoButton.setAlpha (canUndo ? 1.0f : 0.4f);
}

FreeEqGraph::~FreeEqGraph() { interaction.endSolo(); }

void FreeEqGraph::visibilityChanged()
{
    if (isVisible())
        wakeUp();
    else
        interaction.hidden();
}
} // namespace qm
