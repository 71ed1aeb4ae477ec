#include "eqgraph/FreeEqGraph.h"

#include "dsp/FreeEq.h"

namespace qm
{
namespace
{
constexpr float tagReach = 80.0f; // the tag stays up while the mouse travels to its pills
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

void FreeEqGraph::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (inSoloPill (infoBand, p) || inOnPill (infoBand, p) || inSoloPill (soloedBand(), p))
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
        const auto area = plot();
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
    // The second press of a double click adds no second band: the double click decides about the
    // band its first press added.
    const bool secondPressOfAnAdd = e.getNumberOfClicks() > 1 && bandAddedByThisDoubleClick() >= 0;
    if (dragBand >= 0)
        recordDragStart();
    else if (popup || secondPressOfAnAdd || ! plot().inClickArea (p) || ! addBandAt (p))
        return;
    startDrag (e.mods.isAltDown());
}

bool FreeEqGraph::inSoloPill (int band, juce::Point<float> p) const
{
    return band >= 0 && bands.isOn (band) && plot().soloPill (centre (band)).contains (p);
}

bool FreeEqGraph::inOnPill (int band, juce::Point<float> p) const
{
    return band >= 0 && bands.isOn (band) && plot().onPill (centre (band)).contains (p);
}

// The tag band's solo pill latches or releases its solo; the soloed band's pill releases it.
bool FreeEqGraph::pressSoloPills (juce::Point<float> p)
{
    if (solo == nullptr)
        return false;
    const int soloed = soloedBand();
    int next;
    if (inSoloPill (infoBand, p))
        next = soloed == infoBand ? -1 : infoBand;
    else if (inSoloPill (soloed, p))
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
    if (! inOnPill (infoBand, p))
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
                dragStart[groupGains + b] = bands.get (b, BandField::g);
            }
    }
    else
        group = 0;
    dragStart[pressedFreq] = bands.get (dragBand, BandField::f);
    dragStart[pressedGain] = bands.get (dragBand, BandField::g);
}

// A press on empty plot space adds a band where it lands on the curve or in an edge zone, and
// starts a selection rectangle elsewhere. True when a band was added: its drag starts.
bool FreeEqGraph::addBandAt (juce::Point<float> p)
{
    const auto area = plot();
    group = 0;
    if (! area.inEdgeZone (p.x) && lineAt (p) < 0)
    {
        marquee = true;
        marqueeFrom = marqueeTo = p;
        repaint();
        return false;
    }

    const int band = bands.lowestOff();
    if (band < 0)
        return false;
    set (band, BandField::t, (float) typeToAdd (area, p.x));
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
} // namespace qm
