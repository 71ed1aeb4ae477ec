/*
 * Shows the low end of the output as a spectrum with the gain curve over it, the level history
 * with its gain bars, and a gain read-out. Each tick first runs analyse and copyHistory, which
 * bring what the feed publishes into the meter's own arrays, then compares what each part shows
 * with the tick before and repaints only the parts that differ. The paint methods work from those
 * arrays and the current parameter values, over one shared ground picture, with layout deciding
 * where everything goes.
 */
#include "window/LockMeter.h"

#include "params/ParamIds.h"
#include "widgets/Fonts.h"
#include "widgets/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace qm;

constexpr float lowestHz = 30.0f;
constexpr float highestHz = 400.0f;
constexpr auto crossoverHz = (float) LowLock::crossoverHz;
constexpr int numPoints = LockMeter::numPoints;
constexpr float peakFall = 0.86f;      // per tick
constexpr float gainSmoothing = 0.35f; // share of the way to the newest gain per tick
// Closer than this (in dB) the shown gain settles on the newest: no pixel shows the difference,
// and the gain would otherwise creep on for seconds.
constexpr float gainSettlesDb = 0.0005f;
constexpr float spectrumFloorDb = -78.0f;
constexpr float spectrumSpanDb = 66.0f;
constexpr float noReference = -150.0f; // at or below: no normal note level learnt yet

float finiteOr (float value, float fallback) { return std::isfinite (value) ? value : fallback; }

float frequencyOf (int point)
{
    // Points are spaced evenly in the logarithm: point 0 is 30 Hz, point 40 is sqrt(30 * 400) =
    // 109.5 Hz and point 80 is 400 Hz. xOf uses the same scale, so the points land at even
    // distances on screen.
    return lowestHz * std::pow (highestHz / lowestHz, (float) point / (float) (numPoints - 1));
}

float xOf (juce::Rectangle<float> area, float hz)
{
    return area.getX() + area.getWidth() * std::log (hz / lowestHz) / std::log (highestHz / lowestHz);
}

// Closes a line of points into the area between it and a level line, for filling.
juce::Path areaDownTo (juce::Path line, juce::Rectangle<float> area, float level)
{
    line.lineTo (area.getRight(), level);
    line.lineTo (area.getX(), level);
    line.closeSubPath();
    return line;
}
} // namespace

// The feed and the parameters' values are held by reference and have to outlive the meter. Each ID
// must exist in the tree, since getRawParameterValue returns null for an unknown one and the
// result is dereferenced here.
LockMeter::LockMeter (const MeterFeed& published, juce::AudioProcessorValueTreeState& params)
    : feed (published),
      bypass (*params.getRawParameterValue (ids::bypass)),
      lockBypass (*params.getRawParameterValue (ids::lowLockBypass)),
      lock (*params.getRawParameterValue (ids::lowLock)),
      lowGain (*params.getRawParameterValue (ids::lowGain))
{
    setInterceptsMouseClicks (false, false);
    for (auto* part : { &titlePart, &spectrumPart, &historyPart })
        addAndMakeVisible (part);
    // Showing the stage's history from the first frame on.
    copyHistory();
    startPaced (periodMs);
}

// Repaints only the parts whose values changed: the history, the spectrum with the low-end curve,
// the title's read-out.
void LockMeter::timerCallback()
{
    // Both come before the comparisons, which read what they produce. copyHistory also takes one
    // smoothing step of the gain, so a second call in a tick would speed the read-out up.
    analyse();
    copyHistory();
    bool changed = false;
    // Each list has to hold the changing values its part's paint method reads; one left out would
    // change without a repaint.
    const auto repaintWhenChanged = [&changed] (qm::ShownValues& values, juce::Component& part)
    {
        if (! values.end())
            return;
        part.repaint();
        changed = true;
    };

    historyShown.begin();
    // Added oldest first, as drawn, not in ring order: a steady level then counts as unchanged
    // although the ring keeps turning.
    for (int i = 0; i < History::size; ++i)
        for (const auto* values : { &history.in, &history.out, &history.gain, &history.ref })
            historyShown.add (history.at (*values, i));
    historyShown.add (idle());
    repaintWhenChanged (historyShown, historyPart);

    spectrumShown.begin();
    spectrumShown.addAll (spectrumHeights);
    spectrumShown.add (lowEndGainDb());
    repaintWhenChanged (spectrumShown, spectrumPart);

    titleShown.begin();
    titleShown.add (gainShown);
    titleShown.add (idle());
    repaintWhenChanged (titleShown, titlePart);
    paced (changed);
}

