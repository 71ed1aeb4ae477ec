/*
 * Turns the harmonic controls into the zone weights, lane masks and filter coefficients that
 * process() works with. prepare() sets the envelope timing and clears the states, and begin() must
 * follow it before a block runs. The coefficients depend on the sample rate as well as the edges,
 * so prepare() also drops the cached edges through reset().
 */
#include "processor/HarmonicZones.h"

#include "dsp/FreeEq.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double butterworthQ = 0.7071;
constexpr float lowestEdgeHz = 80.0f;
constexpr float highestEdgeHz = 6000.0f;
} // namespace

void HarmonicZones::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    // At 48 kHz, 4 ms is 192 samples, which gives exp(-1/192), about 0.9948 per sample.
    const auto envelopeCoefficient = [this] (double seconds) { return (float) std::exp (-1.0 / (seconds * sampleRate)); };
    const float attackCoefficient = envelopeCoefficient (0.004);
    const float releaseCoefficient = envelopeCoefficient (0.06);
    envelopeK = { attackCoefficient + Lanes {}, releaseCoefficient + Lanes {},
                  (1.0f - attackCoefficient) + Lanes {}, (1.0f - releaseCoefficient) + Lanes {} };

    reset();
}

void HarmonicZones::reset()
{
    states[0] = {};
    states[1] = {};
    std::fill (std::begin (cachedEdges), std::end (cachedEdges), -1.0f);
}

void HarmonicZones::begin (const HarmonicControls& controls)
{
    // 100 % gives a factor of 2, so a zone at 50 % gets the weight 50 * 2 * 0.01 = 1.
    const float amount = controls.bypassed ? 0.0f : controls.harmPercent * 0.01f * 2.0f;

    anyZoneOn = false;
    allZonesOn = true;
    for (int z = 0; z < numZones; ++z)
    {
        const float u = controls.zonePercent[z] * amount * 0.01f;
        const bool on = u > 0.0f;
        amounts[z] = on ? u : 0.0f;
        // -1 sets every bit of the lane, because select() blends bit by bit.
        zoneOn[z] = on ? -1 : 0;
        anyZoneOn = anyZoneOn || on;
        allZonesOn = allZonesOn && on;
    }

    float splits[3] { controls.splitHz[0], controls.splitHz[1], controls.splitHz[2] };
    std::sort (std::begin (splits), std::end (splits));
    edges[0] = lowestEdgeHz;
    std::copy (std::begin (splits), std::end (splits), edges + 1);
    edges[numZones] = highestEdgeHz;

    // A split is shared by two zones: moving 700 Hz redesigns zones 1 and 2 and leaves the others
    // alone.
    for (int z = 0; z < numZones; ++z)
        if (edges[z] != cachedEdges[z] || edges[z + 1] != cachedEdges[z + 1])
            designZone (z, edges[z], edges[z + 1]);

    std::copy (std::begin (edges), std::end (edges), cachedEdges);
}

void HarmonicZones::designZone (int zone, float lo, float hi)
{
    using namespace qm::FreeEq;
    const double highestFilterHz = 0.45 * sampleRate;

    const auto store = [zone] (Coefficients& lanes, const qm::Biquad& designed)
    {
        lanes.b0[zone] = designed.b0;
        lanes.b1[zone] = designed.b1;
        lanes.b2[zone] = designed.b2;
        lanes.a1[zone] = designed.a1;
        lanes.a2[zone] = designed.a2;
    };

    qm::Biquad designed;
    // The third harmonic of lo / 3 lands on lo and the second of hi / 2 on hi, so a zone from 250
    // to 700 Hz is fed from about 83 to 350 Hz.
    highPassSection (designed, sampleRate, std::max ((double) lo / 3.0, 25.0), butterworthQ);
    store (preHighPassK, designed);
    lowPassSection (designed, sampleRate, std::min ((double) hi / 2.0, highestFilterHz), butterworthQ);
    store (preLowPassK, designed);
    // One design serves both post sections, since cascadeTwo() runs the same coefficients twice.
    highPassSection (designed, sampleRate, lo, butterworthQ);
    store (postHighPassK, designed);
    lowPassSection (designed, sampleRate, std::min ((double) hi, highestFilterHz), butterworthQ);
    store (postLowPassK, designed);
}
