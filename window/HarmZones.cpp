/*
 * Draws the harmonic zones over the equaliser graph and turns mouse positions into zone amounts
 * and split frequencies. An item number ties the calls together: itemAt yields one, or -1 for
 * none, and dragValue, parameterOf, cursorFor and doubleClicked tell from it whether a bar or a
 * split is meant. Hit tests, drags and painting read the parameters afresh instead of keeping
 * copies. Painting and grabbing share barTop and zoneSpan, so a change to that geometry moves both
 * at once.
 */
#include "window/HarmZones.h"

#include "params/ParamIds.h"
#include "widgets/Fonts.h"
#include "widgets/Palette.h"
#include "eqgraph/FrequencyText.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace qm;

constexpr double minSplitRatio = 1.4; // between neighbouring edges while a split is dragged

// Bars stand in the lower part of the plot: the base sits 3 px plus this share of the plot's height
// above its bottom, and 100 % is this share of the height tall.
constexpr float baseShare = 0.144f;
constexpr float fullScaleShare = 0.336f;

constexpr float handleStrip = 20.0f; // at the bottom of the plot, where splits are grabbed
constexpr float splitReach = 6.0f;
constexpr float barInset = 3.0f;     // a bar is grabbed only this far inside its zone's edges
constexpr float barReach = 7.0f;
constexpr float showsAmountAbove = 0.5f; // percent

// An amount's item number is its index here; a split's is its index plus firstSplit. Both tables
// need one ID per zone and split, as an entry left out would be a null pointer.
const char* const amountIds[HarmZones::numZones] = { ids::harmonicZone1, ids::harmonicZone2, ids::harmonicZone3, ids::harmonicZone4 };
const char* const splitIds[HarmZones::numSplits] = { ids::harmonicSplit1, ids::harmonicSplit2, ids::harmonicSplit3 };
} // namespace

HarmZones::HarmZones (juce::AudioProcessorValueTreeState& tree, qm::FreeEqGraph& eqGraph)
    : GraphLayer (tree, eqGraph),
      harmonicsBypass (parameters().found (ids::harmonicsBypass)),
      pluginBypass (parameters().found (ids::bypass)),
      harmonicsMix (parameters().found (ids::harmonicsMix))
{
    for (int zone = 0; zone < numZones; ++zone)
        amounts[zone] = parameters().found (amountIds[zone]);
    for (int k = 0; k < numSplits; ++k)
        splits[k] = parameters().found (splitIds[k]);
}

bool HarmZones::shown() const
{
    return harmonicsBypass() < 0.5f && pluginBypass() < 0.5f;
}

void HarmZones::addShown (qm::ShownValues& values) const
{
    for (const auto* found : { &harmonicsBypass, &pluginBypass, &harmonicsMix })
        values.add ((*found)());
    for (const auto& found : amounts)
        values.add (found());
    for (const auto& found : splits)
        values.add (found());
}

juce::String HarmZones::parameterOf (int item) const
{
    // Needs a real item: the -1 that itemAt returns for nothing would index before the table.
    return isSplit (item) ? splitIds[item - firstSplit] : amountIds[item];
}

HarmZones::Edges HarmZones::edges() const
{
    float hz[numSplits];
    for (int k = 0; k < numSplits; ++k)
        hz[k] = splits[k]();
    return HarmonicZones::edgesFor (hz);
}

float HarmZones::amount (int zone) const
{
    return amounts[zone]();
}

float HarmZones::barBase (const qm::GraphPlot& area) noexcept
{
    // y grows downwards. In a plot 200 px high the base lies 3 + 28.8 = 31.8 px above the bottom,
    // and a bar at 100 % rises 67.2 px from there.
    return area.bottom() - 3.0f - baseShare * area.height();
}

float HarmZones::barTop (const qm::GraphPlot& area, float amountPercent) noexcept
{
    return barBase (area) - fullScaleShare * area.height() * amountPercent / 100.0f;
}

juce::Range<float> HarmZones::zoneSpan (const qm::GraphPlot& area, const Edges& e, int zone) noexcept
{
    return { area.xOf (e.hz[(size_t) zone]), area.xOf (e.hz[(size_t) zone + 1]) };
}

int HarmZones::itemAt (juce::Point<float> p) const
{
    const auto area = plot();
    if (! shown() || ! area.bounds().toFloat().contains (p))
        return -1;
    // Splits come first because the strip can overlap the bars: in a plot 100 px high a bar at 0 %
    // lies 17.4 px above the bottom, inside the 20 px strip. Where no split is near, the bar there
    // can still be taken.
    if (p.y > area.bottom() - handleStrip)
        if (const int split = splitAt (area, p); split >= 0)
            return firstSplit + split;
    return zoneAt (area, edges(), p);
}

int HarmZones::splitAt (const qm::GraphPlot& area, juce::Point<float> p) const
{
    // Returns the parameter's index, not its place along the axis. Where two splits lie within
    // reach, the lower index wins even if the other is nearer.
    for (int k = 0; k < numSplits; ++k)
        if (std::abs (area.xOf (splits[k]()) - p.x) < splitReach)
            return k;
    return -1;
}

