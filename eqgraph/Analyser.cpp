/*
 * Maps a capture ring's spectrum onto the graph's points, keeps those levels until the ring or the
 * sample rate changes, and eases the display towards them on each call.
 */
#include "eqgraph/Analyser.h"

namespace qm
{
namespace
{
constexpr float rise = 0.6f;
constexpr float fall = 0.18f;
} // namespace

void Analyser::analyse (const Scope::Ring& ring, int position, double sampleRate, DisplaySpectrum& display) noexcept
{
    if (analysis.analyse (ring, position) || sampleRate != levelsRate)
    {
        const double binHz = sampleRate / size;
        for (int i = 0; i < GraphPlot::gridPoints; ++i)
        {
            const double fi = GraphPlot::gridFreq (i);
            levels[(size_t) i] = tiltedLevelDb (powerAround (analysis.amplitudes(), analysis.numBins(), fi / binHz), fi);
        }
        levelsRate = sampleRate;
    }

    for (int i = 0; i < GraphPlot::gridPoints; ++i)
    {
        const float level = levels[(size_t) i];
        const float old = display[(size_t) i];
        // A call closes 60% of a rise but 18% of a fall: -60 towards -50 gives -54, -50 towards
        // -60 gives -51.8.
        display[(size_t) i] = old + (level - old) * (level > old ? rise : fall);
    }
}
} // namespace qm
