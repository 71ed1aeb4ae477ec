#include "dsp/SpectrumAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm
{
namespace
{
constexpr double pointWidth = 1.03; // a display point covers bin / 1.03 .. bin * 1.03
constexpr double floorAmplitude = 1.0e-9;
} // namespace

SpectrumAnalysis::SpectrumAnalysis (int order)
    : fft (order), length (1 << order), window ((size_t) length), work ((size_t) length * 2), analysed ((size_t) length),
      incoming ((size_t) length)
{
    jassert (length <= Scope::size);
    for (int i = 0; i < length; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) length);
}

bool SpectrumAnalysis::analyse (const Scope::Ring& ring, int position) noexcept
{
    const int oldest = position + Scope::size - length;
    for (int i = 0; i < length; ++i)
        incoming[(size_t) i] = ring[(size_t) ((oldest + i) & Scope::mask)].load (std::memory_order_relaxed);
    if (hasAnalysed && std::memcmp (incoming.data(), analysed.data(), sizeof (float) * (size_t) length) == 0)
        return false;
    std::swap (incoming, analysed);
    hasAnalysed = true;

    bool silent = true;
    for (int i = 0; i < length; ++i)
    {
        const float sample = analysed[(size_t) i];
        silent = silent && sample == 0.0f;
        work[(size_t) i] = sample * window[(size_t) i];
    }
    // Silence transforms to nothing at all: a host that plays silence costs no transform.
    if (silent)
    {
        std::fill (work.begin(), work.end(), 0.0f);
        return true;
    }
    std::fill (work.begin() + length, work.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (work.data(), true);

    // The window halves a sine's magnitude and the transform multiplies it by half its size. A
    // power of two, so the scaling is exact.
    juce::FloatVectorOperations::multiply (work.data(), 4.0f / (float) length, numBins());
    return true;
}

double powerAround (const float* amplitudes, int numBins, double bin) noexcept
{
    const auto squared = [amplitudes] (int k) { return (double) amplitudes[k] * amplitudes[k]; };
    const int lastBin = numBins - 2; // the highest below the Nyquist frequency
    const double lo = bin / pointWidth;
    const double hi = bin * pointWidth;

    if (hi - lo < 1.5)
    {
        const int k = std::min (std::max ((int) std::floor (bin), 1), lastBin - 1);
        const double t = std::clamp (bin - k, 0.0, 1.0);
        return squared (k) + (squared (k + 1) - squared (k)) * t;
    }

    const int first = std::min (std::max ((int) std::floor (lo), 1), lastBin);
    const int last = std::min (std::max ((int) std::ceil (hi), first), lastBin);
    double sum = 0.0;
    for (int k = first; k <= last; ++k)
        sum += squared (k);
    return sum / (last - first + 1);
}

float tiltedLevelDb (double power, double hz) noexcept
{
    return (float) (20.0 * std::log10 (std::sqrt (power) + floorAmplitude) + 3.0 * std::log2 (hz / 1000.0));
}
} // namespace qm
