#include "stages/DynEq.h"
#include "stages/EqBandRules.h"
#include "dsp/FiniteState.h"

namespace qm
{
void DynEq::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    timings = DynTimings::forSampleRate (newSampleRate);
    for (auto& filter : filters)
        filter.prepare (newSampleRate);
    auditionFilter.prepare (newSampleRate);
    reset();
}

void DynEq::reset() noexcept
{
    dynamics.reset();
    for (int b = 0; b < numBands; ++b)
    {
        filters[b].reset();
        published.gainChangeDb[b].store (0.0f);
        published.levelDb[b].store (-100.0f);
        published.thresholdDb[b].store (-30.0f);
    }
    auditionFilter.reset();
}

bool DynEq::finite() const noexcept
{
    for (const auto& filter : filters)
        if (! filter.finite())
            return false;
    return dynamics.finite();
}

BandSnapshot DynEq::snapshotOf (int b, const BandControls& band, bool eqOn) noexcept
{
    BandSnapshot s;
    s.type = band.type;
    s.freq = band.freq;
    s.gain = band.gainDb;
    s.q = band.q;
    s.range = band.rangeDb;
    s.threshold = band.thresholdDb;
    s.autoThreshold = band.autoThreshold;
    s.autoRelease = band.autoRelease;

    // A band switched off is inactive whatever its other fields say; it keeps them, so that it
    // fades out as it was.
    if (! eqOn || ! band.on || band.bypassed)
        return s;

    s.dynamic = eqBand::isDynamic (s.type, band.dynamic, s.range);
    s.active = eqBand::isActive (s.type, s.gain, s.dynamic);

    if (s.active && s.dynamic)
        ballistics[b].setInto (s, sampleRate, band.attackMs, band.autoAttack, band.releaseMs);
    return s;
}

void DynEq::prepareBand (int band, const BandSnapshot& snapshot) noexcept
{
    BandFilter& filter = filters[band];
    const bool dynamic = snapshot.active && snapshot.dynamic;
    if (dynamic)
    {
        dynamics.setUp (band, snapshot, sampleRate);
    }
    else
    {
        dynamics.stop (band);
        filter.releaseDynamicGain();
        published.gainChangeDb[band].store (0.0f, std::memory_order_relaxed);
    }

    filter.begin (snapshot);
    if (! filter.processed())
        return;

    const BandFilter::Place place = filter.addTo (chain);
    places[band] = place;
    if (dynamic)
        dynamicBands[numDynamic++] = band;
    if (filter.gliding() || filter.fading())
        ownBands[numOwn++] = band;
    // A dynamic band's design moves from chunk to chunk in the chain, whether the chain runs it with
    // the others or in a part of its own while it fades; a gliding one moves in its own run.
    if (dynamic && ! filter.gliding())
        chain.moveByChunks (place.from, filter.chunkDesigns());
}

void DynEq::begin (const Controls& controls) noexcept
{
    numDynamic = numOwn = 0;
    chain.clear();

    for (int b = 0; b < numBands; ++b)
    {
        snapshots[b] = snapshotOf (b, controls.bands[b], ! controls.bypassed);
        prepareBand (b, snapshots[b]);
    }
    publishPending = true;
}

void DynEq::process (float* left, float* right, int numSamples) noexcept
{
    if (chain.empty() || numSamples <= 0)
        return;

    if (numDynamic + numOwn == 0)
        chain.run (left, right, numSamples);
    else
        processMoving (left, right, numSamples);
}

// Every detector hears a chunk before any band has filtered it, and a dynamic band's gain moves
// from chunk to chunk. The detectors depend on the input alone, so they run over a stretch of
// chunks first, and the gains and designs of all its chunks follow. The chain then filters the
// stretch, the sections of the dynamic bands each chunk with the design made for it; every sample
// still meets the same sections with the same coefficients in the same order. Bands that glide or fade run on their own between parts of it.
void DynEq::processMoving (float* left, float* right, int numSamples) noexcept
{
    static_assert (dynChunk >= SectionChain::groupSize);
    for (int from = 0; from < numSamples; from += stretchLength)
    {
        const int length = std::min (stretchLength, numSamples - from);
        followLevels (left + from, right + from, length);
        runStretch (left + from, right + from, length);
    }
}