LockMeter::Parts LockMeter::layout() const
{
    // At 400 by 120 px the title is 380 by 14 at (10, 8), the spectrum below it 136.8 px wide, and
    // the history takes the remaining 235.2 px. The maxima keep a very small meter from giving
    // negative sizes.
    juce::Rectangle<float> inner (10.0f, 8.0f, std::max ((float) getWidth() - 20.0f, 0.0f),
                                  std::max ((float) getHeight() - 16.0f, 0.0f));
    Parts parts;
    parts.title = inner.removeFromTop (14.0f);
    inner.removeFromTop (4.0f);
    parts.spectrum = inner.removeFromLeft (parts.title.getWidth() * 0.36f);
    inner.removeFromLeft (8.0f);
    parts.history = inner;
    return parts;
}

// The newest samples of the output ring, with peaks that fall slowly.
// Once the peaks have fallen to a ring that does not move, nothing is mapped again.
void LockMeter::analyse()
{
    analysis.analyse (feed.capture.output, feed.capture.position.load());
    const float* amplitudes = analysis.amplitudes();
    bool moved = false;
    for (size_t i = 0; i < spectrum.size(); ++i)
    {
        // A peak falls by about 1.3 dB a tick until the new amplitude holds it. Without finiteOr
        // an infinite amplitude would never leave its bin, as infinity times 0.86 stays infinite.
        const float next = std::max (spectrum[i] * peakFall, finiteOr (amplitudes[i], 0.0f));
        moved = moved || next != spectrum[i];
        spectrum[i] = next;
    }

    // The output spectrum, from -78 dB at the bottom to -12 dB at the top.
    const auto rate = (float) feed.capture.sampleRate.load (std::memory_order_relaxed);
    // mappedRate starts at 0, so the first real sample rate maps the heights even in silence. A
    // new rate also forces the mapping, since the same bins then stand for other frequencies.
    if (! moved && rate == mappedRate)
        return;
    mappedRate = rate;
    // At 48 kHz this is 4096 / 48000 = 0.0853, so 30 to 400 Hz covers only bins 2.6 to 34.1, and
    // the 81 points ask for places between bins.
    const auto binsPerHz = (float) fftSize / rate;
    for (int k = 0; k < numPoints; ++k)
    {
        const auto power = (float) qm::powerAround (spectrum.data(), numBins, frequencyOf (k) * binsPerHz);
        // The small offset keeps silence at -140 dB instead of minus infinity. A level of -45 dB
        // gives (-45 + 78) / 66 = 0.5, half the display's height.
        const float db = 20.0f * std::log10 (std::sqrt (power) + 1.0e-7f);
        spectrumHeights[(size_t) k] = juce::jlimit (0.0f, 1.0f, (db - spectrumFloorDb) / spectrumSpanDb);
    }
}

