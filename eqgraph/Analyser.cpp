/*
 * Turns a capture ring into smoothed graph levels; the caller's display array carries the
 * smoothing from call to call, so its speed depends on the call rate.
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
    analysis.analyse (ring, position);

    const double binHz = sampleRate / size;
    for (int i = 0; i < GraphPlot::gridPoints; ++i)
    {
        const double fi = GraphPlot::gridFreq (i);
        const float level = tiltedLevelDb (powerAround (analysis.amplitudes(), analysis.numBins(), fi / binHz), fi);
        const float old = display[(size_t) i];
        // From -60 towards -40 dB one call gives -48; from -40 towards -60 it gives -43.6.
        display[(size_t) i] = old + (level - old) * (level > old ? rise : fall);
    }
}
} // namespace qm
