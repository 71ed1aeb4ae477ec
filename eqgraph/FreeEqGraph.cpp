#include "eqgraph/FreeEqGraph.h"

#include "dsp/FreeEq.h"
#include "dsp/ParamIds.h"

namespace qm
{
namespace
{
constexpr int timerMs = 33;
constexpr float lineReach = 12.0f;
static_assert (Analyser::size == Scope::size, "the analysis takes a whole capture ring");
} // namespace

FreeEqGraph::FreeEqGraph (juce::AudioProcessorValueTreeState& tree, const Scope& capture, const juce::String& idPrefix)
    : params (tree), scope (capture), prefix (idPrefix), bands (tree, idPrefix),
      undo (bands.identifiers())
{
    spectrum.fill (Analyser::floorDb);
    harmSpectrum.fill (Analyser::floorDb);

    undoButton.setTooltip ("Undo the last change made in this EQ graph");
    undoButton.setColour (juce::TextButton::buttonColourId, colour (kPanel));
    undoButton.setColour (juce::TextButton::textColourOffId, colour (kCream, 0xbf));
    undoButton.onClick = [this] { undoLast(); };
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
    bypassButton.setBounds (getWidth() - 110, getHeight() - 28, 84, 18);
    undoButton.setBounds (getWidth() - 172, getHeight() - 28, 56, 18);
}

double FreeEqGraph::curveDb (double freq, bool useRange) const
{
    return EqCurve (bands, rate(), liveDynGain, dynRange, useRange).db (freq);
}

juce::Point<float> FreeEqGraph::centre (int band) const
{
    const auto s = bands.read (band);
    const auto area = plot();
    // Pass bands have no gain: their handles sit on the 0 dB line.
    return { area.xOf (s.freq), s.isPass() ? area.zeroY() : area.yOfGain (s.gain) };
}

int FreeEqGraph::lineAt (juce::Point<float> p) const
{
    const auto area = plot();
    const float curveY = area.yOfGain (curveDb (area.freqAt (p.x), false));
    return std::abs (curveY - p.y) <= lineReach ? 0 : -1;
}

int FreeEqGraph::nearestBand (juce::Point<float> p, float within, bool horizontally) const
{
    int nearest = -1;
    float best = within;
    for (int b = 0; b < GraphBands::numBands; ++b)
    {
        if (! bands.isOn (b))
            continue;
        const auto handle = centre (b);
        const float distance = horizontally ? std::abs (handle.x - p.x) : handle.getDistanceFrom (p);
        if (distance < best)
        {
            best = distance;
            nearest = b;
        }
    }
    return nearest;
}

void FreeEqGraph::set (int band, BandField field, float value) const
{
    bands.set (band, field, value);
}

void FreeEqGraph::remove (int band)
{
    bands.setInGesture (band, BandField::on, 0.0f);
    // Frequency and Q stay, so the band comes back where it was when it is switched on again.
    set (band, BandField::g, 0.0f);
    set (band, BandField::byp, 0.0f);
    set (band, BandField::t, (float) FreeEq::bell);
    if (hoverBand == band)
        hoverBand = -1;
}

void FreeEqGraph::removeWithGroup (int band)
{
    if (! inGroup (band))
    {
        remove (band);
        return;
    }
    for (int b = 0; b < GraphBands::numBands; ++b)
        if (inGroup (b) && bands.isOn (b))
            remove (b);
    group = 0;
}

void FreeEqGraph::compute()
{
    analyser.analyse (scope.input, scope.position.load(), rate(), spectrum);
    if (! overlays.empty())
        analyser.analyse (scope.harmonics, scope.position.load(), rate(), harmSpectrum);
    repaint();
}

void FreeEqGraph::undoLast()
{
    if (undo.undo (params))
        wheelPushMs = 0; // the next wheel movement starts a fresh undo step
    repaint();
}

void FreeEqGraph::setSolo (int band)
{
    if (solo != nullptr)
        solo->store (band);
}

void FreeEqGraph::reportSelection()
{
    if (dragBand >= 0 && dragBand != shownBand)
        shownBand = dragBand;
    else if (dragBand < 0 && shownBand >= 0 && ! bands.isOn (shownBand))
        shownBand = -1;
    else
        return;
    if (onSelect != nullptr)
        onSelect (shownBand);
}

void FreeEqGraph::timerCallback()
{
    reportSelection();

    if (soloHeld && ! isMouseButtonDown (true))
    {
        setSolo (-1);
        soloHeld = false;
    }
    const int soloed = soloedBand();
    if (soloed >= 0 && ! bands.isOn (soloed))
        setSolo (-1);

    updateUndoButton();
    if (isShowing())
        compute();
}

void FreeEqGraph::updateUndoButton()
{
    const bool canUndo = undo.canUndo (params);
    undoButton.setEnabled (canUndo);
    undoButton.setAlpha (canUndo ? 1.0f : 0.4f);
}

FreeEqGraph::~FreeEqGraph() { setSolo (-1); }

void FreeEqGraph::visibilityChanged()
{
    if (isVisible())
        return;
    setSolo (-1);
    shownBand = -1; // the first band pressed once the graph shows again is reported
}

void FreeEqGraph::mouseExit (const juce::MouseEvent&)
{
    if (hoverBand < 0 && infoBand < 0)
        return;
    hoverBand = -1;
    infoBand = -1;
    repaint();
}
} // namespace qm
