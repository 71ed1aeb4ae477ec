#pragma once

#include "dsp/Biquad.h"
#include "stages/Audition.h"
#include "stages/BandFilter.h"
#include "stages/DynEqBand.h"
#include "params/ParamIds.h"
#include "dsp/SectionChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace qm
{
// What the equaliser publishes for its editor, per band in dB: the dynamic gain change, the
// detector's level and the threshold it works against. Atomics, which the editor reads while the
// audio thread writes them.
struct DynEqMeters
{
    static constexpr int numBands = ids::numBands;

    std::atomic<float> gainChangeDb[numBands] {};
    std::atomic<float> levelDb[numBands] {};
    std::atomic<float> thresholdDb[numBands] {};
};

// Eight-band equaliser whose bands work statically or follow their own region's level, plus the
// audition filter that lets one band's region be heard alone. Every change of a band's settings is
// heard as a smooth move (see BandFilter); while nothing moves, each band runs exactly the sections
// designed from its settings.
class DynEq
{
public:
    static constexpr int numBands = ids::numBands;

    // One band's settings, in the parameters' own units.
    struct BandControls
    {
        bool on = false;
        bool bypassed = false;
        int type = FreeEq::bell;
        float freq = 0.0f;
        float gainDb = 0.0f;
        float q = 0.0f;
        bool dynamic = false;
        float rangeDb = 0.0f;
        float thresholdDb = 0.0f;
        bool autoThreshold = false;
        float attackMs = 0.0f;
        bool autoAttack = false;
        float releaseMs = 0.0f;
        bool autoRelease = false;
    };

    struct Controls
    {
        bool bypassed = false;
        BandControls bands[numBands];
    };

    // Publishes every band's values into `meters`, which read as at rest from the start, for an
    // editor opened before any audio.
    explicit DynEq (DynEqMeters& meters) : published (meters) { reset(); }

    // The global bypass and every band's fields, identified by prefix and named by name.
    static void addParams (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                           const juce::String& prefix, const juce::String& name);

    void prepare (double sampleRate);

    // Every band's filters and dynamics back at rest, and their published values with them.
    void reset() noexcept;

    // False once a non-finite value has entered a band's filters or dynamics.
    bool finite() const noexcept;

    // Per block: every band's settings, towards which its filter and dynamics move. The first block
    // after prepare or reset starts at them.
    void begin (const Controls& controls) noexcept;

    // A stretch of the block, both channels in place. Dynamic quantities move per chunk of dynChunk
    // samples from the start of the block, so a stretch that follows another starts on a chunk
    // boundary.
    void process (float* left, float* right, int numSamples) noexcept;

    // Filters the output through the audition filter of `band` (0 to numBands - 1), the region that
    // band of `controls` works on, whether or not it is on; for any other band the filter rests. A
    // solo fades in and out.
    void audition (float* const* channels, int numChannels, int numSamples, int band, const Controls& controls) noexcept;

private:
    // Band b's settings for the block.
    BandSnapshot snapshotOf (int b, const BandControls& band, bool eqOn) noexcept;
    void prepareBand (int band, const BandSnapshot& snapshot) noexcept;
    // Moves every dynamic band through the chunks of a stretch.
    void followLevels (const float* left, const float* right, int length) noexcept;

    void processMoving (float* left, float* right, int numSamples) noexcept;
    void runStretch (float* left, float* right, int n) noexcept;
    void runOnItsOwn (int band, float* left, float* right, int n) noexcept;

    DynEqMeters& published;
    double sampleRate = 48000.0;
    DynTimings timings = DynTimings::forSampleRate (48000.0);
    BandSnapshot snapshots[numBands];
    Ballistics ballistics[numBands];
    BandFilter filters[numBands];
    DynamicBands dynamics;

    // The current block's sections of every band it processes, where each band lies among them,
    // and, in band order, the dynamic bands and the bands that run on their own between parts of
    // the chain: those whose design glides or that fade. The chain switches the sections of the
    // other dynamic bands to their designs chunk by chunk.
    SectionChain chain;
    // Room for every band's shape and the old one it may be crossfading from.
    static_assert (SectionChain::capacity >= numBands * 2 * FreeEq::maxSections);
    BandFilter::Place places[numBands] {};
    int dynamicBands[numBands] {};
    int numDynamic = 0;
    int ownBands[numBands] {};
    int numOwn = 0;
    bool publishPending = false; // the block's first chunk publishes the dynamic bands' values

    static constexpr int stretchLength = SectionChain::maxChunks * dynChunk;
    // The dynamic amount of every band in each chunk of a stretch, amounts[chunk][band].
    float amounts[SectionChain::maxChunks][numBands] {};

    // What a fading band mixes over a stretch: its input, its old shape's output, the shares.
    struct FadeScratch
    {
        float dry[2][stretchLength];
        float old[2][stretchLength];
        float shares[stretchLength];
    };
    FadeScratch scratch;

    Audition auditionFilter;
};
} // namespace qm
