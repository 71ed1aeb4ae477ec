#include "stages/HarmonicZones.h"

#include "dsp/FiniteState.h"
#include "dsp/FreeEq.h"
#include "dsp/OnePole.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double zoneAttackSeconds = 0.004, zoneReleaseSeconds = 0.06; // of the zone envelopes

// A zone's envelope follows the level of its band with a few milliseconds' attack. A split that
// moved as fast as other frequencies do would change its bands' levels faster than their envelopes
// follow, and the shaper would clip for a moment, so the splits take five times as long. A zone
// that comes in from silence starts from an envelope that held still; it fades in over three times
// as long as a gain moves, quiet until the envelope has caught up with the signal.
constexpr double splitSeconds = 5.0 * qm::glides::frequencySeconds;
constexpr double zoneEntrySeconds = 3.0 * qm::glides::gainSeconds;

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

void HarmonicZones::prepare (double newSampleRate, qm::glides::Moves newMoves)
{
    sampleRate = newSampleRate;
    moves = newMoves;

    const auto attackCoefficient = (float) qm::onePole (zoneAttackSeconds, sampleRate);
    const auto releaseCoefficient = (float) qm::onePole (zoneReleaseSeconds, sampleRate);
    envelopeK = { attackCoefficient + Lanes {}, releaseCoefficient + Lanes {},
                  (1.0f - attackCoefficient) + Lanes {}, (1.0f - releaseCoefficient) + Lanes {} };

    amountSteps = qm::glides::steps (qm::glides::gainSeconds, sampleRate);
    entrySteps = qm::glides::steps (zoneEntrySeconds, sampleRate);
    for (auto& split : splits)
        split.setLength (qm::glides::steps (splitSeconds, sampleRate / qm::glides::designChunk));

    reset();
}

void HarmonicZones::reset()
{
    state = {};
    std::fill (std::begin (cachedEdges), std::end (cachedEdges), -1.0f);
    started = false;
    samplesToDesign = 0;
    designClock.restart();
}

bool HarmonicZones::finite() const noexcept
{
    double total = qm::finite::sum (state.envelope);
    for (const auto& s : state.sections)
        total += qm::finite::sum (s.s1) + qm::finite::sum (s.s2);
    return std::isfinite (total);
}

// Nothing is heard before the first block, nor while every zone is silent, so the settings then
// take their values at once.
void HarmonicZones::begin (const Controls& controls)
{
    const float amount = controls.bypassed ? 0.0f : controls.harmPercent * 0.01f * 2.0f;
    const bool atOnce = ! started || moves == qm::glides::Moves::step;
    const bool jump = atOnce || ! active();
    started = true;

    for (int z = 0; z < numZones; ++z)
    {
        const float u = controls.zonePercent[z] * amount * 0.01f;
        const float target = u > 0.0f ? u : 0.0f;
        if (atOnce)
            amounts[z].jumpTo (target);
        else
            glideAmount (z, target);
    }

    for (int s = 0; s < numSplits; ++s)
        jump ? splits[s].jumpTo (controls.splitHz[s]) : splits[s].glideTo (controls.splitHz[s]);
    if (jump)
    {
        const float at[numSplits] { controls.splitHz[0], controls.splitHz[1], controls.splitHz[2] };
        placeEdges (at);
        design = designed;
        samplesToDesign = 0;
    }
}

void HarmonicZones::glideAmount (int zone, float target) noexcept
{
    auto& amount = amounts[zone];
    if (! amount.moving())
        amount.setLength (amount.value() == 0.0f ? entrySteps : amountSteps);
    amount.glideTo (target);
}

bool HarmonicZones::active() const noexcept
{
    return std::any_of (std::begin (amounts), std::end (amounts),
                        [] (const qm::Glide& a) { return a.moving() || a.target() > 0.0f; });
}

bool HarmonicZones::adding() const noexcept
{
    return std::any_of (std::begin (amounts), std::end (amounts), [] (const qm::Glide& a) { return a.target() > 0.0f; });
}

bool HarmonicZones::splitsMoving() const noexcept
{
    return std::any_of (std::begin (splits), std::end (splits), [] (const qm::FrequencyGlide& s) { return s.moving(); });
}

