#include "eqgraph/GraphInteraction.h"

#include "dsp/FreeEq.h"

namespace qm
{
namespace
{
// How near the response curve, vertically, a press must land to add a band on it.
constexpr float curveReach = 12.0f;
// The tag stays up while the mouse travels this far from its handle towards its pills.
constexpr float tagReach = 80.0f;
} // namespace

GraphInteraction::GraphInteraction (GraphBands& bandFields, std::function<double (double hz)> response)
    : bands (bandFields), responseDb (std::move (response)), undoSteps (bandFields.identifiers())
{
}

juce::Point<float> GraphInteraction::centre (int band) const noexcept
{
    const auto s = bands.read (band);
    return { area.xOf (s.freq), s.isPass() ? area.zeroY() : area.yOfGain (s.gain) };
}

GraphInteraction::Target GraphInteraction::targetAt (juce::Point<float> p) const
{
    if (solo != nullptr && (inSoloPill (tagged, p) || inSoloPill (soloedBand(), p)))
        return Target::soloPill;
    if (inOnPill (tagged, p))
        return Target::onPill;
    if (nearestBand (p, grabReach) >= 0)
        return Target::band;
    if (! area.inClickArea (p))
        return Target::nothing;
    if (area.inEdgeZone (p.x))
        return Target::edge;
    return onCurve (p) ? Target::curve : Target::selection;
}

bool GraphInteraction::onCurve (juce::Point<float> p) const
{
    return std::abs (area.yOfGain (responseDb (area.freqAt (p.x))) - p.y) <= curveReach;
}

int GraphInteraction::nearestBand (juce::Point<float> p, float within, bool horizontally) const noexcept
{
    int nearest = -1;
    float best = within;
    for (int b = 0; b < ids::numBands; ++b)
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

bool GraphInteraction::inSoloPill (int band, juce::Point<float> p) const noexcept
{
    return band >= 0 && bands.isOn (band) && area.soloPill (centre (band)).contains (p);
}

bool GraphInteraction::inOnPill (int band, juce::Point<float> p) const noexcept
{
    return band >= 0 && bands.isOn (band) && area.onPill (centre (band)).contains (p);
}

bool GraphInteraction::move (juce::Point<float> p)
{
    // On the tag's pills the tag and the hovered band stay as they are.
    if (inSoloPill (tagged, p) || inOnPill (tagged, p) || inSoloPill (soloedBand(), p))
        return false;

    const int hit = nearestBand (p, grabReach);
    const int tag = hit >= 0 ? hit
                  : tagged >= 0 && bands.isOn (tagged) && centre (tagged).getDistanceFrom (p) <= tagReach ? tagged
                                                                                                          : -1;
    const bool changed = tag != tagged || hit != hovered;
    tagged = tag;
    hovered = hit;
    return changed;
}

bool GraphInteraction::exit() noexcept
{
    const bool changed = hovered >= 0 || tagged >= 0;
    hovered = -1;
    tagged = -1;
    return changed;
}

std::optional<juce::Rectangle<float>> GraphInteraction::selection() const noexcept
{
    if (! marquee)
        return std::nullopt;
    return juce::Rectangle<float> (marqueeFrom, marqueeTo);
}

void GraphInteraction::setSolo (int band)
{
    if (solo != nullptr)
        solo->store (band);
}

void GraphInteraction::endSolo()
{
    setSolo (-1);
    soloHeld = false;
}

void GraphInteraction::hidden()
{
    endSolo();
    shown = -1;
}

void GraphInteraction::tick (bool buttonDown)
{
    if (soloHeld && ! buttonDown)
        endSolo();
    const int soloed = soloedBand();
    if (soloed >= 0 && ! bands.isOn (soloed))
        setSolo (-1);
    endRestingWheel (clock());
}

bool GraphInteraction::updateShownBand() noexcept
{
    if (pressed >= 0 && pressed != shown)
        shown = pressed;
    else if (pressed < 0 && shown >= 0 && ! bands.isOn (shown))
        shown = -1;
    else
        return false;
    return true;
}

void GraphInteraction::pushUndo()
{
    undoSteps.push (bands.parameters());
}

bool GraphInteraction::canUndo() const
{
    return undoSteps.canUndo (bands.parameters());
}

// The undo writes every field it restores in a gesture of its own, so the wheel's must end first;
// the next wheel movement then starts a fresh undo step.
void GraphInteraction::undo()
{
    endWheelMovement();
    undoSteps.undo (bands.parameters());
}

void GraphInteraction::remove (int band)
{
    bands.write (band, BandField::on, 0.0f);
    // Frequency and Q stay, so the band comes back where it was when it is switched on again.
    bands.write (band, BandField::g, 0.0f);
    bands.write (band, BandField::byp, 0.0f);
    bands.write (band, BandField::t, (float) FreeEq::bell);
    if (hovered == band)
        hovered = -1;
}

void GraphInteraction::removeWithGroup (int band)
{
    if (! inGroup (band))
    {
        remove (band);
        return;
    }
    for (int b = 0; b < ids::numBands; ++b)
        if (inGroup (b) && bands.isOn (b))
            remove (b);
    group.reset();
}
} // namespace qm
