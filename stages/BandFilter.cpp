/*
 * Runs one band's filter with settings that glide and with fades for entering, leaving and
 * changing shape. begin comes first in a block and settles whether the band is in the chain, what
 * fades and whether it glides. A gliding band goes through runGliding, which redesigns and runs it
 * chunk by chunk; otherwise addTo hands its sections to the chain, and moveChunks can design a
 * dynamic band's gains ahead. lastGainDb links these paths: it holds the gain of the design in
 * place, against which the next move is judged.
 */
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
    historySamples = 0;
}

bool BandSections::finite() const noexcept
{
    return finite::all (sections);
}

FreeEq::BellShape BandSections::shapeOf (double sampleRate, float freq, float q) noexcept
{
    // Compares the frequency as asked for, before the limit below is applied, so a band set above
    // that limit still finds its kept shape.
    if (freq != shapeFreq || q != shapeQ || sampleRate != shapeRate)
    {
        const double fc = std::min ((double) freq, FreeEq::highestDesignHz (sampleRate));
        bellShape = FreeEq::bellShape (sampleRate, fc, q);
        shapeFreq = freq;
        shapeQ = q;
        shapeRate = sampleRate;
    }
    return bellShape;
}

void BandSections::design (int type, double sampleRate, float freq, float q, float gainDb) noexcept
{
    // Saved before the new design overwrites them, and counted by the old sectionCount, which
    // changes further down.
    for (int s = 0; s < sectionCount; ++s)
        replaced[s].copyCoefficients (sections[0][s]);

    if (type == FreeEq::bell)
    {
        FreeEq::designBell (sections[0][0], shapeOf (sampleRate, freq, q), gainDb);
        sectionCount = 1;
    }
    else
    {
        sectionCount = FreeEq::design (sections[0], type, sampleRate, freq, q, gainDb);
    }

    for (int s = 0; s < sectionCount; ++s)
        sections[1][s].copyCoefficients (sections[0][s]);
}

void BandSections::designChunks (int type, double sampleRate, float freq, float q, const double* gainsDb,
                                 int numChunks) noexcept
{
    if (type == FreeEq::bell)
    {
        FreeEq::designBells (chunkDesigns, shapeOf (sampleRate, freq, q), gainsDb, numChunks);
    }
    else
    {
        for (int c = 0; c < numChunks; ++c)
        {
            // moveChunks repeats a gain exactly while it has not moved audibly, so equal
            // neighbours are common and share one design.
            if (c > 0 && gainsDb[c] == gainsDb[c - 1])
                chunkDesigns[c] = chunkDesigns[c - 1];
            else
                FreeEq::design (&chunkDesigns[c], type, sampleRate, freq, q, gainsDb[c]);
        }
    }
    sectionCount = 1;
    for (auto& set : sections)
        set[0].copyCoefficients (chunkDesigns[numChunks - 1]);
}

void BandSections::runChunk (float* left, float* right, int n, bool redesigned) noexcept
{
    float* const channels[2] = { left, right };
    const bool moving = redesigned && historySamples >= 2;
    // Without a history, the new design waits for the chunk's end; while fewer than two samples
    // are known, for the glide's next design.
    const bool waiting = redesigned && ! moving;
    // The new states need two past samples, from before or within this chunk. With no history, a
    // chunk of 1 sample is too short and one of 2 is enough.
    const bool takenOver = redesigned && historySamples + n >= 2;
    for (int s = 0; s < sectionCount; ++s)
    {
        History h[2] = { history[0][s], history[1][s] };
        // Kept aside because a waiting section gets its replaced coefficients back below, which
        // overwrites the new design.
        const Biquad design = sections[0][s];
        if (moving)
        {
            runMoving (s, channels, n, h);
        }
        else
        {
            if (waiting)
                useCoefficients (s, replaced[s]);
            runAsDesigned (s, channels, n, h);
        }
        if (takenOver)
            useCoefficients (s, design);
        for (int c = 0; c < 2; ++c)
        {
            if (takenOver)
                takeOver (sections[c][s], h[c]);
            history[c][s] = h[c];
        }
    }
    // Two samples are all a section looks back on, so the count stops there: 0 and a chunk of 1
    // give 1, and any further chunk gives 2.
    historySamples = std::min (historySamples + n, 2);
}

void BandSections::useCoefficients (int s, const Biquad& design) noexcept
{
    for (auto& set : sections)
        set[s].copyCoefficients (design);
}

// The states of the section's design after the inputs and outputs in `h`.
void BandSections::takeOver (Biquad& k, const History& h) noexcept
{
    // s1 is the next direct form output without its b0 term, and s2 is what the same past adds to
    // the output after that. The section therefore carries on as if it had run this design all
    // along.
    k.s1 = k.b1 * h.x1 - k.a1 * h.y1 + k.b2 * h.x2 - k.a2 * h.y2;
    k.s2 = k.b2 * h.x1 - k.a2 * h.y1;
}

