#include "eqgraph/FreeEqGraph.h"

#include "dsp/FreeEq.h"

namespace qm
{
namespace
{
constexpr float grabReach = 14.0f;
constexpr float tagReach = 80.0f;   // the tag stays up while the mouse travels to its pills
constexpr float freshSlack = 3.0f;  // a new band moves in frequency only until the mouse moves this far vertically
constexpr juce::uint32 edgeDoubleClickMs = 899;
constexpr double lowShelfBelowHz = 80.0;
constexpr double highShelfAboveHz = 8000.0;

int typeToAdd (const GraphPlot& plot, float x)
{
    if (plot.inLeftEdge (x))
        return FreeEq::highPass;
    if (plot.inRightEdge (x))
        return FreeEq::lowPass;
    const double hz = plot.freqAt (x);
    return hz < lowShelfBelowHz ? FreeEq::lowShelf : hz > highShelfAboveHz ? FreeEq::highShelf : FreeEq::bell;
}
} // namespace

int FreeEqGraph::nearestBand (juce::Point<float> p, float within) const
{
    int nearest = -1;
    float best = within;
    for (int b = 0; b < GraphBands::numBands; ++b)
    {
        if (! bands.isOn (b))
            continue;
        const float distance = centre (b).getDistanceFrom (p);
        if (distance < best)
        {
            best = distance;
            nearest = b;
        }
    }
    return nearest;
}

void FreeEqGraph::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto area = plot();
    const bool onInfoTag = infoBand >= 0 && bands.isOn (infoBand)
                        && (area.soloPill (centre (infoBand)).contains (p) || area.onPill (centre (infoBand)).contains (p));
    const int soloed = soloedBand();
    const bool onSoloedPill = soloed >= 0 && bands.isOn (soloed) && area.soloPill (centre (soloed)).contains (p);
    if (onInfoTag || onSoloedPill)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return;
    }

    const int hit = nearestBand (p, grabReach);
    if (hit >= 0)
    {
        if (infoBand != hit)
        {
            infoBand = hit;
            repaint();
        }
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    else
    {
        if (infoBand >= 0 && (! bands.isOn (infoBand) || centre (infoBand).getDistanceFrom (p) > tagReach))
        {
            infoBand = -1;
            repaint();
        }
        const bool canAdd = area.inClickArea (p) && (area.inEdgeZone (p.x) || lineAt (p) >= 0);
        setMouseCursor (canAdd ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
    }

    if (hit != hoverBand)
    {
        hoverBand = hit;
        repaint();
    }
}

void FreeEqGraph::mouseDown (const juce::MouseEvent& e)
{
    if (isShowing())
        grabKeyboardFocus();
    const auto p = e.position;
    // Solo changes are not edits: no undo snapshot for them.
    if (pressSoloPills (p))
        return;
    undo.push (params);
    if (pressOnPill (p))
        return;

    const bool popup = e.mods.isPopupMenu();
    dragBand = nearestBand (p, grabReach);
    if (dragBand >= 0 && popup)
    {
        removeWithGroup (dragBand);
        dragBand = -1;
        repaint();
        return;
    }
    if (dragBand >= 0)
        recordDragStart();
    else if (popup || ! plot().inClickArea (p) || ! addBandAt (p))
        return;
    startDrag (e.mods.isAltDown());
}

bool FreeEqGraph::pressSoloPills (juce::Point<float> p)
{
    if (solo == nullptr)
        return false;
    const int soloed = soloedBand();
    int next;
    if (infoBand >= 0 && bands.isOn (infoBand) && plot().soloPill (centre (infoBand)).contains (p))
        next = soloed == infoBand ? -1 : infoBand;
    else if (soloed >= 0 && bands.isOn (soloed) && plot().soloPill (centre (soloed)).contains (p))
        next = -1;
    else
        return false;

    setSolo (next);
    soloHeld = false;
    repaint();
    return true;
}

bool FreeEqGraph::pressOnPill (juce::Point<float> p)
{
    if (infoBand < 0 || ! bands.isOn (infoBand) || ! plot().onPill (centre (infoBand)).contains (p))
        return false;
    bands.setInGesture (infoBand, BandField::byp, bands.get (infoBand, BandField::byp) > 0.5f ? 0.0f : 1.0f);
    dragBand = -1;
    repaint();
    return true;
}

// A press on a grouped band drags the whole group; a press on any other band ends the group.
void FreeEqGraph::recordDragStart()
{
    if (inGroup (dragBand))
    {
        for (int b = 0; b < GraphBands::numBands; ++b)
            if (inGroup (b))
            {
                dragStart[b] = bands.get (b, BandField::f);
                dragStart[8 + b] = bands.get (b, BandField::g);
            }
    }
    else
        group = 0;
    dragStart[16] = bands.get (dragBand, BandField::f);
    dragStart[17] = bands.get (dragBand, BandField::g);
}

// A press on empty plot space adds a band where it lands on the curve or in an edge zone, and
// starts a selection rectangle elsewhere. True when a band was added: its drag starts.
bool FreeEqGraph::addBandAt (juce::Point<float> p)
{
    const auto area = plot();
    const int type = typeToAdd (area, p.x);
    const int hit = lineAt (p);
    group = 0;
    if (! area.inEdgeZone (p.x) && hit < 0)
    {
        marquee = true;
        marqueeFrom = marqueeTo = p;
        repaint();
        return false;
    }

    const int band = bands.lowestOff();
    if (band < 0)
        return false;
    set (band, BandField::t, (float) type);
    set (band, BandField::f, (float) area.freqAt (p.x));
    set (band, BandField::g, 0.0f);
    set (band, BandField::q, 1.0f);
    set (band, BandField::byp, 0.0f);
    set (band, BandField::on, 1.0f);
    dragBand = band;
    fresh = true;
    freshY = p.y;
    addedBand = band;
    addedAtMs = clock();
    return true;
}

void FreeEqGraph::startDrag (bool alt)
{
    bands.beginGesture (dragBand, BandField::f);
    bands.beginGesture (dragBand, BandField::g);
    infoBand = dragBand;
    // Alt-press auditions the band while the button is held, unless a band is soloed already.
    if (alt && solo != nullptr && soloedBand() < 0)
    {
        setSolo (dragBand);
        soloHeld = true;
    }
    repaint();
}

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
    const double ratio = area.freqAt (p.x) / std::max (dragStart[16], 1.0f);
    const double delta = area.gainAt (p.y) - dragStart[17];
    for (int b = 0; b < GraphBands::numBands; ++b)
    {
        if (! inGroup (b) || ! bands.isOn (b))
            continue;
        set (b, BandField::f, (float) juce::jlimit (20.0, 20000.0, dragStart[b] * ratio));
        if (! bands.isPass (b))
            set (b, BandField::g, (float) juce::jlimit (-GraphPlot::maxGainDb, GraphPlot::maxGainDb, dragStart[8 + b] + delta));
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

// Arrives after the second press and release. In an edge zone it makes (or keeps) a High or Low
// Pass band; on any other band it removes the band, so a double click in the middle of the graph
// adds a band with the first press and removes it again.
void FreeEqGraph::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool edge = plot().inEdgeZone (p.x);
    int band = nearestBand (p, grabReach);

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
    else if (band != addedBand || ! edge || clock() - addedAtMs > edgeDoubleClickMs)
    {
        undo.push (params);
        removeWithGroup (band);
        repaint();
        return;
    }
    addEdgeBand (band, p.x);
}

void FreeEqGraph::addEdgeBand (int band, float x)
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
