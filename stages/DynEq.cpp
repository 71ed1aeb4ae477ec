#include "stages/DynEq.h"
#include "stages/EqBandRules.h"
#include "dsp/FiniteState.h"
#include "params/ParamIds.h"

namespace qm
{
namespace
{
bool above (const std::atomic<float>* p) noexcept { return p->load() > 0.5f; }
int typeOf (const std::atomic<float>* p) noexcept { return (int) std::lround (p->load()); }
} // namespace

bool DynEq::BandParams::allBound() const noexcept
{
    for (auto* p : { on, f, g, q, byp, t, dyn, rng, thr, athr, att, rel, arel, aatt })
        if (p == nullptr)
            return false;
    return true;
}

void DynEq::prepare (double newSampleRate, juce::AudioProcessorValueTreeState& tree)
{
    namespace field = ids::band;

    sampleRate = newSampleRate;
    timings = DynTimings::forSampleRate (newSampleRate);
    eqBypass = tree.getRawParameterValue (juce::String (ids::eqPrefix) + ids::eqBypassSuffix);

    for (int b = 0; b < numBands; ++b)
    {
        const auto raw = [&] (const char* name) { return tree.getRawParameterValue (FreeEq::pid (b, name, ids::eqPrefix)); };
        params[b] = { raw (field::on), raw (field::frequency), raw (field::gain), raw (field::q), raw (field::bypass),
                      raw (field::type), raw (field::dynamic), raw (field::range), raw (field::threshold), raw (field::autoThreshold),
                      raw (field::attack), raw (field::release), raw (field::autoRelease), raw (field::autoAttack) };
        params[b].complete = params[b].allBound();
    }
    reset();
}

void DynEq::reset() noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        filters[b].reset();
        dynamics[b].reset();
        gainChangeDb[b].store (0.0f);
        levelDb[b].store (-100.0f);
        thresholdDb[b].store (-30.0f);
    }
}

bool DynEq::finite() const noexcept
{
    for (int b = 0; b < numBands; ++b)
        if (! filters[b].finite() || ! dynamics[b].finite())
            return false;
    return true;
}

BandSnapshot DynEq::snapshotOf (int band, bool eqOn) const noexcept
{
    const BandParams& p = params[band];
    BandSnapshot s;
    // A band switched off is inactive whatever its other fields say.
    if (! p.complete || ! eqOn || ! above (p.on) || above (p.byp))
        return s;

    s.type = typeOf (p.t);
    s.freq = p.f->load();
    s.gain = p.g->load();
    s.q = p.q->load();
    s.range = p.rng->load();
    s.threshold = p.thr->load();
    s.autoThreshold = above (p.athr);
    s.autoRelease = above (p.arel);

    s.dynamic = eqBand::isDynamic (s.type, above (p.dyn), s.range);
    s.active = eqBand::isActive (s.type, s.gain, s.dynamic);

    if (s.active && s.dynamic)
        setBallistics (s, sampleRate, p.att->load(), above (p.aatt), p.rel->load());
    return s;
}

void DynEq::prepareBand (int band, const BandSnapshot& snapshot) noexcept
{
    filters[band].updateStatic (snapshot, sampleRate);

    if (snapshot.active && snapshot.dynamic)
    {
        dynamics[band].setUp (snapshot, sampleRate);
        dynamicBands[numDynamic++] = band;
    }
    else
    {
        if (dynamics[band].stop())
            filters[band].forceRedesign();
        gainChangeDb[band].store (0.0f, std::memory_order_relaxed);
    }

    if (snapshot.active)
    {
        const int first = chain.size();
        filters[band].addTo (chain);
        if (snapshot.dynamic)
        {
            dynamicFrom = numDynamic == 1 ? first : dynamicFrom;
            dynamicTo = chain.size();
        }
    }
}