void DynEq::runStretch (float* left, float* right, int n) noexcept
{
    int done = 0;
    for (int k = 0; k < numOwn; ++k)
    {
        const int band = ownBands[k];
        chain.runChunked (done, places[band].from, left, right, n, dynChunk);
        runOnItsOwn (band, left, right, n);
        done = places[band].end;
    }
    chain.runChunked (done, chain.size(), left, right, n, dynChunk);
}

// A gliding band is redesigned and run chunk by chunk. A band fading in or out gives
// in + share x (H(in) - in); a band changing shape gives its old shape's output crossfaded into its
// new one's.
void DynEq::runOnItsOwn (int band, float* left, float* right, int n) noexcept
{
    BandFilter& filter = filters[band];
    const BandFilter::Place& place = places[band];
    if (! filter.heard())
        return;

    float* const channels[2] = { left, right };
    const bool fadingInOrOut = filter.fadingInOrOut(), changingShape = filter.changingShape();
    for (int c = 0; c < 2; ++c)
    {
        if (fadingInOrOut)
            std::copy_n (channels[c], n, scratch.dry[c]);
        if (changingShape)
            std::copy_n (channels[c], n, scratch.old[c]);
    }

    if (filter.gliding())
        filter.runGliding (left, right, n, snapshots[band].dynamic ? &amounts[0][band] : nullptr, numBands);
    else
        chain.runChunked (place.from, place.to, left, right, n, dynChunk);
    if (changingShape)
        chain.runChunked (place.to, place.end, scratch.old[0], scratch.old[1], n, dynChunk);

    // first[c] + shares x (channel - first[c]), into the channel.
    const auto mixInto = [&] (float (*first)[stretchLength])
    {
        for (int c = 0; c < 2; ++c)
        {
            Crossfade::mix (first[c], channels[c], scratch.shares, n);
            std::copy_n (first[c], n, channels[c]);
        }
    };
    if (changingShape)
    {
        filter.shapeShares (scratch.shares, n);
        mixInto (scratch.old);
    }
    if (fadingInOrOut)
    {
        filter.wetShares (scratch.shares, n);
        mixInto (scratch.dry);
    }
}

void DynEq::followLevels (const float* left, const float* right, int length) noexcept
{
    const int numChunks = (length + dynChunk - 1) / dynChunk;
    float levelsDb[DynamicBands::maxChunks][numBands];
    float thresholdsDb[numBands];
    dynamics.measure (left, right, length, levelsDb);
    dynamics.follow (levelsDb, numChunks, timings, amounts, thresholdsDb);

    // A gliding band takes its amounts when its own run reaches their chunks; the others are
    // designed for the whole stretch, and the chain switches to their designs chunk by chunk.
    for (int d = 0; d < numDynamic; ++d)
    {
        const int band = dynamicBands[d];
        if (! filters[band].gliding())
            filters[band].moveChunks (&amounts[0][band], numBands, numChunks);
    }

    if (! publishPending)
        return;
    publishPending = false;
    for (int d = 0; d < numDynamic; ++d)
    {
        const int band = dynamicBands[d];
        published.gainChangeDb[band].store (filters[band].dynamicChangeDb (amounts[0][band]), std::memory_order_relaxed);
        published.levelDb[band].store (levelsDb[0][band], std::memory_order_relaxed);
        published.thresholdDb[band].store (thresholdsDb[band], std::memory_order_relaxed);
    }
}

void DynEq::audition (float* const* channels, int numChannels, int numSamples, int band, const Controls& controls) noexcept
{
    const bool any = (unsigned) band < (unsigned) numBands;
    const BandControls& b = controls.bands[any ? band : 0];
    auditionFilter.process (channels, numChannels, numSamples, any, b.type, b.freq, b.q);
}
} // namespace qm
