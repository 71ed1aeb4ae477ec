#include "eqgraph/FreeEqGraph.h"

#include "dsp/ParamIds.h"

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
    undoButton.setColour (juce::TextButton::buttonColourId, colour (kPanel));
    undoButton.setColour (juce::TextButton::textColourOffId, colour (kCream, 0xbf));
    undoButton.onClick = [this]
    {
        interaction.undo();
        repaint();
    };
    updateUndoButton();

    bypassButton.setClickingTogglesState (true);
    bypassButton.setColour (juce::TextButton::buttonColourId, colour (kPanel));
    bypassButton.setColour (juce::TextButton::buttonOnColourId, colour (kBlue));
    bypassButton.setColour (juce::TextButton::textColourOffId, colour (kCream, 0xbf));
    bypassButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    bypassButton.onStateChange = [this] { repaint(); };

    addAndMakeVisible (undoButton);
    addAndMakeVisible (bypassButton);
    const auto bypassId = prefix + ids::eqBypassSuffix;
    if (params.getParameter (bypassId) != nullptr)
        bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (params, bypassId, bypassButton);

    setWantsKeyboardFocus (true);
    startTimer (timerMs);
}

void FreeEqGraph::resized()
{
    interaction.setSize (getWidth(), getHeight());
    bypassButton.setBounds (getWidth() - 110, getHeight() - 28, 84, 18);
    undoButton.setBounds (getWidth() - 172, getHeight() - 28, 56, 18);
}

double FreeEqGraph::curveDb (double freq, bool useRange) const
{
    return EqCurve (bands, rate(), liveDynGain, dynRange, useRange).db (freq);
}

void FreeEqGraph::compute()
{
    analyser.analyse (scope.input, scope.position.load(), rate(), spectrum);
    if (! overlays.empty())
        analyser.analyse (scope.harmonics, scope.position.load(), rate(), harmSpectrum);
    repaint();
}

void FreeEqGraph::timerCallback()
{
    if (interaction.updateShownBand() && onSelect != nullptr)
        onSelect (interaction.shownBand());
    interaction.tick (isMouseButtonDown (true));
    updateUndoButton();
    if (isShowing())
        compute();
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
    if (! isVisible())
        interaction.hidden();
}
} // namespace qm
