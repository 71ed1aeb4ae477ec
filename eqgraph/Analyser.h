#pragma once

#include "dsp/Scope.h"
#include "dsp/SpectrumAnalysis.h"
#include "eqgraph/GraphPlot.h"

#include <array>

namespace qm
{
// Smoothed spectrum of a capture ring at the graph's display points, in dB with a tilt of
// +3 dB per octave around 1 kHz, so that a bass line reads about level from low to high.
using DisplaySpectrum = std::array<float, GraphPlot::gridPoints>;

// One 8192-point analysis of a whole capture ring per call, mapped to the display points. An
// analyser follows one ring: what the ring held at the last call is neither transformed nor mapped
// again, and the display only goes on moving towards it.
class Analyser
{
public:
    static constexpr int order = 13;
    static constexpr int size = 1 << order;
    static constexpr float floorDb = -120.0f;

    // Analyses the ring given its write position and moves each display point towards the new
    // level: quickly up, slowly down.
    void analyse (const Scope::Ring& ring, int position, double sampleRate, DisplaySpectrum& display) noexcept;

private:
    SpectrumAnalysis analysis { order };
    // The last analysis at the display points, and the sample rate it was mapped at.
    DisplaySpectrum levels {};
    double levelsRate = 0.0;
};
} // namespace qm
