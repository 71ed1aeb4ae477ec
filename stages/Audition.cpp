/*
 * Filters the output in place through one band's region, or blends region and whole output while a
 * solo starts or ends. Per block, process designs the region, sets the crossfade's direction, then
 * leaves the block alone, filters it or fades it. While primed is set, the filter states belong to
 * the solo under way; once it is dropped, the next block that filters clears them first.
 */
#include "stages/Audition.h"

#include "dsp/FiniteState.h"
#include "dsp/vector/Chunks.h"
#include "stages/DynEqBand.h"

#include <algorithm>

namespace qm
{
void Audition::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    heard.setLength (glides::steps (glides::switchSeconds, sampleRate));
    reset();
}

void Audition::reset() noexcept
{
    primed = false;
    starting = true;
}

void Audition::process (float* const* channels, int numChannels, int numSamples, bool soloed, int type, double freq,
                        double q) noexcept
{
    if (soloed)
    {
        designRegion (sections[0], type, sampleRate, freq, q, 1.0);
        sections[1].copyCoefficients (sections[0]);
    }
    // The first block after a reset has no earlier output to fade from.
    if (starting)
        heard.jumpTo (soloed);
    else
        heard.fadeTo (soloed);
    starting = false;

    if (! heard.active() && ! heard.second())
    {
        // The sections stop running here, so their states go stale and a later solo has to clear
        // them.
        primed = false;
        return;
    }

    if (! primed)
    {
        for (auto& s : sections)
            s.clear();
        primed = true;
    }

    if (heard.active())
        fade (channels, numChannels, numSamples);
    else
        filter (channels, numChannels, numSamples);

    // A non-finite sample would stay in the filter for as long as the band is soloed.
    if (! finite::all (sections))
        primed = false;
}

void Audition::filter (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < std::min (numChannels, 2); ++c)
        for (int i = 0; i < numSamples; ++i)
            channels[c][i] = sections[c].process (channels[c][i]);
}

// Once the solo has ended, the region fades out through the filter it had.
void Audition::fade (float* const* channels, int numChannels, int numSamples) noexcept
{
    chunks::forEach (numSamples, [&] (int from, int length)
    {
        float shares[chunks::length];
        // Taking the shares moves the crossfade on, so they are taken once per chunk for both
        // channels.
        heard.shares (shares, length);
        for (int c = 0; c < std::min (numChannels, 2); ++c)
        {
            float* const x = channels[c] + from;
            for (int i = 0; i < length; ++i)
                x[i] = Crossfade::mixed (x[i], sections[c].process (x[i]), shares[i]);
        }
    });
}
} // namespace qm
