/*
 * Maps frequency, gain and level to pixels and back, within a plot rectangle that is fixed when
 * the object is built. Frequency is logarithmic in x; the decibel scales are linear in y, with the
 * highest value at the top. Inputs beyond a scale are clamped, and the hit tests and band tags use
 * the same rectangle, so drawing and mouse handling agree.
 */
#include "eqgraph/GraphPlot.h"

#include <algorithm>
#include <cmath>

namespace qm
{
namespace
{
const double logSpan = std::log (GraphPlot::highestHz / GraphPlot::lowestHz);
// Times 30 Hz this gives 20000.001, a trace above highestHz, which xOf caps again.
constexpr double spanRatio = 666.6667; // highestHz / lowestHz, as the axis labels round it
} // namespace

// A graph of 800 x 400 gives a plot from x = 46 to 776 and y = 16 to 352.
GraphPlot::GraphPlot (int graphWidth, int graphHeight)
    : area (juce::Rectangle<int> (0, 0, graphWidth, graphHeight)
                .reduced (10, 4)
                .withTrimmedLeft (36)
                .withTrimmedTop (12)
                .withTrimmedBottom (44)
                .withTrimmedRight (14))
{
}

float GraphPlot::xOf (double freq) const noexcept
{
    freq = std::min (freq, highestHz);
    // Returning early also keeps zero and negative frequencies away from the logarithm.
    if (freq < lowestHz)
        return left();
    return left() + (float) (width() * std::log (freq / lowestHz) / logSpan);
}

double GraphPlot::freqAt (float x) const noexcept
{
    // Half way across gives 30 * sqrt (666.6667), about 775 Hz. Without a width the answer is the
    // lowest frequency.
    const double position = width() > 0.0f ? (x - left()) / width() : 0.0;
    return lowestHz * std::pow (spanRatio, std::clamp (position, 0.0, 1.0));
}

float GraphPlot::yOfGain (double db) const noexcept
{
    // +6 dB gives (18 - 6) / 36, a third of the way down.
    return top() + height() * (float) std::clamp ((maxGainDb - db) / (2.0 * maxGainDb), 0.0, 1.0);
}

float GraphPlot::curveY (double db) const noexcept
{
    // The limits lie two plot heights beyond either edge, at +90 and -90 dB, which keeps path
    // coordinates bounded.
    return top() + height() * (float) std::clamp ((maxGainDb - db) / (2.0 * maxGainDb), -2.0, 3.0);
}

double GraphPlot::gainAt (float y) const noexcept
{
    if (height() <= 0.0f)
        return 0.0;
    return std::clamp (maxGainDb - (y - top()) * 2.0 * maxGainDb / height(), -maxGainDb, maxGainDb);
}

float GraphPlot::yOfLevel (float levelDb) const noexcept
{
    // -54 dB gives 42 / 84, the middle of the plot.
    return top() + height() * (float) std::clamp ((highestLevelDb - levelDb) / (highestLevelDb - lowestLevelDb), 0.0, 1.0);
}

double GraphPlot::gridFreq (int i) noexcept
{
    // The cast avoids integer division, which would put every point before the last at the lowest
    // frequency.
    return lowestHz * std::pow (spanRatio, i / (double) (gridPoints - 1));
}

bool GraphPlot::inClickArea (juce::Point<float> p) const noexcept
{
    return p.x >= left() && p.x < right() && p.y >= top() - 4.0f && p.y < bottom() + 4.0f;
}

bool GraphPlot::inWheelArea (juce::Point<float> p) const noexcept
{
    return p.x >= left() && p.x < right() && p.y >= top() - 6.0f && p.y < bottom() + 6.0f;
}

juce::Point<float> GraphPlot::tagOrigin (juce::Point<float> handle) const noexcept
{
    // The two pills span 47 pixels. Where they would not fit on the right, the tag flips and ends
    // 11 pixels left of the handle's centre.
    const float x = handle.x + 62.0f > right() ? handle.x - 58.0f : handle.x + 12.0f;
    const float y = std::max (top(), std::min (handle.y - 7.0f, bottom() - 14.0f));
    return { x, y };
}

juce::Rectangle<float> GraphPlot::soloPill (juce::Point<float> handle) const noexcept
{
    return juce::Rectangle<float> (18.0f, 14.0f).withPosition (tagOrigin (handle));
}

juce::Rectangle<float> GraphPlot::onPill (juce::Point<float> handle) const noexcept
{
    return juce::Rectangle<float> (26.0f, 14.0f).withPosition (tagOrigin (handle).translated (21.0f, 0.0f));
}
} // namespace qm
