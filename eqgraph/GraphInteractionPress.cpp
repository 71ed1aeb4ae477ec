#include "eqgraph/GraphInteraction.h"

#include "dsp/FreeEq.h"

namespace qm
{
namespace
{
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

void GraphInteraction::press (juce::Point<float> p, juce::ModifierKeys mods, int clicks)
{
    endWheelMovement();
    const auto target = targetAt (p);
    // Solo changes are not edits: no undo snapshot for them.
    if (target == Target::soloPill)
    {
        pressSoloPill (p);
        return;
    }
    pushUndo();

    switch (target)
    {
        case Target::onPill:
            bands.write (tagged, BandField::byp, bands.get (tagged, BandField::byp) > 0.5f ? 0.0f : 1.0f);
            return;
        case Target::band:
            pressBand (nearestBand (p, grabReach), mods);
            return;
        case Target::selection:
        case Target::curve:
        case Target::edge:
            // The second press of a double click adds no second band: the double click decides
            // about the band its first press added.
            if (mods.isPopupMenu() || (clicks > 1 && bandAddedByThisDoubleClick() >= 0))
                return;
            group.reset();
            if (target == Target::selection)
            {
                marquee = true;
                marqueeFrom = marqueeTo = p;
            }
            else if (addBandAt (p))
                startDrag (mods.isAltDown());
            return;
        case Target::nothing:
        case Target::soloPill:
            return;
    }
}

// The tag band's solo pill latches or releases its solo; the soloed band's pill releases it.
void GraphInteraction::pressSoloPill (juce::Point<float> p)
{
    const bool latches = inSoloPill (tagged, p) && soloedBand() != tagged;
    setSolo (latches ? tagged : -1);
    soloHeld = false;
}

// A popup click removes the band, with its group; any other press drags it, and a press on a
// grouped band drags the whole group, while a press on any other band ends the group.
void GraphInteraction::pressBand (int band, juce::ModifierKeys mods)
{
    if (mods.isPopupMenu())
    {
        removeWithGroup (band);
        return;
    }
    if (! inGroup (band))
        group.reset();
    pressed = band;
    startDrag (mods.isAltDown());
}

// Takes the lowest band that is off, if there is one, as a flat band of the type the place asks
// for; its drag's gestures are open before its fields are written, so they cover these writes.
bool GraphInteraction::addBandAt (juce::Point<float> p)
{
    const int band = bands.lowestOff();
    if (band < 0)
        return false;
    bands.hold (band, BandField::f);
    bands.hold (band, BandField::g);
    bands.write (band, BandField::t, (float) typeToAdd (area, p.x));
    bands.write (band, BandField::f, (float) area.freqAt (p.x));
    bands.write (band, BandField::g, 0.0f);
    bands.write (band, BandField::q, 1.0f);
    bands.write (band, BandField::byp, 0.0f);
    bands.write (band, BandField::on, 1.0f);
    pressed = band;
    fresh = true;
    freshY = p.y;
    added = band;
    addedAtMs = clock();
    return true;
}

// Records where every band the drag moves starts and holds its gestures until the release: the
// frequency, and the gain of bands that have one.
void GraphInteraction::startDrag (bool alt)
{
    for (int b = 0; b < ids::numBands; ++b)
    {
        const bool moves = b == pressed || (inGroup (pressed) && inGroup (b) && bands.isOn (b));
        if (! moves)
            continue;
        starts[(size_t) b] = Start { bands.get (b, BandField::f), bands.get (b, BandField::g) };
        bands.hold (b, BandField::f);
        if (! bands.isPass (b))
            bands.hold (b, BandField::g);
    }
    tagged = pressed;
    // Alt-press auditions the band while the button is held, unless a band is soloed already.
    if (alt && solo != nullptr && soloedBand() < 0)
    {
        setSolo (pressed);
        soloHeld = true;
    }
}
} // namespace qm
