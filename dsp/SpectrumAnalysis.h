#pragma once

#include "dsp/Scope.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace qm
{
// The spectrum of the newest stretch of a capture ring: Hann-windowed, transformed, and scaled to
// the amplitude of a sine, so that a full-scale sine on a bin reads 1 there. Everything it needs
// is allocated at construction, so an analysis allocates nothing. A stretch that is what it was at
// the last analysis (a ring that has not moved, as when the host is stopped) is not transformed
// again. The readers keep their own display mapping and smoothing on top of it.
class SpectrumAnalysis
{
public:
    // 2^order samples per analysis, at most a whole ring.
    explicit SpectrumAnalysis (int order);

    int size() const noexcept { return length; }
    // Bins 0 to size / 2.
    int numBins() const noexcept { return length / 2 + 1; }

    // Analyses the newest size() samples of the ring, given its write position, oldest first;
    // false when they are, bit for bit, those of the last analysis, whose amplitudes then stand.
    bool analyse (const Scope::Ring& ring, int position) noexcept;

    // Sine amplitude per bin, numBins() of them, from the last analysis.
    const float* amplitudes() const noexcept { return work.data(); }

private:
    juce::dsp::FFT fft;
    int length;
    std::vector<float> window;
    std::vector<float> work;
    // The stretch last analysed, and the one read now.
    std::vector<float> analysed;
    std::vector<float> incoming;
    bool hasAnalysed = false;
};

// Mean power around a fractional bin position of per-bin amplitudes (numBins of them, up to half
// the transform size): interpolated between two bins where a display point, which covers bin / 1.03
// to bin × 1.03, is narrower than a bin and a half, and averaged over the bins it covers otherwise.
double powerAround (const float* amplitudes, int numBins, double bin) noexcept;

// The level in dB of the amplitude that a power stands for, tilted by +3 dB per octave around
// 1 kHz so that pink noise reads flat; silence reads -180 dB before the tilt.
float tiltedLevelDb (double power, double hz) noexcept;
} // namespace qm