// One chunk on along the splits' glides. The edges are the splits in order whatever their order on
// the way, so a split that passes another moves both zones' edges without a jump.
void HarmonicZones::stepSplits()
{
    const float at[numSplits] { splits[0].next(), splits[1].next(), splits[2].next() };
    if (! placeEdges (at))
        return;

    constexpr int steps = qm::glides::designChunk;
    designStep = { qm::designSteps (design.preHighPass, designed.preHighPass, steps),
                   qm::designSteps (design.preLowPass, designed.preLowPass, steps),
                   qm::designSteps (design.postHighPass, designed.postHighPass, steps),
                   qm::designSteps (design.postLowPass, designed.postLowPass, steps) };
    samplesToDesign = qm::glides::designChunk;
}

// The chunk's last sample lands on the new design to the bit.
void HarmonicZones::countDesignSteps (int count) noexcept
{
    if (samplesToDesign > 0 && (samplesToDesign -= count) == 0)
        design = designed;
}

// True if a zone was designed anew.
bool HarmonicZones::placeEdges (const float (&splitHz)[numSplits])
{
    const auto sorted = edgesFor (splitHz);
    std::copy (sorted.hz.begin(), sorted.hz.end(), edges);

    bool designedAnew = false;
    for (int z = 0; z < numZones; ++z)
        if (edges[z] != cachedEdges[z] || edges[z + 1] != cachedEdges[z + 1])
        {
            designZone (z, edges[z], edges[z + 1]);
            designedAnew = true;
        }

    std::copy (std::begin (edges), std::end (edges), cachedEdges);
    return designedAnew;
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

    const auto store = [zone] (Coefficients& lanes, const qm::Biquad& biquad)
    {
        for (const int lane : { zone, zone + numZones })
        {
            lanes.b0[lane] = biquad.b0;
            lanes.b1[lane] = biquad.b1;
            lanes.b2[lane] = biquad.b2;
            lanes.a1[lane] = biquad.a1;
            lanes.a2[lane] = biquad.a2;
        }
    };

    // A split above 0.45 of the sample rate (6000 Hz at 8000 Hz) is held there like the low-passes:
    // a high-pass designed beyond the Nyquist frequency has its poles outside the unit circle.
    const double postHighPassHz = std::min ((double) lo, highestFilterHz);

    qm::Biquad biquad;
    highPassSection (biquad, sampleRate, std::max ((double) lo / 3.0, 25.0), butterworthQ);
    store (designed.preHighPass, biquad);
    lowPassSection (biquad, sampleRate, std::min ((double) hi / 2.0, highestFilterHz), butterworthQ);
    store (designed.preLowPass, biquad);
    highPassSection (biquad, sampleRate, postHighPassHz, butterworthQ);
    store (designed.postHighPass, biquad);
    lowPassSection (biquad, sampleRate, std::min ((double) hi, highestFilterHz), butterworthQ);
    store (designed.postLowPass, biquad);
}

// Lanes of silent zones advance along with the others and are put back afterwards, which costs less
// than holding them at every sample; their weights are zero, so they add nothing meanwhile. A zone
// that fades out runs to the end of its fade, and holds still from the next call on.
void HarmonicZones::process (float* left, float* right, int numSamples, float* harmonicSum) noexcept
{
    if (! active())
    {
        std::fill (harmonicSum, harmonicSum + numSamples, 0.0f);
        return;
    }

    const LaneMask running = runningZones();
    const State held = state;
    designClock.walk (numSamples, [this] { return edgesMoving(); }, [this] { stepSplits(); }, [&] (int from, int count)
    {
        chunks::forEach (count, [&] (int offset, int length)
        {
            const int at = from + offset;
            processStretch (left + at, right + at, length, harmonicSum + at);
            countDesignSteps (length);
        });
    });
    holdStill (held, running);
}

HarmonicZones::LaneMask HarmonicZones::runningZones() const noexcept
{
    LaneMask running {};
    for (int z = 0; z < numZones; ++z)
        running[z] = running[z + numZones] = amounts[z].moving() || amounts[z].target() > 0.0f ? -1 : 0;
    return running;
}

// Eight lanes at a time is where this stage pays for 256-bit vectors.
void HarmonicZones::processStretch (float* left, float* right, int count, float* harmonicSum) noexcept
{
    vec::wide ([&]
    {
        Stretch signal, envelopes;
        const bool redesigning = samplesToDesign > 0;
        redesigning ? filterAndFollow<true> (left, right, count, signal, envelopes)
                    : filterAndFollow<false> (left, right, count, signal, envelopes);
        shapeAll (signal, envelopes, count);
        redesigning ? postFilter<true> (signal, count) : postFilter<false> (signal, count);
        if (weightsMoving())
        {
            Stretch& weights = envelopes; // no longer needed
            glideWeights (weights, count);
            addZones (signal, [&weights] (int i) { return weights[i]; }, left, right, count, harmonicSum);
        }
        else
        {
            addZones (signal, [steady = steadyWeights()] (int) { return steady; }, left, right, count, harmonicSum);
        }
    });
}

