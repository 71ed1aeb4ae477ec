#pragma once

#include "dsp/Biquad.h"
#include "dsp/FreeEq.h"
#include "dsp/Glide.h"
#include "dsp/SectionChain.h"
#include "stages/DynEqBand.h"

#include <cmath>

namespace qm
{
// A band's sections for channel 0 (also mono) and channel 1, of which the first count() are in use.
class BandSections
{
public:
    // Silent states, and no signal seen.
    void clear() noexcept;
    bool finite() const noexcept;

    // Designs the band into both channels' sections, keeping their states, and the design it
    // replaces, which the next chunk moves from.
    void design (int type, double sampleRate, float freq, float q, float gainDb) noexcept;

    int count() const noexcept { return sectionCount; }

    // A band of one section whose gain moves chunk by chunk: designs chunk c of a stretch at
    // gainsDb[c] ahead, for the chain to switch to as it runs the stretch (SectionChain::
    // moveByChunks). The sections take the last chunk's design, which they keep after the stretch.
    static constexpr int maxChunks = SectionChain::maxChunks;
    void designChunks (int type, double sampleRate, float freq, float q, const double* gainsDb, int numChunks) noexcept;
    const Biquad* chunks() const noexcept { return chunkDesigns; }

    // Runs both channels of one chunk in place, one section after the other, keeping each section's
    // last two inputs and outputs. Over a chunk just redesigned, the coefficients move from the
    // replaced design to the new one a step per sample, in direct form I: each output is the
    // coefficients of its sample applied to the real past inputs and outputs, so that the filter
    // changes as smoothly as the signal it passes, with no state left from another design and no
    // step at the chunk's edges. The steps are taken in double precision: coefficients rounded
    // anew at every sample would shake a low band's gain. At the chunk's end the states become
    // those of the new design after the same inputs and outputs, for the chunks that follow and
    // for the chain. Sections that come from the chain have no history yet: they run their first
    // chunk on the design they had and take the new one over at its end.
    void runChunk (float* left, float* right, int n, bool redesigned) noexcept;

    // The sections run where their history is not kept (in a chain).
    void forgetHistory() noexcept { historySamples = 0; }

    void addTo (SectionChain& chain) noexcept
    {
        for (int s = 0; s < sectionCount; ++s)
            chain.add (sections[0][s], sections[1][s]);
    }

private:
    // A section's last two inputs and outputs.
    struct History
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    void useCoefficients (int s, const Biquad& design) noexcept;
    static void takeOver (Biquad& section, const History& h) noexcept;
    void runMoving (int s, float* const* channels, int n, History* h) const noexcept;
    void runAsDesigned (int s, float* const* channels, int n, History* h) noexcept;
    // The bell's shape for the band's frequency and Q, kept while they stand.
    FreeEq::BellShape shapeOf (double sampleRate, float freq, float q) noexcept;

    Biquad sections[2][FreeEq::maxSections];
    Biquad replaced[FreeEq::maxSections]; // what the last design replaced: a redesigned chunk moves from it
    History history[2][FreeEq::maxSections];
    int historySamples = 0; // of the two last inputs and outputs, how many are known
    Biquad chunkDesigns[maxChunks];
    int sectionCount = 1;
    // A bell whose gain moves keeps the gain-independent part of its design.
    FreeEq::BellShape bellShape {};
    float shapeFreq = -1.0f, shapeQ = -1.0f;
    double shapeRate = 0.0;
};

// The settings that shape a band's filter, each on its way to the band's own: frequency and Q on a
// log scale (a Q, as a bandwidth in octaves, moves evenly that way too), gain and dynamic range in
// dB. They move per sample and are read once per chunk.
class BandGlides
{
public:
    struct Point
    {
        float freq, q, gainDb, rangeDb;
    };

    void setLengths (double sampleRate) noexcept;

    void jumpTo (const BandSnapshot& band) noexcept;

    // Towards the band's settings, for a filter of `type`: a pass band's slope is part of its shape,
    // which changes by a crossfade instead, and its gain does nothing. A range glides only while the
    // band follows its level.
    void glideTo (const BandSnapshot& band, int type) noexcept;

    bool moving() const noexcept { return freq.moving() || q.moving() || gain.moving() || range.moving(); }

    // The settings `samples` samples on.
    Point next (int samples) noexcept;
    // The settings glided to, where a glide at rest stands.
    Point target() const noexcept { return { freq.target(), q.target(), gain.target(), range.target() }; }

