#include "stages/HarmonicZones.h"

#include "dsp/FiniteState.h"
#include "dsp/FreeEq.h"
#include "dsp/OnePole.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double zoneAttackSeconds = 0.004, zoneReleaseSeconds = 0.06; // of the zone envelopes

template <typename Coefficients, typename State, typename Lanes>
Lanes section (const Coefficients& k, State& s, Lanes x) noexcept
{
    return qm::stepSection (k, s.s1, s.s2, x);
}

template <typename Envelope, typename Lanes>
Lanes follow (const Envelope& e, Lanes envelope, Lanes b) noexcept
{
    const Lanes level = vec::abs (b);
    const auto rising = level > envelope;
    return vec::blend (rising, e.attack, e.release) * envelope + vec::blend (rising, e.attackRest, e.releaseRest) * level;
}

// The shaper: each zone's fundamental is normalised by its envelope (which never divides by less
// than envelopeFloor) and held within +-shaperRange. An odd part, c |c| less oddLinearShare of c,
// makes mostly third harmonics; an even part, c^2 less its mean for a full-scale sine (evenOffset),
// makes second harmonics without a DC shift. Both are weighted by shaperGain and scaled back to the
// envelope.
constexpr float envelopeFloor = 0.0001f;
constexpr float shaperRange = 1.5f;
constexpr float shaperGain = 0.6f;
constexpr float oddLinearShare = 0.849f;
constexpr float evenOffset = 0.5f;

template <typename Lanes>
Lanes shape (Lanes b, Lanes envelope) noexcept
{
    Lanes c = b / (envelope + envelopeFloor);
    c = shaperRange < c ? shaperRange + Lanes {} : c;
    c = -shaperRange > c ? -shaperRange + Lanes {} : c;
    return envelope * (shaperGain * (c * vec::abs (c) - oddLinearShare * c) + shaperGain * (c * c - evenOffset));
}
} // namespace

void HarmonicZones::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    const auto attackCoefficient = (float) qm::onePole (zoneAttackSeconds, sampleRate);
    const auto releaseCoefficient = (float) qm::onePole (zoneReleaseSeconds, sampleRate);
    envelopeK = { attackCoefficient + Lanes {}, releaseCoefficient + Lanes {},
                  (1.0f - attackCoefficient) + Lanes {}, (1.0f - releaseCoefficient) + Lanes {} };

    reset();
}

void HarmonicZones::reset()
{
    state = {};
    std::fill (std::begin (cachedEdges), std::end (cachedEdges), -1.0f);
}

bool HarmonicZones::finite() const noexcept
{
    double total = qm::finite::sum (state.envelope);
    for (const auto& s : state.sections)
        total += qm::finite::sum (s.s1) + qm::finite::sum (s.s2);
    return std::isfinite (total);
}

void HarmonicZones::begin (const Controls& controls)
{
    const float amount = controls.bypassed ? 0.0f : controls.harmPercent * 0.01f * 2.0f;

    anyZoneOn = false;
    allZonesOn = true;
    for (int z = 0; z < numZones; ++z)
    {
        const float u = controls.zonePercent[z] * amount * 0.01f;
        const bool on = u > 0.0f;
        amounts[z] = amounts[z + numZones] = on ? u : 0.0f;
        zoneOn[z] = zoneOn[z + numZones] = on ? -1 : 0;
        anyZoneOn = anyZoneOn || on;
        allZonesOn = allZonesOn && on;
    }

    const auto sorted = edgesFor (controls.splitHz);
    std::copy (sorted.hz.begin(), sorted.hz.end(), edges);

    for (int z = 0; z < numZones; ++z)
        if (edges[z] != cachedEdges[z] || edges[z + 1] != cachedEdges[z + 1])
            designZone (z, edges[z], edges[z + 1]);

    std::copy (std::begin (edges), std::end (edges), cachedEdges);
}

// An insertion sort of the three, which allocates nothing and moves a split only past higher ones.
HarmonicZones::Edges HarmonicZones::edgesFor (const float (&splitHz)[numSplits]) noexcept
{
    Edges e;
    for (int k = 0; k < numSplits; ++k)
    {
        int at = k;
        for (; at > 0 && splitHz[k] < splitHz[e.split[(size_t) at - 1]]; --at)
            e.split[(size_t) at] = e.split[(size_t) at - 1];
        e.split[(size_t) at] = k;
    }

    e.hz.front() = lowestEdgeHz;
    for (int i = 0; i < numSplits; ++i)
        e.hz[(size_t) i + 1] = splitHz[e.split[(size_t) i]];
    e.hz.back() = highestEdgeHz;
    return e;
}

