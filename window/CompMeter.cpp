#include "window/CompMeter.h"

#include "params/ParamIds.h"
#include "widgets/Fonts.h"
#include "widgets/Palette.h"
#include "processor/MeterFeed.h"

#include <cmath>

namespace
{
using namespace qm;

constexpr float fullScaleDb = 20.0f;
constexpr float colourChangeDb = 10.0f;
constexpr juce::uint32 holdMs = 2000;
constexpr float riseShare = 0.45f; // of the way to the target per tick
constexpr float fallShare = 0.12f;
// Closer than this, in dB, the needle settles on its target: no pixel shows the difference, and
// the needle would otherwise creep for seconds.
constexpr float needleSettlesDb = 0.001f;

// From 12 o'clock: 0 dB at the right end, full scale at the left, with more room for small values.
float angleOf (float db)
{
    const float share = db <= 0.0f ? 0.0f : std::pow (std::min (1.0f, db / fullScaleDb), 0.62f);
    return juce::degreesToRadians (56.0f - 112.0f * share);
}

juce::Point<float> pointAt (juce::Point<float> pivot, float radius, float angle)
{
    return { pivot.x + radius * std::sin (angle), pivot.y - radius * std::cos (angle) };
}

bool isMajorTick (int db) { return db <= 10 ? db % 2 == 0 : db % 5 == 0; }
} // namespace

CompMeter::CompMeter (const MeterFeed& feed, juce::AudioProcessorValueTreeState& params)
    : grMax (feed.compGrMax),
      compon (*params.getRawParameterValue (ids::compressor)),
      bypass (*params.getRawParameterValue (ids::bypass))
{
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (dialPart);
    startPaced (periodMs);
}

// Repaints only what moved: the dial, where the needle, the peak mark and the read-out lie, over
// its scale; the scale too when the meter goes off or on. A smaller rectangle's edges would cut
// through the needle's sweep, which a clip of several rectangles draws a shade off along them.
void CompMeter::timerCallback()
{
    const float needleWas = needle;
    const float peakWas = peak;
    const bool offWas = off;
    follow();
    const bool moved = needle != needleWas || peak != peakWas;
    if (off != offWas)
        scale.drop();
    if (moved || off != offWas)
        dialPart.repaint();
    paced (off != offWas || moved);
}

void CompMeter::resized() { dialPart.setBounds (plainInside()); }

juce::Rectangle<int> CompMeter::plainInside() const noexcept { return getLocalBounds().reduced (9, 3); }

CompMeter::Dial CompMeter::dial() const noexcept
{
    const float w = (float) getWidth() - 2.0f;
    const float h = (float) getHeight() - 2.0f;
    return { { w / 2.0f + 1.0f, 1.12f * h + 1.0f }, std::min (0.52f * w, 0.84f * h) };
}

juce::Rectangle<int> CompMeter::textRow() const noexcept { return { 11, 1, getWidth() - 2 - 20, 22 }; }

void CompMeter::follow()
{
    float target = 0.0f;
    off = compon.load() > 0.5f || bypass.load() > 0.5f; // compon's "Off" is its second item
    if (! off)
    {
        const float reduction = grMax.load (std::memory_order_relaxed);
        target = std::isfinite (reduction) ? juce::jlimit (0.0f, fullScaleDb, reduction) : 0.0f;
    }

    needle += (target - needle) * (target > needle ? riseShare : fallShare);
    if (std::abs (target - needle) < needleSettlesDb)
        needle = target;

    const auto time = now();
    if (target >= peak || time - peakTime > holdMs)
    {
        peak = target;
        peakTime = time;
    }
}

// A reduction too small to show reads 0.0, not -0.0.
juce::String CompMeter::valueText() const
{
    if (off)
        return "OFF";
    return peak < 0.05f ? juce::String ("0.0") : "-" + juce::String (peak, 1);
}

void CompMeter::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> frame (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f);
    g.setColour (colour (kPanel));
    g.fillRoundedRectangle (frame, 8.0f);
    g.setColour (colour (kCyan, 0x40));
    g.drawRoundedRectangle (frame, 8.0f, 1.0f);
}

