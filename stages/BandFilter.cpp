#include "stages/BandFilter.h"
#include "stages/EqBandRules.h"
#include "dsp/FiniteState.h"

#include <algorithm>
#include <cmath>

namespace qm
{
void BandSections::clear() noexcept
{
    for (auto& set : sections)
        for (auto& s : set)
            s.clear();
    for (auto& set : history)
        for (auto& h : set)
            h = {};
    historyKept = false;
}

bool BandSections::finite() const noexcept
{
    return finite::all (sections);
}

void BandSections::design (int type, double sampleRate, float freq, float q, float gainDb) noexcept
{
    if (type == FreeEq::bell)
    {
        if (freq != shapeFreq || q != shapeQ || sampleRate != shapeRate)
        {
            const double fc = std::min ((double) freq, FreeEq::highestDesignHz (sampleRate));
            bellShape = FreeEq::bellShape (sampleRate, fc, q);
            shapeFreq = freq;
            shapeQ = q;
            shapeRate = sampleRate;
        }
        FreeEq::designBell (sections[0][0], bellShape, gainDb);
        sectionCount = 1;
    }
    else
    {
        sectionCount = FreeEq::design (sections[0], type, sampleRate, freq, q, gainDb);
    }

    for (int s = 0; s < sectionCount; ++s)
        sections[1][s].copyCoefficients (sections[0][s]);
}

void BandSections::runChunk (float* left, float* right, int n, bool redesigned) noexcept
{
    float* const channels[2] = { left, right };
    for (int s = 0; s < sectionCount; ++s)
    {
        for (int c = 0; c < 2; ++c)
        {
            Biquad& k = sections[c][s];
            const History& h = history[c][s];
            if (redesigned && historyKept)
            {
                k.s1 = k.b1 * h.x1 - k.a1 * h.y1 + k.b2 * h.x2 - k.a2 * h.y2;
                k.s2 = k.b2 * h.x1 - k.a2 * h.y1;
            }
        }

        // Both channels side by side, so that their recurrences overlap.
        History h[2] = { history[0][s], history[1][s] };
        for (int i = 0; i < n; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                const float x = channels[c][i];
                const float y = sections[c][s].process (x);
                h[c] = { x, h[c].x1, y, h[c].y1 };
                channels[c][i] = y;
            }
        }
        history[0][s] = h[0];
        history[1][s] = h[1];
    }
    historyKept = true;
}

void BandGlides::setLengths (double sampleRate) noexcept
{
    freq.setLength (glides::steps (glides::frequencySeconds, sampleRate));
    q.setLength (glides::steps (glides::frequencySeconds, sampleRate));
    gain.setLength (glides::steps (glides::gainSeconds, sampleRate));
    range.setLength (glides::steps (glides::gainSeconds, sampleRate));
}

void BandGlides::jumpTo (const BandSnapshot& band) noexcept
{
    freq.jumpTo (band.freq);
    q.jumpTo (band.q);
    gain.jumpTo (band.gain);
    range.jumpTo (band.range);
}

void BandGlides::glideTo (const BandSnapshot& band, int type) noexcept
{
    freq.glideTo (band.freq);
    if (! eqBand::isPassType (type))
    {
        q.glideTo (band.q);
        gain.glideTo (band.gain);
    }
    if (band.dynamic)
        range.glideTo (band.range);
    else
        range.jumpTo (band.range);
}

BandGlides::Point BandGlides::next (int samples) noexcept
{
    return { freq.next (samples), q.next (samples), gain.next (samples), range.next (samples) };
}

void BandGlides::glideGainFrom (float gainDb) noexcept
{
    const float target = gain.target();
    gain.jumpTo (gainDb);
    gain.glideTo (target);
}

void BandFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    glides.setLengths (newSampleRate);
    wet.setLength (glides::steps (glides::switchSeconds, newSampleRate));
    reshape.setLength (glides::steps (glides::switchSeconds, newSampleRate));
}

void BandFilter::reset() noexcept
{
    current.clear();
    inChain = false;
    withOutgoing = false;
    fresh = true;
}

bool BandFilter::finite() const noexcept
{
    return current.finite() && (! withOutgoing || outgoing.finite());
}

void BandFilter::begin (const BandSnapshot& band) noexcept
{
    // A band that has faded out leaves the chain, and its old shape once the new one is in.
    if (inChain && ! wet.active() && ! wet.second())
    {
        current.clear();
        inChain = false;
    }
    if (! inChain || ! reshape.active())
        withOutgoing = false;

    if (inChain)
        follow (band);
    else if (band.active)
        enter (band);
    fresh = false;

    glidingNow = inChain && glides.moving();
    if (! glidingNow)
        current.forgetHistory();
}

// After a reset the band is set up as it is; otherwise it starts from silence and fades in.
void BandFilter::enter (const BandSnapshot& band) noexcept
{
    startShape (band);
    wet.jumpTo (fresh);
    wet.fadeTo (true);
    reshape.jumpTo (true);
    inChain = true;
}

void BandFilter::follow (const BandSnapshot& band) noexcept
{
    wet.fadeTo (band.active);
    // A change of shape on the way waits for the crossfade under way.
    if (band.active && ! withOutgoing && changesShape (band))
    {
        outgoing = current;
        withOutgoing = true;
        reshape.jumpTo (false);
        reshape.fadeTo (true);
        startShape (band);
        return;
    }
    glides.glideTo (band, type);
}

bool BandFilter::changesShape (const BandSnapshot& band) const noexcept
{
    if (band.type != type)
        return true;
    return eqBand::isPassType (type) && band.q != glides.slopeSetting()
        && FreeEq::slopeSections (band.q) != current.count();
}

void BandFilter::startShape (const BandSnapshot& band) noexcept
{
    type = band.type;
    glides.jumpTo (band);
    current.clear();
    design (glides.target(), band.gain);
}

void BandFilter::releaseDynamicGain() noexcept
{
    // Only a dynamic change takes the design's gain away from the glide's.
    if (lastGainDb == glides.gainDb())
        return;
    glides.glideGainFrom (lastGainDb);
}

bool BandFilter::moveChunk (int length, float amount) noexcept
{
    if (glides.moving())
    {
        const BandGlides::Point at = glides.next (length);
        design (at, at.gainDb + amount * at.rangeDb);
        return true;
    }

    // A dynamic band at rest is redesigned only once its gain has moved audibly.
    const BandGlides::Point at = glides.target();
    const float gainDb = at.gainDb + amount * at.rangeDb;
    if (std::abs (gainDb - lastGainDb) <= 0.005f)
        return false;
    design (at, gainDb);
    return true;
}

void BandFilter::runGliding (float* left, float* right, int n, const float* amounts) noexcept
{
    for (int from = 0, chunk = 0; from < n; from += dynChunk, ++chunk)
    {
        const int length = std::min (dynChunk, n - from);
        const bool redesigned = moveChunk (length, amounts != nullptr ? amounts[chunk] : 0.0f);
        current.runChunk (left + from, right + from, length, redesigned);
    }
}

void BandFilter::design (BandGlides::Point at, float gainDb) noexcept
{
    current.design (type, sampleRate, at.freq, at.q, gainDb);
    lastGainDb = gainDb;
}

BandFilter::Place BandFilter::addTo (SectionChain& chain) noexcept
{
    Place place;
    place.from = chain.size();
    current.addTo (chain);
    place.to = chain.size();
    if (withOutgoing)
        outgoing.addTo (chain);
    place.end = chain.size();
    return place;
}
} // namespace qm
