#include "eqgraph/GraphInteraction.h"

#include "dsp/FreeEq.h"

namespace qm
{
namespace
{
// A new band moves in frequency only until the mouse moves this far vertically.
constexpr float freshSlack = 3.0f;
// A band added this recently was added by the first press of the double click now arriving.
constexpr juce::uint32 doubleClickMs = 899;
} // namespace

void GraphInteraction::drag (juce::Point<float> p)
{
    if (marquee)
        dragSelection (p);
    else if (pressed < 0)
        return;
    else if (inGroup (pressed) && ! fresh)
        dragGroup (p);
    else
        dragSingle (p);
}

void GraphInteraction::dragSelection (juce::Point<float> p)
{
    marqueeTo = p;
    group.reset();
    const juce::Rectangle<float> rectangle (marqueeFrom, marqueeTo);
    for (int b = 0; b < ids::numBands; ++b)
        if (bands.isOn (b) && rectangle.contains (centre (b)))
            group.set ((size_t) b);
}

// The group keeps its frequency ratios and gain offsets; pass bands only move in frequency.
void GraphInteraction::dragGroup (juce::Point<float> p)
{
    const auto pressedStart = *starts[(size_t) pressed];
    const double ratio = area.freqAt (p.x) / std::max (pressedStart.hz, 1.0f);
    const double delta = area.gainAt (p.y) - pressedStart.db;
    const auto freqs = bands.range (BandField::f);
    const auto gains = bands.range (BandField::g);
    for (int b = 0; b < ids::numBands; ++b)
    {
        const auto& start = starts[(size_t) b];
        if (! start.has_value() || ! bands.isOn (b))
            continue;
        bands.write (b, BandField::f, freqs.clipValue ((float) (start->hz * ratio)));
        if (! bands.isPass (b))
            bands.write (b, BandField::g, gains.clipValue ((float) (start->db + delta)));
    }
}

// The gain follows the mouse's position, not the distance moved.
void GraphInteraction::dragSingle (juce::Point<float> p)
{
    if (! fresh || std::abs (p.y - freshY) >= freshSlack)
    {
        fresh = false;
        if (! bands.isPass (pressed))
            bands.write (pressed, BandField::g, (float) area.gainAt (p.y));
    }
    bands.write (pressed, BandField::f, (float) area.freqAt (p.x));
}

void GraphInteraction::release()
{
    if (marquee)
    {
        marquee = false; // the group found stays selected
        return;
    }
    if (soloHeld)
        endSolo();
    for (int b = 0; b < ids::numBands; ++b)
    {
        bands.letGo (b, BandField::f);
        bands.letGo (b, BandField::g);
        starts[(size_t) b].reset();
    }
    pressed = -1;
    fresh = false;
}

int GraphInteraction::bandAddedByThisDoubleClick() const
{
    return added >= 0 && bands.isOn (added) && clock() - addedAtMs <= doubleClickMs ? added : -1;
}

// In an edge zone a double click makes (or keeps) a High or Low Pass band; on any other band it
// removes the band, so a double click in the middle of the graph adds a band with the first press
// and removes it again. The band the first press added counts as hit even where its handle lies
// away from the mouse (a new band sits at 0 dB, or on the 0 dB line for a pass band, wherever the
// click was).
void GraphInteraction::doubleClick (juce::Point<float> p)
{
    const bool edge = area.inEdgeZone (p.x);
    int band = nearestBand (p, grabReach);
    if (band < 0)
        band = bandAddedByThisDoubleClick();

    if (band < 0)
    {
        if (! edge)
            return;
        pushUndo();
        band = bands.lowestOff();
        if (band < 0)
            return;
        bands.write (band, BandField::f, (float) area.freqAt (p.x));
        bands.write (band, BandField::byp, 0.0f);
    }
    else if (band != added || ! edge || clock() - addedAtMs > doubleClickMs)
    {
        pushUndo();
        removeWithGroup (band);
        return;
    }
    makeEdgeBand (band, p.x);
}

void GraphInteraction::makeEdgeBand (int band, float x)
{
    bands.write (band, BandField::t, (float) (area.inLeftEdge (x) ? FreeEq::highPass : FreeEq::lowPass));
    bands.write (band, BandField::g, 0.0f);
    bands.write (band, BandField::q, 1.0f);
    bands.write (band, BandField::on, 1.0f);
    fresh = false;
    added = -1;
    tagged = band;
}
} // namespace qm