// The pivot lies below the visible area, so only the upper arc shows. The scale is drawn at the
// meter's own origin, as the frame is, so that the dial copies what drawing the meter whole gives.
void CompMeter::paintDial (juce::Graphics& g)
{
    const auto d = dial();
    const juce::Rectangle<int> visible (4, 4, getWidth() - 8, getHeight() - 8);
    scale.draw (g, getLocalBounds(), [this, &d, &visible] (juce::Graphics& ground)
    {
        ground.setColour (colour (kPanel));
        ground.fillRect (getLocalBounds());
        ground.reduceClipRegion (visible);
        paintScale (ground, d.pivot, d.radius);
    });
    g.reduceClipRegion (visible);
    paintPeak (g, d.pivot, d.radius);
    paintNeedle (g, d.pivot, d.radius);
    paintTexts (g);
}

void CompMeter::paintScale (juce::Graphics& g, juce::Point<float> pivot, float radius) const
{
    const auto arc = [&] (float fromDb, float toDb, juce::uint32 argb)
    {
        juce::Path path;
        for (int k = 0; k <= 40; ++k)
        {
            const auto p = pointAt (pivot, radius, angleOf (fromDb + (toDb - fromDb) * (float) k / 40.0f));
            k == 0 ? path.startNewSubPath (p) : path.lineTo (p);
        }
        g.setColour (colour (argb, off ? 0x4c : 0xe6));
        g.strokePath (path, juce::PathStrokeType (2.0f));
    };
    arc (0.0f, colourChangeDb, kCyan);
    arc (colourChangeDb, fullScaleDb, kDynOrange);

    const float fade = off ? 0.4f : 1.0f;
    g.setFont (qm::font (9.5f));
    for (int db = 0; db <= (int) fullScaleDb; ++db)
    {
        const bool major = isMajorTick (db);
        const float angle = angleOf ((float) db);
        g.setColour (colour (kCream).withAlpha ((major ? 0.9f : 0.4f) * fade));
        g.drawLine ({ pointAt (pivot, radius - (major ? 9.0f : 5.0f), angle), pointAt (pivot, radius, angle) },
                    major ? 1.5f : 1.0f);
        if (major)
            g.drawText (juce::String (db),
                        juce::Rectangle<float> (24.0f, 12.0f).withCentre (pointAt (pivot, radius + 11.0f, angle)),
                        juce::Justification::centred, false);
    }
}

void CompMeter::paintPeak (juce::Graphics& g, juce::Point<float> pivot, float radius) const
{
    if (peak > 0.15f)
    {
        const float angle = angleOf (peak);
        g.setColour (colour (kDynOrange));
        g.drawLine ({ pointAt (pivot, radius - 14.0f, angle), pointAt (pivot, radius + 3.0f, angle) }, 2.0f);
    }
}

void CompMeter::paintNeedle (juce::Graphics& g, juce::Point<float> pivot, float radius) const
{
    const auto tip = pointAt (pivot, radius - 3.0f, angleOf (needle));
    const juce::Point<float> shadowOffset (1.5f, 2.0f);
    g.setColour (colour (kBg, 0x99));
    g.drawLine ({ pivot + shadowOffset, tip + shadowOffset }, 3.0f);
    g.setColour (colour (kCream, off ? 0x66 : 0xff));
    g.drawLine ({ pivot, tip }, 2.0f);
    g.setColour (colour (kCyan, off ? 0x66 : 0xff));
    g.fillEllipse (juce::Rectangle<float> (28.0f, 28.0f).withCentre (pivot));
}

void CompMeter::paintTexts (juce::Graphics& g) const
{
    const auto row = textRow();
    g.setColour (colour (kCyan));
    g.setFont (qm::font (10.5f, true));
    g.drawText ("GAIN REDUCTION  dB", row, juce::Justification::centredLeft, false);

    g.setColour (colour (kCream, off ? 0x66 : 0xff));
    g.setFont (qm::font (13.0f, true));
    g.drawText (valueText(), row, juce::Justification::centredRight, false);
}
