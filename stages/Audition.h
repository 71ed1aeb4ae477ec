#pragma once

#include "dsp/Biquad.h"
#include "dsp/Glide.h"

namespace qm
{
// The filter through which one band's region is heard alone. Starting and ending a solo
// crossfades between the whole output and the region, so a click on a band's solo button is heard
// as a short fade rather than a step. A solo that starts after one has ended starts from silence.
class Audition
{
public:
    void prepare (double sampleRate) noexcept;

    // The next block hears the solo as it stands, with no fade.
    void reset() noexcept;

    // The region of a band of `type` at `freq` and `q`, or none (soloed false): the output in place
    // through the region, the whole output, or a fade between them.
    void process (float* const* channels, int numChannels, int numSamples, bool soloed, int type, double freq,
                  double q) noexcept;

private:
    void filter (float* const* channels, int numChannels, int numSamples) noexcept;
    void fade (float* const* channels, int numChannels, int numSamples) noexcept;

    double sampleRate = 48000.0;
    Biquad sections[2];
    Crossfade heard; // the region's share
    bool primed = false;
    bool starting = true;
};
} // namespace qm
