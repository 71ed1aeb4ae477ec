#include "eqgraph/FreeEqGraph.h"

#include "dsp/FreeEq.h"

namespace qm
{
namespace
{
constexpr float freshSlack = 3.0f; // a new band moves in frequency only until the mouse moves this far vertically
constexpr double lowestBandHz = 20.0; // the band frequency parameter's range
constexpr double highestBandHz = 20000.0;
} // namespace

void FreeEqGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (marquee)
        dragSelection (e.position);
    else if (dragBand < 0)
        return;
    else if (inGroup (dragBand) && ! fresh)
        dragGroup (e.position);
    else
        dragSingle (e.position);
    repaint();
}

void FreeEqGraph::dragSelection (juce::Point<float> p)
{
    marqueeTo = p;
    group = 0;
    const juce::Rectangle<float> area (marqueeFrom, marqueeTo);
    for (int b = 0; b < GraphBands::numBands; ++b)
        if (bands.isOn (b) && area.contains (centre (b)))
            group |= juce::uint64 { 1 } << b;
}

// The group keeps its frequency ratios and gain offsets; pass bands only move in frequency.
void FreeEqGraph::dragGroup (juce::Point<float> p)
{
    const auto area = plot();
    const double ratio = area.freqAt (p.x) / std::max (dragStart[pressedFreq], 1.0f);
    const double delta = area.gainAt (p.y) - dragStart[pressedGain];
    for (int b = 0; b < GraphBands::numBands; ++b)
    {
        if (! inGroup (b) || ! bands.isOn (b))
            continue;
        set (b, BandField::f, (float) juce::jlimit (lowestBandHz, highestBandHz, dragStart[b] * ratio));
        if (! bands.isPass (b))
            set (b, BandField::g, (float) juce::jlimit (-GraphPlot::maxGainDb, GraphPlot::maxGainDb, dragStart[groupGains + b] + delta));
    }
}

// The gain follows the mouse's position, not the distance moved.
void FreeEqGraph::dragSingle (juce::Point<float> p)
{
    const auto area = plot();
    if (! fresh || std::abs (p.y - freshY) >= freshSlack)
    {
        fresh = false;
        if (! bands.isPass (dragBand))
            set (dragBand, BandField::g, (float) area.gainAt (p.y));
    }
    set (dragBand, BandField::f, (float) area.freqAt (p.x));
}

void FreeEqGraph::mouseUp (const juce::MouseEvent&)
{
    if (marquee)
        marquee = false; // the group found stays selected
    else
    {
        if (soloHeld)
        {
            setSolo (-1);
            soloHeld = false;
        }
        if (dragBand >= 0)
        {
            bands.endGesture (dragBand, BandField::f);
            bands.endGesture (dragBand, BandField::g);
            dragBand = -1;
            fresh = false;
        }
    }
    repaint();
}

int FreeEqGraph::bandAddedByThisDoubleClick() const
{
    return addedBand >= 0 && bands.isOn (addedBand) && clock() - addedAtMs <= doubleClickMs ? addedBand : -1;
}

// Arrives after the second press and release. In an edge zone it makes (or keeps) a High or Low
// Pass band; on any other band it removes the band, so a double click in the middle of the graph
// adds a band with the first press and removes it again. The band the first press added counts as
// hit even where its handle lies away from the mouse (a new band sits at 0 dB, or on the 0 dB line
// for a pass band, wherever the click was).
void FreeEqGraph::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool edge = plot().inEdgeZone (p.x);
    int band = nearestBand (p, grabReach);
    if (band < 0)
        band = bandAddedByThisDoubleClick();

    if (band < 0)
    {
        if (! edge)
            return;
        undo.push (params);
        band = bands.lowestOff();
        if (band < 0)
            return;
        set (band, BandField::f, (float) plot().freqAt (p.x));
        set (band, BandField::byp, 0.0f);
    }
    else if (band != addedBand || ! edge || clock() - addedAtMs > doubleClickMs)
    {
        undo.push (params);
        removeWithGroup (band);
        repaint();
        return;
    }
    makeEdgeBand (band, p.x);
}

void FreeEqGraph::makeEdgeBand (int band, float x)
{
    set (band, BandField::t, (float) (plot().inLeftEdge (x) ? FreeEq::highPass : FreeEq::lowPass));
    set (band, BandField::g, 0.0f);
    set (band, BandField::q, 1.0f);
    set (band, BandField::on, 1.0f);
    fresh = false;
    addedBand = -1;
    infoBand = band;
    repaint();
}
} // namespace qm
