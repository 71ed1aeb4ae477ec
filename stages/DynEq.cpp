#include "stages/DynEq.h"
#include "stages/EqBandRules.h"
#include "dsp/FiniteState.h"

namespace qm
{
void DynEq::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    timings = DynTimings::forSampleRate (newSampleRate);
    reset();
}

void DynEq::reset() noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        filters[b].reset();
        dynamics[b].reset();
        published.gainChangeDb[b].store (0.0f);
        published.levelDb[b].store (-100.0f);
        published.thresholdDb[b].store (-30.0f);
    }
}

bool DynEq::finite() const noexcept
{
    for (int b = 0; b < numBands; ++b)
        if (! filters[b].finite() || ! dynamics[b].finite())
            return false;
    return true;
}

BandSnapshot DynEq::snapshotOf (const BandControls& band, bool eqOn) const noexcept
{
    BandSnapshot s;
    // A band switched off is inactive whatever its other fields say.
    if (! eqOn || ! band.on || band.bypassed)
        return s;

    s.type = band.type;
    s.freq = band.freq;
    s.gain = band.gainDb;
    s.q = band.q;
    s.range = band.rangeDb;
    s.threshold = band.thresholdDb;
    s.autoThreshold = band.autoThreshold;
    s.autoRelease = band.autoRelease;
    s.dynamic = eqBand::isDynamic (s.type, band.dynamic, s.range);
    s.active = eqBand::isActive (s.type, s.gain, s.dynamic);

    if (s.active && s.dynamic)
        setBallistics (s, sampleRate, band.attackMs, band.autoAttack, band.releaseMs);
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
        published.gainChangeDb[band].store (0.0f, std::memory_order_relaxed);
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

void DynEq::begin (const Controls& controls) noexcept
{
    numDynamic = 0;
    chain.clear();

    for (int b = 0; b < numBands; ++b)
    {
        snapshots[b] = snapshotOf (controls.bands[b], ! controls.bypassed);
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
        published.gainChangeDb[band].store (change, std::memory_order_relaxed);
        published.levelDb[band].store (reading.levelDb, std::memory_order_relaxed);
        published.thresholdDb[band].store (reading.thresholdDb, std::memory_order_relaxed);
    }
}

void DynEq::audition (float* const* channels, int numChannels, int numSamples, int band, const Controls& controls) noexcept
{
    if ((unsigned) band >= (unsigned) numBands)
    {
        auditionPrimed = false;
        return;
    }

    const BandControls& soloed = controls.bands[band];
    designRegion (auditionSections[0], soloed.type, sampleRate, soloed.freq, soloed.q, 1.0);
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