    // The gain and range where they stand, and the gain from `gainDb` on towards its target.
    float gainDb() const noexcept { return gain.value(); }
    float rangeDb() const noexcept { return range.value(); }
    void glideGainFrom (float gainDb) noexcept;

    float slopeSetting() const noexcept { return q.target(); }

private:
    FrequencyGlide freq, q;
    Glide gain, range;
};

// One band's filter as the audio thread runs it. Its frequency, gain, Q and dynamic range glide to
// new settings, redesigned chunk by chunk on the way. A band that starts or stops being processed
// fades in or out: while it fades its output is in + share x (H(in) - in), and it leaves the chain
// (its states cleared) once its share is 0. A change of type or slope crossfades the old shape,
// left as it was, into the new one, which starts from silence.
class BandFilter
{
public:
    void prepare (double sampleRate) noexcept;

    // Silent and out of the chain; the next begin sets the band up as it is, without fading in.
    void reset() noexcept;
    bool finite() const noexcept;

    // Per block: the band's settings.
    void begin (const BandSnapshot& band) noexcept;

    // The band stopped following its level: the gain it had reached glides back to its own.
    void releaseDynamicGain() noexcept;

    bool processed() const noexcept { return inChain; }
    // The design glides in this block: the band runs on its own (runGliding), not in the chain.
    bool gliding() const noexcept { return glidingNow; }
    // The band's output is mixed with its input, or its old shape with the new one.
    bool fading() const noexcept { return wet.active() || reshape.active(); }

    // Per chunk of a band whose design moves: the settings `length` samples on, with the band's
    // dynamic amount (0 to 1) of its range. Returns whether the band was redesigned.
    bool moveChunk (int length, float amount) noexcept;

    // Per stretch of a dynamic band that does not glide: chunk c with the dynamic amount
    // amounts[c x stride], designed ahead for the whole stretch into chunkDesigns(), where the chain
    // finds them.
    void moveChunks (const float* amounts, int stride, int numChunks) noexcept;
    const Biquad* chunkDesigns() const noexcept { return current.chunks(); }

    // The dynamic gain change in dB that an amount (0 to 1) of the band's range makes now.
    float dynamicChangeDb (float amount) const noexcept { return amount * glides.rangeDb(); }

    // A gliding band over a stretch, chunk by chunk from its start: each chunk redesigned with the
    // dynamic amount it has (amounts[chunk x stride], or none without amounts), then run.
    void runGliding (float* left, float* right, int n, const float* amounts, int stride) noexcept;

    // Where the band lies in a block's chain: its shape in [from, to), the old shape it crossfades
    // from in [to, end).
    struct Place
    {
        int from, to, end;
    };
    Place addTo (SectionChain& chain) noexcept;

    // Per stretch of a fading band. Whether the band is heard at all (it may have faded out on the
    // way), fades in or out, and is changing shape.
    bool heard() const noexcept { return wet.active() || wet.second(); }
    bool fadingInOrOut() const noexcept { return wet.active(); }
    bool changingShape() const noexcept { return reshape.active(); }
    // The shares of the next n samples: of the band against its input, of the new shape against the old.
    void wetShares (float* out, int n) noexcept { wet.shares (out, n); }
    void shapeShares (float* out, int n) noexcept { reshape.shares (out, n); }

private:
    void enter (const BandSnapshot& band) noexcept;
    void follow (const BandSnapshot& band) noexcept;
    bool changesShape (const BandSnapshot& band) const noexcept;
    void startShape (const BandSnapshot& band) noexcept;
    void design (BandGlides::Point at, float gainDb) noexcept;
    // A dynamic band at rest is redesigned only once its gain has moved audibly from its design's.
    static bool movedAudibly (float gainDb, float designedDb) noexcept { return std::abs (gainDb - designedDb) > 0.005f; }

    double sampleRate = 48000.0;
    BandSections current, outgoing;
    BandGlides glides;
    Crossfade wet;     // second way: the band heard
    Crossfade reshape; // second way: the current shape
    int type = FreeEq::bell;
    float lastGainDb = 0.0f; // the gain of the current design, dynamic change included
    bool inChain = false;
    bool glidingNow = false;
    bool withOutgoing = false;
    bool fresh = true;
};
} // namespace qm