void LockMeter::copyHistory()
{
    const auto& source = feed.lockHistory;
    // Loaded with acquire before the entries: what a writer stored before a release store of the
    // position is then visible to the relaxed loads below. The position marks the oldest entry, so
    // at 3 the newest is entry 2.
    history.pos = source.pos.load (std::memory_order_acquire);
    const auto copy = [] (const LowLockHistory::Entries& from, std::array<float, History::size>& to)
    {
        std::transform (from.begin(), from.end(), to.begin(),
                        [] (const std::atomic<float>& value) { return value.load (std::memory_order_relaxed); });
    };
    copy (source.in, history.in);
    copy (source.out, history.out);
    copy (source.gain, history.gain);
    copy (source.ref, history.ref);

    // A gain that is not finite leaves the shown one where it is. After a step from 0 to -6 dB the
    // shown gain goes to -2.1, then -3.465, and settles on -6 at the 22nd call.
    const float newest = finiteOr (history.newest (history.gain), gainShown);
    gainShown += (newest - gainShown) * gainSmoothing;
    if (std::abs (newest - gainShown) < gainSettlesDb)
        gainShown = newest;
}

bool LockMeter::off() const noexcept { return bypass.load() > 0.5f || lockBypass.load() > 0.5f; }

bool LockMeter::idle() const noexcept { return off() || lock.load() < 0.5f; }

float LockMeter::lowEndGainDb() const noexcept
{
    if (off())
        return 0.0f;
    // A stage that is idle but not off loses only the lock's gain: with a low gain of 3 dB and an
    // automatic gain of 1 dB the sum is still 4 dB.
    return (idle() ? 0.0f : gainShown) + lowGain.load() + finiteOr (feed.lockAutoGain.load (std::memory_order_relaxed), 0.0f);
}

juce::String LockMeter::valueText() const
{
    if (idle())
        return "OFF";
    // Snapped to zero, or a gain of -0.03 could read "-0.0 dB".
    const float gain = std::abs (gainShown) < 0.05f ? 0.0f : gainShown;
    return (gain > 0.05f ? "+" : "") + juce::String (gain, 1) + " dB";
}

void LockMeter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (colour (kPanel));
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (colour (kCyan, 0x40));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);
}

// Each part lies within the frame's rounded corners and clear of its outline, where the frame is
// the plain panel colour, one pixel round what it draws.
void LockMeter::resized()
{
    const auto parts = layout();
    const auto around = [] (juce::Rectangle<float> area) { return area.getSmallestIntegerContainer().expanded (1); };
    titlePart.setBounds (around (parts.title));
    spectrumPart.setBounds (around (parts.spectrum));
    historyPart.setBounds (around (parts.history));
}

// Inside the frame, under all that moves: the panel colour, the darker fields of the two displays
// and the crossover's shading in the spectrum's. Drawn at the meter's own origin, as the frame is,
// so that each part copies what drawing the meter whole gives there.
void LockMeter::paintGround (juce::Graphics& g)
{
    // Drawn from the size and fixed colours alone, as the picture is kept; a live value used here
    // could stay on screen after it changed.
    ground.draw (g, getLocalBounds(), [this] (juce::Graphics& inGround)
    {
        const auto parts = layout();
        inGround.setColour (colour (kPanel));
        inGround.fillRect (getLocalBounds());
        inGround.setColour (colour (kBg, 0x8c));
        inGround.fillRoundedRectangle (parts.spectrum, 4.0f);
        inGround.fillRoundedRectangle (parts.history, 4.0f);

        const auto area = parts.spectrum;
        // Clips only now, after both fields are filled, since it would cut the history's field
        // away.
        inGround.reduceClipRegion (area.getSmallestIntegerContainer());
        const float crossoverX = xOf (area, crossoverHz);
        inGround.setColour (colour (kCyan, 0x12));
        inGround.fillRect (juce::Rectangle<float> (area.getX(), area.getY(), crossoverX - area.getX(), area.getHeight()));
        inGround.setColour (colour (kCyan, 0x59));
        inGround.fillRect (juce::Rectangle<float> (crossoverX, area.getY(), 1.0f, area.getHeight()));
    });
}

