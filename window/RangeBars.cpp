#include "window/RangeBars.h"

#include "widgets/Fonts.h"
#include "widgets/Palette.h"
#include "eqgraph/FrequencyText.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float grabShare = 0.55f; // of the plot's height, from its top, where the edges are grabbed
constexpr float edgeReach = 7.0f;
constexpr double maxLowToHigh = 0.7; // the low edge stays at most this share of the high edge
constexpr double minHighToLow = 1.4; // the high edge stays at least this multiple of the low edge
constexpr float tabTop = 2.0f;       // below the top of the plot
constexpr float tabHeight = 16.0f;
constexpr float labelHeight = 13.0f;
constexpr float labelGap = 7.0f;     // between an edge and its label
} // namespace

RangeBars::RangeBars (juce::AudioProcessorValueTreeState& parameters, qm::FreeEqGraph& eqGraph, const juce::String& lowId, const juce::String& highId,
                      const juce::String& enable, const juce::String& bypass, juce::uint32 argb, const juce::String& name)
    : GraphLayer (parameters, eqGraph),
      edgeIds { lowId, highId },
      edgeValues { GraphLayer::parameters().found (lowId), GraphLayer::parameters().found (highId) },
      enabled (GraphLayer::parameters().found (enable)),
      bypassed (GraphLayer::parameters().found (bypass)),
      colour (argb),
      label (name)
{
    setMouseCursor (cursorFor (-1));
}

void RangeBars::addShown (qm::ShownValues& values) const
{
    for (const auto* found : { &edgeValues[lowEdge], &edgeValues[highEdge], &enabled, &bypassed })
        values.add ((*found)());
}

bool RangeBars::shown() const
{
    return enabled() > 0.5f && bypassed() < 0.5f;
}

int RangeBars::itemAt (juce::Point<float> p) const
{
    const auto area = plot();
    if (! shown() || p.y < area.top() || p.y > area.top() + grabShare * area.height())
        return -1;
    const float toLow = std::abs (p.x - area.xOf (edgeHz (lowEdge)));
    const float toHigh = std::abs (p.x - area.xOf (edgeHz (highEdge)));
    if (toLow > edgeReach && toHigh > edgeReach)
        return -1;
    return toHigh <= toLow ? highEdge : lowEdge;
}

// The axis starts at 30 Hz, so a drag off its left end lands there.
float RangeBars::limitedLow (double hz) const
{
    const auto limits = parameters().range (edgeIds[lowEdge]);
    const double lower = std::max ((double) limits.getStart(), qm::GraphPlot::lowestHz);
    const double upper = std::min (maxLowToHigh * edgeHz (highEdge), (double) limits.getEnd());
    return (float) (hz < lower ? lower : std::min (hz, upper));
}

float RangeBars::limitedHigh (double hz) const
{
    const auto limits = parameters().range (edgeIds[highEdge]);
    const double lower = std::max (minHighToLow * edgeHz (lowEdge), (double) limits.getStart());
    return (float) (hz < lower ? lower : std::min (hz, (double) limits.getEnd()));
}

float RangeBars::dragValue (int edge, juce::Point<float> p) const
{
    const double hz = plot().freqAt (p.x);
    return edge == lowEdge ? limitedLow (hz) : limitedHigh (hz);
}

bool RangeBars::onHandle (int, juce::Point<float> p) const
{
    return p.y <= plot().top() + tabTop + tabHeight;
}

void RangeBars::paint (juce::Graphics& g)
{
    if (! shown())
        return;
    const auto area = plot();
    g.reduceClipRegion (area.bounds());

    const float lowX = area.xOf (edgeHz (lowEdge));
    const float highX = area.xOf (edgeHz (highEdge));
    g.setColour (qm::colour (colour, 0x0d));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (std::min (lowX, highX), area.top(),
                                                            std::max (lowX, highX), area.bottom()));
    paintEdge (g, area, lowEdge);
    paintEdge (g, area, highEdge);
    paintLabels (g, area);
}

// While one edge is dragged the other steps back: thinner and a little fainter.
void RangeBars::paintEdge (juce::Graphics& g, const qm::GraphPlot& area, int edge) const
{
    const bool behind = draggedItem() >= 0 && draggedItem() != edge;
    const float x = area.xOf (edgeHz (edge));
    const float width = behind ? 2.0f : 3.0f;

    g.setColour (qm::colour (colour).withAlpha (behind ? 0.85f : 1.0f));
    g.fillRect (x - width / 2.0f, area.top(), width, area.height());
    g.fillRoundedRectangle (juce::Rectangle<float> (x - 5.0f, area.top() + tabTop, 10.0f, tabHeight), 2.0f);
}

// The low edge's label reads rightwards from it and the high edge's leftwards; when the two would
// meet, the high edge's drops a line.
void RangeBars::paintLabels (juce::Graphics& g, const qm::GraphPlot& area) const
{
    const auto textFont = qm::font (10.0f, true);
    const auto lowText = label + " " + qm::frequencyText (edgeHz (lowEdge), qm::FrequencyForm::compact);
    const auto highText = label + " " + qm::frequencyText (edgeHz (highEdge), qm::FrequencyForm::compact);
    const float lowX = area.xOf (edgeHz (lowEdge));
    const float highX = area.xOf (edgeHz (highEdge));
    const float lowEnds = lowX + labelGap + qm::textWidth (textFont, lowText);
    const float highStarts = highX - labelGap - qm::textWidth (textFont, highText);

    const float row = area.top() + tabTop + tabHeight + 2.0f;
    const float highRow = highStarts < lowEnds + labelGap ? row + labelHeight : row;
    const auto textColour = [this] (int edge)
    { return active (edge) ? qm::colour (qm::kCream) : qm::colour (colour); };

    g.setFont (textFont);
    g.setColour (textColour (lowEdge));
    g.drawText (lowText, juce::Rectangle<float> (lowX + labelGap, row, 130.0f, labelHeight), juce::Justification::centredLeft, false);
    g.setColour (textColour (highEdge));
    g.drawText (highText, juce::Rectangle<float> (highX - labelGap - 130.0f, highRow, 130.0f, labelHeight),
                juce::Justification::centredRight, false);
}
