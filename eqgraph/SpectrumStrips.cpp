#include "eqgraph/SpectrumStrips.h"

#include <algorithm>

namespace qm
{
namespace
{
// Half the widest line a spectrum is drawn with, and a pixel of smoothing on either side of it.
constexpr float lineReach = 2.0f;
} // namespace

int SpectrumStrips::update (const GraphPlot& plot, const DisplaySpectrum& levels) noexcept
{
    std::array<float, GraphPlot::gridPoints> y {};
    for (int i = 0; i < GraphPlot::gridPoints; ++i)
        y[(size_t) i] = plot.yOfLevel (levels[(size_t) i]);

    const bool samePlot = plot.bounds() == shownPlot;
    int count = 0;
    for (int first = 0; first < GraphPlot::gridPoints; first += pointsPerStrip)
    {
        // The segments that cross the strip run from the point before it to the point after it.
        const int from = std::max (first - 1, 0);
        const int to = std::min (first + pointsPerStrip, GraphPlot::gridPoints - 1);
        if (samePlot && std::equal (y.begin() + from, y.begin() + to + 1, shownY.begin() + from))
            continue;
        const auto [low, high] = std::minmax_element (y.begin() + from, y.begin() + to + 1);
        const auto [shownLow, shownHigh] = std::minmax_element (shownY.begin() + from, shownY.begin() + to + 1);
        const float top = samePlot ? std::min (*low, *shownLow) : plot.top();
        const float bottom = samePlot ? std::max (*high, *shownHigh) : plot.bottom();
        const float left = from == 0 ? plot.left() : plot.xOf (GraphPlot::gridFreq (from));
        const float right = plot.xOf (GraphPlot::gridFreq (to));
        const auto strip = juce::Rectangle<float>::leftTopRightBottom (left - lineReach, top - lineReach, right + lineReach, bottom + lineReach);
        strips[(size_t) count++] = strip.getSmallestIntegerContainer().getIntersection (plot.bounds());
    }
    shownY = y;
    shownPlot = plot.bounds();
    return count;
}
} // namespace qm