void LockMeter::paintTitle (juce::Graphics& g)
{
    paintGround (g);

    const auto row = layout().title;
    g.setColour (colour (kCyan));
    g.setFont (qm::font (10.5f, true));
    g.drawText ("LOW LOCK", row, juce::Justification::centredLeft, false);

    g.setFont (qm::font (13.0f, true));
    // The colour turns at 0.2 dB, the sign already at 0.05: a gain of 0.1 dB reads "+0.1 dB" in
    // the neutral cream.
    if (idle())
        g.setColour (colour (kCream, 0x66));
    else
        g.setColour (gainShown < -0.2f ? colour (kDynOrange) : gainShown > 0.2f ? colour (kCyan) : colour (kCream, 0xb2));
    g.drawText (valueText(), row, juce::Justification::centredRight, false);

    if (row.getWidth() > 420.0f)
    {
        const juce::Rectangle<float> legend (84.0f, row.getY(), std::max (std::max (row.getWidth() - 74.0f, 0.0f) - 70.0f, 0.0f),
                                             row.getHeight());
        g.setColour (colour (kCream, 0x73));
        g.setFont (qm::font (9.5f));
        g.drawText ("grey: in   turquoise: out   orange line: normal note level", legend,
                    juce::Justification::centredLeft, false);
    }
}

void LockMeter::paintSpectrum (juce::Graphics& g)
{
    paintGround (g);
    const auto area = layout().spectrum;
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    paintLevels (g, area);
}

void LockMeter::paintLevels (juce::Graphics& g, juce::Rectangle<float> area) const
{
    juce::Path levels;
    for (int k = 0; k < numPoints; ++k)
    {
        const juce::Point<float> p (xOf (area, frequencyOf (k)), area.getBottom() - spectrumHeights[(size_t) k] * area.getHeight());
        k == 0 ? levels.startNewSubPath (p) : levels.lineTo (p);
    }
    g.setGradientFill (juce::ColourGradient (colour (kCyan, 0xcc), 0.0f, area.getY(), colour (kCyan, 0x2e), 0.0f,
                                             area.getBottom(), false));
    g.fillPath (areaDownTo (levels, area, area.getBottom()));

    // Small enough that "100" and "150" stay apart on a meter of the usual width.
    g.setColour (colour (kCream, 0x80));
    g.setFont (qm::font (8.0f));
    for (const int hz : { 50, 100, 150, 300 })
        g.drawText (juce::String (hz), juce::Rectangle<float> (xOf (area, (float) hz) - 14.0f, area.getBottom() - 12.0f, 28.0f, 11.0f),
                    juce::Justification::centred, false);

    // The stage's low-end lift or cut below a fourth-order corner at the crossover.
    const float zeroY = area.getY() + 0.3f * area.getHeight();
    // With 0 dB at 30 % from the top, this scale leaves room for about 10.7 dB of lift and 25 dB
    // of cut; what goes beyond is cut off by the clip set in paintSpectrum.
    const float pixelsPerDb = 0.028f * area.getHeight();
    const float lowEndDb = lowEndGainDb();
    const float gain = std::pow (10.0f, lowEndDb / 20.0f);
    juce::Path curve;
    for (int k = 0; k < numPoints; ++k)
    {
        const float hz = frequencyOf (k);
        // The share that takes the gain: 0.5 at the crossover, 1/17 an octave above. With a gain
        // of 2, about 6 dB, the crossover gets 0.5 * 2 + 0.5 = 1.5, or 3.5 dB, and the octave
        // above about 0.5 dB.
        const float low = 1.0f / (std::pow (hz / crossoverHz, 4.0f) + 1.0f);
        const juce::Point<float> p (xOf (area, hz), zeroY - 20.0f * std::log10 (low * gain + (1.0f - low)) * pixelsPerDb);
        k == 0 ? curve.startNewSubPath (p) : curve.lineTo (p);
    }
    const auto curveColour = lowEndDb < 0.0f ? kDynOrange : kCyan;
    g.setColour (colour (curveColour, 0x4c));
    g.fillPath (areaDownTo (curve, area, zeroY));
    g.setColour (colour (curveColour));
    g.strokePath (curve, juce::PathStrokeType (2.0f));
    g.setColour (colour (kCream, 0x40));
    g.fillRect (juce::Rectangle<float> (area.getX(), zeroY, area.getWidth(), 1.0f));
}