// The pre filters and the envelope followers: the fundamentals go to `fundamentals`, the envelope
// after each of them to `envelopes`. While `redesigning`, the coefficients take a step towards the
// next design at every sample.
template <bool redesigning>
void HarmonicZones::filterAndFollow (const float* left, const float* right, int count, Stretch& fundamentals,
                                     Stretch& envelopes) noexcept
{
    Coefficients highPass = design.preHighPass, lowPass = design.preLowPass;
    const Envelope e = envelopeK;
    SectionState hp = state.sections[preHighPass], lp = state.sections[preLowPass];
    Lanes envelope = state.envelope;

    for (int i = 0; i < count; ++i)
    {
        if constexpr (redesigning)
        {
            qm::stepDesign (highPass, designStep.preHighPass);
            qm::stepDesign (lowPass, designStep.preLowPass);
        }
        const float l = left[i], r = right[i];
        const Lanes b = section (lowPass, lp, section (highPass, hp, Lanes { l, l, l, l, r, r, r, r }));
        envelope = follow (e, envelope, b);
        fundamentals[i] = b;
        envelopes[i] = envelope;
    }

    state.sections[preHighPass] = hp;
    state.sections[preLowPass] = lp;
    state.envelope = envelope;
    if constexpr (redesigning)
    {
        design.preHighPass = highPass;
        design.preLowPass = lowPass;
    }
}

// No recurrence here, so the samples of this pass overlap freely.
void HarmonicZones::shapeAll (Stretch& signal, const Stretch& envelopes, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        signal[i] = shape (signal[i], envelopes[i]);
}

// The two high passes and the two low passes after the shaper, in place over the stretch.
template <bool redesigning>
void HarmonicZones::postFilter (Stretch& signal, int count) noexcept
{
    Coefficients highPass = design.postHighPass, lowPass = design.postLowPass;
    SectionState s[4] { state.sections[postHighPass1], state.sections[postHighPass2], state.sections[postLowPass1],
                        state.sections[postLowPass2] };

    for (int i = 0; i < count; ++i)
    {
        if constexpr (redesigning)
        {
            qm::stepDesign (highPass, designStep.postHighPass);
            qm::stepDesign (lowPass, designStep.postLowPass);
        }
        signal[i] = section (lowPass, s[3], section (lowPass, s[2], section (highPass, s[1], section (highPass, s[0], signal[i]))));
    }

    state.sections[postHighPass1] = s[0];
    state.sections[postHighPass2] = s[1];
    state.sections[postLowPass1] = s[2];
    state.sections[postLowPass2] = s[3];
    if constexpr (redesigning)
    {
        design.postHighPass = highPass;
        design.postLowPass = lowPass;
    }
}

template <typename WeightAt>
void HarmonicZones::addZones (const Stretch& zones, WeightAt&& weightAt, float* left, float* right, int count,
                              float* harmonicSum) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const Lanes w = weightAt (i) * zones[i];
        const float l = w[0] + w[1] + w[2] + w[3];
        const float r = w[4] + w[5] + w[6] + w[7];
        left[i] += l;
        right[i] += r;
        harmonicSum[i] = 0.0f + l + r;
    }
}

bool HarmonicZones::weightsMoving() const noexcept
{
    return std::any_of (std::begin (amounts), std::end (amounts), [] (const qm::Glide& a) { return a.moving(); });
}

// The zones' amounts at rest, in the lanes of both channels.
HarmonicZones::Lanes HarmonicZones::steadyWeights() const noexcept
{
    Lanes w {};
    for (int z = 0; z < numZones; ++z)
        w[z] = w[z + numZones] = amounts[z].value();
    return w;
}

void HarmonicZones::glideWeights (Stretch& weights, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        for (int z = 0; z < numZones; ++z)
            weights[i][z] = weights[i][z + numZones] = amounts[z].next();
}

void HarmonicZones::holdStill (const State& held, LaneMask running) noexcept
{
    for (auto s = 0; s < numSections; ++s)
    {
        state.sections[s].s1 = vec::blend (running, state.sections[s].s1, held.sections[s].s1);
        state.sections[s].s2 = vec::blend (running, state.sections[s].s2, held.sections[s].s2);
    }
    state.envelope = vec::blend (running, state.envelope, held.envelope);
}