void HarmonicZones::designZone (int zone, float lo, float hi)
{
    using namespace qm::FreeEq;
    const double highestFilterHz = highestDesignHz (sampleRate);

    const auto store = [zone] (Coefficients& lanes, const qm::Biquad& designed)
    {
        for (const int lane : { zone, zone + numZones })
        {
            lanes.b0[lane] = designed.b0;
            lanes.b1[lane] = designed.b1;
            lanes.b2[lane] = designed.b2;
            lanes.a1[lane] = designed.a1;
            lanes.a2[lane] = designed.a2;
        }
    };

    // A split above 0.45 of the sample rate (6000 Hz at 8000 Hz) is held there like the low-passes:
    // a high-pass designed beyond the Nyquist frequency has its poles outside the unit circle.
    const double postHighPassHz = std::min ((double) lo, highestFilterHz);

    qm::Biquad designed;
    highPassSection (designed, sampleRate, std::max ((double) lo / 3.0, 25.0), butterworthQ);
    store (preHighPassK, designed);
    lowPassSection (designed, sampleRate, std::min ((double) hi / 2.0, highestFilterHz), butterworthQ);
    store (preLowPassK, designed);
    highPassSection (designed, sampleRate, postHighPassHz, butterworthQ);
    store (postHighPassK, designed);
    lowPassSection (designed, sampleRate, std::min ((double) hi, highestFilterHz), butterworthQ);
    store (postLowPassK, designed);
}

// Lanes of silent zones advance along with the others and are put back afterwards, which costs less
// than holding them at every sample; their weights are zero, so they add nothing meanwhile.
void HarmonicZones::process (float* left, float* right, int numSamples, float* harmonicSum) noexcept
{
    if (! anyZoneOn)
    {
        std::fill (harmonicSum, harmonicSum + numSamples, 0.0f);
        return;
    }

    const State held = state;
    chunks::forEach (numSamples, [&] (int offset, int count)
    {
        processStretch (left + offset, right + offset, count, harmonicSum + offset);
    });
    if (! allZonesOn)
        holdStill (held);
}

// Eight lanes at a time is where this stage pays for 256-bit vectors.
void HarmonicZones::processStretch (float* left, float* right, int count, float* harmonicSum) noexcept
{
    vec::wide ([&]
    {
        Stretch signal, envelopes;
        filterAndFollow (left, right, count, signal, envelopes);
        shapeAll (signal, envelopes, count);
        postFilter (signal, count);
        addZones (signal, left, right, count, harmonicSum);
    });
}

// The pre filters and the envelope followers: the fundamentals go to `fundamentals`, the envelope
// after each of them to `envelopes`.
void HarmonicZones::filterAndFollow (const float* left, const float* right, int count, Stretch& fundamentals,
                                     Stretch& envelopes) noexcept
{
    const Coefficients highPass = preHighPassK, lowPass = preLowPassK;
    const Envelope e = envelopeK;
    SectionState hp = state.sections[preHighPass], lp = state.sections[preLowPass];
    Lanes envelope = state.envelope;

    for (int i = 0; i < count; ++i)
    {
        const float l = left[i], r = right[i];
        const Lanes b = section (lowPass, lp, section (highPass, hp, Lanes { l, l, l, l, r, r, r, r }));
        envelope = follow (e, envelope, b);
        fundamentals[i] = b;
        envelopes[i] = envelope;
    }

    state.sections[preHighPass] = hp;
    state.sections[preLowPass] = lp;
    state.envelope = envelope;
}

// No recurrence here, so the samples of this pass overlap freely.
void HarmonicZones::shapeAll (Stretch& signal, const Stretch& envelopes, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        signal[i] = shape (signal[i], envelopes[i]);
}

// The two high passes and the two low passes after the shaper, in place over the stretch.
void HarmonicZones::postFilter (Stretch& signal, int count) noexcept
{
    const Coefficients highPass = postHighPassK, lowPass = postLowPassK;
    SectionState s[4] { state.sections[postHighPass1], state.sections[postHighPass2], state.sections[postLowPass1],
                        state.sections[postLowPass2] };

    for (int i = 0; i < count; ++i)
        signal[i] = section (lowPass, s[3], section (lowPass, s[2], section (highPass, s[1], section (highPass, s[0], signal[i]))));

    state.sections[postHighPass1] = s[0];
    state.sections[postHighPass2] = s[1];
    state.sections[postLowPass1] = s[2];
    state.sections[postLowPass2] = s[3];
}

void HarmonicZones::addZones (const Stretch& zones, float* left, float* right, int count, float* harmonicSum) const noexcept
{
    const Lanes weights = amounts;
    for (int i = 0; i < count; ++i)
    {
        const Lanes w = weights * zones[i];
        const float l = w[0] + w[1] + w[2] + w[3];
        const float r = w[4] + w[5] + w[6] + w[7];
        left[i] += l;
        right[i] += r;
        harmonicSum[i] = 0.0f + l + r;
    }
}

void HarmonicZones::holdStill (const State& held) noexcept
{
    for (auto s = 0; s < numSections; ++s)
    {
        state.sections[s].s1 = vec::blend (zoneOn, state.sections[s].s1, held.sections[s].s1);
        state.sections[s].s2 = vec::blend (zoneOn, state.sections[s].s2, held.sections[s].s2);
    }
    state.envelope = vec::blend (zoneOn, state.envelope, held.envelope);
}