void LockMeter::paintHistory (juce::Graphics& g)
{
    paintGround (g);
    const auto area = layout().history;
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    paintHistoryLines (g, area);
}

void LockMeter::paintHistoryLines (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const bool quiet = idle();

    constexpr int n = History::size;
    const float referenceDb = finiteOr (history.newest (history.ref), noReference);
    const bool hasReference = referenceDb > noReference;
    // The window is 32 dB high either way. A learnt level sits 20 / 32 = 62.5 % up, and the whole
    // history shifts when that level changes, since only its newest value is used.
    const float low = hasReference ? referenceDb - 20.0f : -50.0f;
    const float high = hasReference ? referenceDb + 12.0f : -18.0f;

    const auto xAt = [&] (int i) { return area.getX() + (float) i * area.getWidth() / (float) (n - 1); };
    const auto yOf = [&] (float db)
    { return area.getBottom() - juce::jlimit (0.0f, 1.0f, (finiteOr (db, low) - low) / (high - low)) * area.getHeight(); };
    const auto areaUnder = [&] (const std::array<float, n>& values)
    {
        juce::Path line;
        line.startNewSubPath (area.getX(), area.getBottom());
        for (int i = 0; i < n; ++i)
            line.lineTo (xAt (i), yOf (history.at (values, i)));
        line.lineTo (area.getRight(), area.getBottom());
        line.closeSubPath();
        return line;
    };

    // Input first, output over it: the grey stays uncovered where the output is the lower of the
    // two.
    g.setColour (colour (kCream, 0x33));
    g.fillPath (areaUnder (history.in));
    g.setGradientFill (juce::ColourGradient (colour (kCyan, quiet ? 0x40 : 0xd9), 0.0f, area.getY(),
                                             colour (kCyan, quiet ? 0x14 : 0x33), 0.0f, area.getBottom(), false));
    g.fillPath (areaUnder (history.out));

    if (hasReference)
    {
        const float y = yOf (referenceDb);
        juce::ColourGradient glow (colour (kDynOrange, 0x00), 0.0f, y - 7.0f, colour (kDynOrange, 0x00), 0.0f, y + 7.0f, false);
        glow.addColour (0.5, colour (kDynOrange, 0x47));
        g.setGradientFill (glow);
        g.fillRect (juce::Rectangle<float> (area.getX(), y - 7.0f, area.getWidth(), 14.0f));
        g.setColour (colour (kDynOrange));
        g.fillRect (juce::Rectangle<float> (area.getX(), y - 0.75f, area.getWidth(), 1.5f));
    }

    // Gain bars from the centre line: cuts downwards, boosts upwards, older ones fainter.
    const float centre = area.getCentreY();
    const float half = area.getHeight() / 2.0f;
    g.setColour (colour (kCream, 0x2e));
    g.fillRect (juce::Rectangle<float> (area.getX(), centre - 0.5f, area.getWidth(), 1.0f));
    const float barWidth = std::max (1.0f, area.getWidth() / (float) n + 0.4f);
    for (int i = 0; i < n; ++i)
    {
        const float db = finiteOr (history.at (history.gain, i), 0.0f);
        if (std::abs (db) < 0.15f)
            continue;
        // 10 dB fills half the display. In one 80 px high, -5 dB gives a length of -20: the bar
        // starts at the centre and runs 20 px down, while +5 dB starts 20 px above and ends at the
        // centre.
        const float length = juce::jlimit (-1.0f, 1.0f, db / 10.0f) * half;
        g.setColour (colour (db < 0.0f ? kDynOrange : kCyan).withAlpha (0.35f + 0.65f * (float) i / (float) n));
        g.fillRect (juce::Rectangle<float> (xAt (i) - barWidth / 2.0f, std::min (centre, centre - length), barWidth,
                                            std::abs (length)));
    }
}
