#include "eqgraph/Analyser.h"

#include <algorithm>
#include <cmath>

namespace qm
{
namespace
{
constexpr double bandWidth = 1.03; // each display point covers fi / 1.03 .. fi * 1.03
constexpr int lastBin = Analyser::size / 2 - 1;
constexpr float rise = 0.6f;
constexpr float fall = 0.18f;
} // namespace

Analyser::Analyser() : window ((size_t) size), data ((size_t) size * 2)
{
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) size);
}

double Analyser::power (double u) const noexcept
{
    const auto squared = [this] (int k) { return (double) data[(size_t) k] * data[(size_t) k]; };
    const double lo = u / bandWidth;
    const double hi = u * bandWidth;

    if (hi - lo < 1.5)
    {
        const int k = std::min (std::max ((int) std::floor (u), 1), lastBin - 1);
        const double t = std::clamp (u - k, 0.0, 1.0);
        return squared (k) + (squared (k + 1) - squared (k)) * t;
    }

    const int a = std::min (std::max ((int) std::floor (lo), 1), lastBin);
    const int c = std::min (std::max ((int) std::ceil (hi), a), lastBin);
    double sum = 0.0;
    for (int j = a; j <= c; ++j)
        sum += squared (j);
    return sum / (c - a + 1);
}

void Analyser::analyse (const Scope::Ring& ring, int position, double sampleRate, DisplaySpectrum& display) noexcept
{
    for (int i = 0; i < size; ++i)
        data[(size_t) i] = ring[(size_t) ((position + i) & (size - 1))].load (std::memory_order_relaxed) * window[(size_t) i];
    std::fill (data.begin() + size, data.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    const double binHz = sampleRate / size;
    for (int i = 0; i < GraphPlot::gridPoints; ++i)
    {
        const double fi = GraphPlot::gridFreq (i);
        const double magnitude = std::sqrt (power (fi / binHz)) * 4.0 / size;
        const auto level = (float) (20.0 * std::log10 (magnitude + 1e-9) + 3.0 * std::log2 (fi / 1000.0));
        const float old = display[(size_t) i];
        display[(size_t) i] = old + (level - old) * (level > old ? rise : fall);
    }
}
} // namespace qm
