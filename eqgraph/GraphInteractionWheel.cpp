#include "eqgraph/GraphInteraction.h"

#include "dsp/FreeEq.h"

namespace qm
{
namespace
{
constexpr float wheelReach = 16.0f;
constexpr float wheelColumn = 60.0f;
// A wheel movement sends many events; the slope steps at most this often.
constexpr juce::uint32 slopeStepMs = 250;
} // namespace

// The band under the wheel, else the band whose handle is horizontally nearest inside the plot,
// else the band the drawer shows.
int GraphInteraction::bandForWheel (juce::Point<float> p) const noexcept
{
    const int near = nearestBand (p, wheelReach);
    if (near >= 0)
        return near;
    if (! area.inWheelArea (p))
        return -1;

    const int closest = nearestBand (p, wheelColumn, true);
    if (closest >= 0)
        return closest;
    return shown >= 0 && bands.isOn (shown) ? shown : -1;
}

// A purely sideways movement (a trackpad swipe, or shift with the wheel) says neither up nor down,
// so it changes nothing; nor does the wheel over a band whose type has no use for Q.
void GraphInteraction::wheel (juce::Point<float> p, float deltaY)
{
    if (deltaY == 0.0f)
        return;
    const int band = bandForWheel (p);
    if (band < 0 || ! FreeEq::usesQ (bands.read (band).type))
        return;

    const auto now = clock();
    endRestingWheel (now);
    if (wheelBand < 0)
        pushUndo();
    if (band != wheelBand)
    {
        bands.letGo (wheelBand, BandField::q);
        bands.hold (band, BandField::q);
        wheelBand = band;
    }
    wheelAtMs = now;

    if (bands.isPass (band))
        wheelSlope (band, deltaY, now);
    else
        wheelQ (band, deltaY);
}

// Wheel events closer together than this belong to one movement: one undo step, one gesture.
void GraphInteraction::endRestingWheel (juce::uint32 now) noexcept
{
    constexpr juce::uint32 restMs = 700;
    if (wheelBand >= 0 && now - wheelAtMs > restMs)
        endWheelMovement();
}

void GraphInteraction::endWheelMovement() noexcept
{
    bands.letGo (wheelBand, BandField::q);
    wheelBand = -1;
}

// Q moves by a proportion of itself, so that the wheel feels the same at every Q; even the
// smallest movement changes it by 2 %.
void GraphInteraction::wheelQ (int band, float dy)
{
    const double step = juce::jlimit (0.02, 0.25, std::abs (dy) * 1.5) * (dy > 0.0f ? 1.0 : -1.0);
    const double q = bands.get (band, BandField::q) * (1.0 + step);
    bands.write (band, BandField::q, bands.range (BandField::q).clipValue ((float) q));
}

void GraphInteraction::wheelSlope (int band, float dy, juce::uint32 now)
{
    if (now - slopeStepAtMs < slopeStepMs)
        return;
    slopeStepAtMs = now;
    const int sections = FreeEq::slopeSections (bands.get (band, BandField::q));
    const int next = dy > 0.0f ? std::min (sections + 1, FreeEq::maxSections) : std::max (sections - 1, 1);
    bands.write (band, BandField::q, (float) next);
}

bool GraphInteraction::key (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (group.none())
            return false;
        group.reset();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::backspaceKey) || key.isKeyCode (juce::KeyPress::deleteKey))
    {
        int band = -1;
        for (int b = 0; b < ids::numBands && band < 0; ++b)
            if (inGroup (b) && bands.isOn (b))
                band = b;
        if (band < 0 && tagged >= 0 && bands.isOn (tagged))
            band = tagged;
        if (band < 0)
            return false;
        endWheelMovement();
        pushUndo();
        removeWithGroup (band);
        return true;
    }
    return false;
}
} // namespace qm