void DynEq::begin() noexcept
{
    const bool eqOn = eqBypass == nullptr || eqBypass->load() < 0.5f;
    numDynamic = 0;
    chain.clear();

    for (int b = 0; b < numBands; ++b)
    {
        snapshots[b] = snapshotOf (b, eqOn);
        prepareBand (b, snapshots[b]);
    }
    publishPending = true;
}

void DynEq::process (float* left, float* right, int numSamples) noexcept
{
    if (chain.empty() || numSamples <= 0)
        return;

    if (numDynamic == 0)
        chain.run (left, right, numSamples);
    else
        processDynamic (left, right, numSamples);
}

// Every detector hears a chunk before any band has filtered it, and a dynamic band's gain moves
// from chunk to chunk. The detectors depend on the input alone, so they run over a stretch of
// chunks first, and the gains of all its chunks follow. The whole chain then filters the stretch at
// once, the sections of the dynamic bands (and any static ones between them) each chunk with the
// coefficients recorded for it. Every sample still meets the same sections with the same
// coefficients in the same order.
void DynEq::processDynamic (float* left, float* right, int numSamples) noexcept
{
    static_assert (dynChunk >= SectionChain::groupSize);
    constexpr int chunksPerStretch = SectionChain::maxChunks;
    for (int from = 0; from < numSamples; from += chunksPerStretch * dynChunk)
    {
        const int length = std::min (chunksPerStretch * dynChunk, numSamples - from);
        const int numChunks = (length + dynChunk - 1) / dynChunk;

        float peaks[chunksPerStretch][numBands];
        detect (left + from, right + from, length, peaks);
        for (int c = 0; c < numChunks; ++c)
        {
            for (int d = 0; d < numDynamic; ++d)
                followLevel (dynamicBands[d], peaks[c][d], publishPending);
            publishPending = false;
            chain.recordChunk (c, dynamicFrom, dynamicTo);
        }
        chain.runChunked (left + from, right + from, length, dynChunk);
    }
}

void DynEq::detect (const float* left, const float* right, int length, float (*peaks)[numBands]) noexcept
{
    constexpr int together = BandDynamics::detectedTogether;
    for (int d = 0; d < numDynamic; d += together)
    {
        const int count = std::min (together, numDynamic - d);
        BandDynamics* bands[together] {};
        for (int k = 0; k < count; ++k)
            bands[k] = &dynamics[dynamicBands[d + k]];
        BandDynamics::detect (bands, count, left, right, length, &peaks[0][d], numBands);
    }
}

void DynEq::followLevel (int band, float peak, bool publish) noexcept
{
    BandDynamics& dyn = dynamics[band];
    const BandSnapshot& s = snapshots[band];

    const BandDynamics::Reading reading = dyn.update (peak, s, timings);
    const float change = dyn.amount() * s.range;
    filters[band].followGain (s, s.gain + change, sampleRate);

    if (publish)
    {
        gainChangeDb[band].store (change, std::memory_order_relaxed);
        levelDb[band].store (reading.levelDb, std::memory_order_relaxed);
        thresholdDb[band].store (reading.thresholdDb, std::memory_order_relaxed);
    }
}

void DynEq::audition (float* const* channels, int numChannels, int numSamples) noexcept
{
    const int band = soloBand.load();
    if ((unsigned) band >= (unsigned) numBands || ! params[band].complete)
    {
        auditionPrimed = false;
        return;
    }

    const BandParams& p = params[band];
    designRegion (auditionSections[0], typeOf (p.t), sampleRate, p.f->load(), p.q->load(), 1.0);
    auditionSections[1].copyCoefficients (auditionSections[0]);

    if (! auditionPrimed)
    {
        for (auto& s : auditionSections)
            s.clear();
        auditionPrimed = true;
    }

    for (int c = 0; c < std::min (numChannels, 2); ++c)
        for (int i = 0; i < numSamples; ++i)
            channels[c][i] = auditionSections[c].process (channels[c][i]);

    // A non-finite sample would stay in the filter for as long as the band is soloed.
    if (! finite::all (auditionSections))
        auditionPrimed = false;
}
} // namespace qm
