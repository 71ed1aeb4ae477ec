#include "eqgraph/FreeEqGraph.h"

#include "dsp/FreeEq.h"

namespace qm
{
namespace
{
constexpr float wheelReach = 16.0f;
constexpr float wheelColumn = 60.0f;
// Wheel events closer together than this belong to one movement: one undo step.
constexpr juce::uint32 wheelGestureMs = 700;
// A wheel movement sends many events; the slope steps at most this often.
constexpr juce::uint32 slopeStepMs = 250;
constexpr double minQ = 0.3;
constexpr double maxQ = 30.0;
} // namespace

// The band under the wheel, else the band whose handle is horizontally nearest inside the plot,
// else the band the drawer shows.
int FreeEqGraph::bandForWheel (juce::Point<float> p) const
{
    const int near = nearestBand (p, wheelReach);
    if (near >= 0)
        return near;
    if (! plot().inWheelArea (p))
        return -1;

    const int closest = nearestBand (p, wheelColumn, true);
    if (closest >= 0)
        return closest;
    return shownBand >= 0 && bands.isOn (shownBand) ? shownBand : -1;
}

void FreeEqGraph::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int band = bandForWheel (e.position);
    if (band < 0)
        return;

    const auto now = clock();
    if (now - wheelPushMs > wheelGestureMs)
        undo.push (params);
    wheelPushMs = now;

    if (bands.isPass (band))
        wheelSlope (band, wheel.deltaY, now);
    else
        wheelQ (band, wheel.deltaY);
    repaint();
}

// Q moves by a proportion of itself, so that the wheel feels the same at every Q; even the
// smallest movement changes it by 2 %.
void FreeEqGraph::wheelQ (int band, float dy)
{
    const double step = juce::jlimit (0.02, 0.25, std::abs (dy) * 1.5) * (dy > 0.0f ? 1.0 : -1.0);
    const double q = bands.get (band, BandField::q) * (1.0 + step);
    bands.setInGesture (band, BandField::q, (float) juce::jlimit (minQ, maxQ, q));
}

void FreeEqGraph::wheelSlope (int band, float dy, juce::uint32 now)
{
    if (now - slopeWheelMs < slopeStepMs)
        return;
    slopeWheelMs = now;
    const int sections = FreeEq::slopeSections (bands.get (band, BandField::q));
    const int next = dy > 0.0f ? std::min (sections + 1, FreeEq::maxSections) : std::max (sections - 1, 1);
    bands.setInGesture (band, BandField::q, (float) next);
}

// Keys the graph has no use for at the moment are left to the host.
bool FreeEqGraph::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (group == 0)
            return false;
        group = 0;
        repaint();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::backspaceKey) || key.isKeyCode (juce::KeyPress::deleteKey))
    {
        int band = -1;
        for (int b = 0; b < GraphBands::numBands && band < 0; ++b)
            if (inGroup (b) && bands.isOn (b))
                band = b;
        if (band < 0 && infoBand >= 0 && bands.isOn (infoBand))
            band = infoBand;
        if (band < 0)
            return false;
        undo.push (params);
        removeWithGroup (band);
        repaint();
        return true;
    }
    return false;
}
} // namespace qm