int HarmZones::zoneAt (const qm::GraphPlot& area, const Edges& e, juce::Point<float> p) const
{
    for (int zone = 0; zone < numZones; ++zone)
    {
        // Only the line at the bar's top is grabbed, not the body below it. A zone 6 px wide or
        // less has no room left between the insets and cannot be taken.
        const auto span = zoneSpan (area, e, zone);
        if (p.x > span.getStart() + barInset && p.x < span.getEnd() - barInset
            && std::abs (p.y - barTop (area, amount (zone))) < barReach)
            return zone;
    }
    return -1;
}

// Neighbouring edges stay a factor apart, so no zone closes up; the parameter's range then applies.
float HarmZones::splitFor (int split, float x) const
{
    const auto e = edges();
    // e.split tells which split's parameter made each inner edge, so the place is looked up, not
    // taken from the number. That edge is e.hz[position + 1]; the entries on either side are its
    // neighbours.
    const auto position = (size_t) std::distance (e.split.begin(), std::find (e.split.begin(), e.split.end(), split));
    const double lower = e.hz[position] * minSplitRatio;
    const double upper = e.hz[position + 2] / minSplitRatio;
    const double hz = plot().freqAt (x);
    // With neighbours at 200 and 1000 Hz the split stays between 280 and about 714 Hz. The limits
    // cross when the neighbours are less than 1.4 * 1.4 = 1.96 apart, a case std::clamp does not
    // allow.
    return (float) (hz < lower ? lower : std::min (hz, upper));
}

float HarmZones::dragValue (int item, juce::Point<float> p) const
{
    if (isSplit (item))
        return splitFor (item - firstSplit, p.x);
    const auto area = plot();
    // Inverse of barTop, so the bar's top follows the mouse: in a plot 200 px high, 33.6 px above
    // the base gives 50 %.
    const float percent = (barBase (area) - p.y) / (fullScaleShare * area.height()) * 100.0f;
    return std::clamp (percent, 0.0f, 100.0f);
}

void HarmZones::doubleClicked (int item) const
{
    if (! isSplit (item))
        parameters().write (parameterOf (item), 0.0f);
}

juce::MouseCursor HarmZones::cursorFor (int item) const
{
    return isSplit (item) ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor;
}

void HarmZones::paint (juce::Graphics& g)
{
    if (! shown())
        return;
    const auto area = plot();
    const auto e = edges();
    g.reduceClipRegion (area.bounds());

    // The zones dim while the harmonics mix is at zero: their amounts then change nothing.
    const float brightness = harmonicsMix() > 0.5f ? 1.0f : 0.45f;
    for (int zone = 0; zone < numZones; ++zone)
        paintZone (g, area, e, zone, brightness);
    for (int split = 0; split < numSplits; ++split)
        paintSplit (g, area, split);
}

void HarmZones::paintZone (juce::Graphics& g, const qm::GraphPlot& area, const Edges& e, int zone, float brightness) const
{
    const auto span = zoneSpan (area, e, zone);
    const float left = span.getStart() + 1.5f;
    const float width = span.getLength() - 3.0f;
    if (width <= 0.0f)
        return;

    const float percent = amount (zone);
    const bool hasAmount = percent > showsAmountAbove;
    const bool lit = active (zone);
    const float top = barTop (area, percent);
    const auto orange = colour (kDynOrange);

    g.setColour (orange.withAlpha (0.05f * brightness));
    g.fillRect (left, area.top(), width, area.height());
    if (hasAmount)
    {
        g.setColour (orange.withAlpha (0.24f * brightness));
        g.fillRect (left, top, width, barBase (area) - top);
    }

    const float thickness = lit ? 2.5f : 2.0f;
    g.setColour (orange.withAlpha (brightness * (lit ? 1.0f : hasAmount ? 0.95f : 0.65f)));
    g.fillRect (left, top - thickness / 2.0f, width, thickness);

    // An active bar shows its number even at 0 %. Otherwise the number appears above 0.5 %, where
    // rounding gives at least 1.
    if (lit || hasAmount)
    {
        g.setFont (font (10.0f, true));
        g.drawText (juce::String (juce::roundToInt (percent)) + " %", juce::Rectangle<float> (left, top - 16.0f, width, 12.0f),
                    juce::Justification::centred, false);
    }
}

void HarmZones::paintSplit (juce::Graphics& g, const qm::GraphPlot& area, int split) const
{
    const double hz = splits[split]();
    const float x = area.xOf (hz);
    const bool lit = active (firstSplit + split);
    const float thickness = lit ? 3.0f : 1.5f;
    const float stripMiddle = area.bottom() - handleStrip / 2.0f;

    g.setColour (colour (kDynOrange));
    g.fillRect (x - thickness / 2.0f, area.top(), thickness, area.height());
    g.fillRoundedRectangle (juce::Rectangle<float> (9.0f, 13.0f).withCentre ({ x, stripMiddle }), 2.0f);
    if (! lit)
        return;

    const auto text = frequencyText (hz, FrequencyForm::compact);
    const auto font10 = font (10.0f, true);
    // Centred 28 px above the plot's bottom, so its lower side clears the handle strip by 2 px.
    const auto box = juce::Rectangle<float> (70.0f, 12.0f).withCentre ({ x, area.bottom() - handleStrip - 8.0f });
    g.setColour (colour (kBg, 0xd9));
    g.fillRoundedRectangle (box.withSizeKeepingCentre (textWidth (font10, text) + 8.0f, box.getHeight()), 3.0f);
    g.setColour (colour (kDynOrange));
    g.setFont (font10);
    g.drawText (text, box, juce::Justification::centred, false);
}
