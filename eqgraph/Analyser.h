#pragma once

#include "dsp/Scope.h"
#include "eqgraph/GraphPlot.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace qm
{
// Smoothed spectrum of a capture ring at the graph's display points, in dB with a tilt of
// +3 dB per octave around 1 kHz, so that a bass line reads about level from low to high.
using DisplaySpectrum = std::array<float, GraphPlot::gridPoints>;

// One 8192-point transform of a whole capture ring per call. Everything it needs is allocated at
// construction, so an analysis allocates nothing.
class Analyser
{
public:
    static constexpr int order = 13;
    static constexpr int size = 1 << order;
    static constexpr float floorDb = -120.0f;

    Analyser();

    // Windows the ring from `position` on (oldest sample first), transforms it and moves each
    // display point towards the new level: quickly up, slowly down.
    void analyse (const Scope::Ring& ring, int position, double sampleRate, DisplaySpectrum& display) noexcept;

private:
    juce::dsp::FFT fft { order };
    std::vector<float> window;
    std::vector<float> data;

    // Mean power of the bins around bin position u: interpolated between two bins where the
    // display point is narrower than a bin and a half, averaged over the band otherwise.
    double power (double u) const noexcept;
};
} // namespace qm