void BandSections::runMoving (int s, float* const* channels, int n, History* h) const noexcept
{
    struct Line
    {
        double b0, b1, b2, a1, a2;
    };
    const auto line = [] (const Biquad& k) { return Line { k.b0, k.b1, k.b2, k.a1, k.a2 }; };
    Line k = line (replaced[s]);
    const Line step = designSteps (k, line (sections[0][s]), n);
    for (int i = 0; i < n; ++i)
    {
        // Stepped before use: the first sample is already one step away from the replaced design,
        // and the last one arrives at the new design.
        stepDesign (k, step);
        // Both channels side by side, so that their recurrences overlap.
        for (int c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            const History& p = h[c];
            const auto y = (float) (k.b0 * x + k.b1 * p.x1 + k.b2 * p.x2 - k.a1 * p.y1 - k.a2 * p.y2);
            // p refers to this same record; the braces read its old values before the assignment
            // replaces them.
            h[c] = { x, p.x1, y, p.y1 };
            channels[c][i] = y;
        }
    }
}

void BandSections::runAsDesigned (int s, float* const* channels, int n, History* h) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // Both channels side by side, so that their recurrences overlap.
        for (int c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            const float y = sections[c][s].process (x);
            // Recorded even though the section keeps its own states, so that a later redesigned
            // chunk has real samples to move from.
            h[c] = { x, h[c].x1, y, h[c].y1 };
            channels[c][i] = y;
        }
    }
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
    // For a pass band the target of q stays at the slope in place. changesShape compares against
    // it, so a slope change that has to wait for a crossfade is still noticed in a later block.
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
    // Read first, because the jump makes gainDb the target.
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
    // Once its crossfade is over, the old shape no longer runs, and what it still holds does not
    // count.
    return current.finite() && (! withOutgoing || outgoing.finite());
}

void BandFilter::begin (const BandSnapshot& band) noexcept
{
    // A band that has faded out leaves the chain, and its old shape once the new one is in.
    if (inChain && ! wet.active() && ! wet.second())
    {
        // Done before the choice below, so that a band switched on again in this very block enters
        // afresh from silence.
        current.clear();
        inChain = false;
    }
    if (! inChain || ! reshape.active())
        withOutgoing = false;

    if (inChain)
        follow (band);
    else if (band.active)
        enter (band);
    // Cleared even when the band is inactive, so only a band active in the first block after a
    // reset skips the fade-in.
    fresh = false;

    glidingNow = inChain && glides.moving();
    // The chain runs the sections without recording samples, so an older history would no longer
    // match the signal at the next glide.
    if (! glidingNow)
        current.forgetHistory();
}

// After a reset the band is set up as it is; otherwise it starts from silence and fades in.
void BandFilter::enter (const BandSnapshot& band) noexcept
{
    startShape (band);
    // A fresh band jumps to fully heard, which leaves the fade nothing to do; any other starts at
    // no share and fades up.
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
        // Copied with its states before startShape clears current, so the old shape plays on
        // without a break.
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
    // A pass band's new slope counts only if it needs a different number of sections from those
    // running.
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
    // With a gain of 2 dB, a range of -6 dB and an amount of 0.5, the design stands at 2 - 3 = -1
    // dB, and the gain glides from there back to 2.
    glides.glideGainFrom (lastGainDb);
}

bool BandFilter::moveChunk (int length, float amount) noexcept
{
    // While anything glides, each chunk is redesigned even if the gain stands still, since
    // frequency or Q may be what moves.
    if (glides.moving())
    {
        const BandGlides::Point at = glides.next (length);
        design (at, at.gainDb + amount * at.rangeDb);
        return true;
    }

    const BandGlides::Point at = glides.target();
    const float gainDb = at.gainDb + amount * at.rangeDb;
    if (! movedAudibly (gainDb, lastGainDb))
        return false;
    design (at, gainDb);
    return true;
}

void BandFilter::moveChunks (const float* amounts, int stride, int numChunks) noexcept
{
    const BandGlides::Point at = glides.target();
    double gainsDb[BandSections::maxChunks];
    // A choice rather than a branch: whether the gain moved audibly is as good as random.
    float designedDb = lastGainDb;
    for (int c = 0; c < numChunks; ++c)
    {
        const float gainDb = at.gainDb + amounts[c * stride] * at.rangeDb;
        // Judged against the last designed gain, not the previous chunk's, so that a slow drift
        // adds up. From a design at 0 dB, gains of 0.003, 0.006 and 0.009 give 0, 0.006 and 0.006.
        designedDb = movedAudibly (gainDb, designedDb) ? gainDb : designedDb;
        gainsDb[c] = designedDb;
    }
    lastGainDb = designedDb;
    current.designChunks (type, sampleRate, at.freq, at.q, gainsDb, numChunks);
}

void BandFilter::runGliding (float* left, float* right, int n, const float* amounts, int stride) noexcept
{
    for (int from = 0, chunk = 0; from < n; from += dynChunk, ++chunk)
    {
        const int length = std::min (dynChunk, n - from);
        // The redesign comes before the run, which needs both the replaced design and the new one.
        // Without amounts, only the glided gain applies.
        const bool redesigned = moveChunk (length, amounts != nullptr ? amounts[chunk * stride] : 0.0f);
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
    // Added last so that the old shape follows the new one directly; without an old shape, to and
    // end are equal.
    if (withOutgoing)
        outgoing.addTo (chain);
    place.end = chain.size();
    return place;
}
} // namespace qm
