#pragma once

#include "dsp/Biquad.h"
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
// audition filter that lets one band's region be heard alone.
class DynEq : public DynEqMeters
{
public:
    // The published values read as at rest from the start, for an editor opened before any audio.
    DynEq() { reset(); }

    // The global bypass and every band's fields, identified by prefix and named by name.
    static void addParams (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                           const juce::String& prefix, const juce::String& name);

    // Looks up the band parameters and resets every band.
    void prepare (double sampleRate, juce::AudioProcessorValueTreeState& tree);

    // Every band's filters and dynamics back at rest, and their published values with them.
    void reset() noexcept;

    // False once a non-finite value has entered a band's filters or dynamics.
    bool finite() const noexcept;

    // Per block: reads every band's settings and sets up its filters and dynamics.
    void begin() noexcept;

    // A stretch of the block, both channels in place. Dynamic quantities move per chunk of dynChunk
    // samples from the start of the block, so a stretch that follows another starts on a chunk
    // boundary.
    void process (float* left, float* right, int numSamples) noexcept;

    // Filters the output through the soloed band's audition filter, if a band is soloed.
    void audition (float* const* channels, int numChannels, int numSamples) noexcept;

    // The band being auditioned, -1 for none; set by the editor.
    std::atomic<int> soloBand { -1 };

private:
    // Raw values of one band's fields; a band missing any of them is never processed or heard.
    struct BandParams
    {
        std::atomic<float>* on = nullptr;
        std::atomic<float>* f = nullptr;
        std::atomic<float>* g = nullptr;
        std::atomic<float>* q = nullptr;
        std::atomic<float>* byp = nullptr;
        std::atomic<float>* t = nullptr;
        std::atomic<float>* dyn = nullptr;
        std::atomic<float>* rng = nullptr;
        std::atomic<float>* thr = nullptr;
        std::atomic<float>* athr = nullptr;
        std::atomic<float>* att = nullptr;
        std::atomic<float>* rel = nullptr;
        std::atomic<float>* arel = nullptr;
        std::atomic<float>* aatt = nullptr;
        bool complete = false; // every field above found; checked once, when they are bound

        bool allBound() const noexcept;
    };

    BandSnapshot snapshotOf (int band, bool eqOn) const noexcept;
    void prepareBand (int band, const BandSnapshot& snapshot) noexcept;
    // Chunk peaks of every dynamic band over a stretch: peaks[chunk][index in dynamicBands].
    void detect (const float* left, const float* right, int length, float (*peaks)[numBands]) noexcept;
    void followLevel (int band, float peak, bool publish) noexcept;

    void processDynamic (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    DynTimings timings = DynTimings::forSampleRate (48000.0);
    std::atomic<float>* eqBypass = nullptr;
    BandParams params[numBands];
    BandSnapshot snapshots[numBands];
    BandFilter filters[numBands];
    BandDynamics dynamics[numBands];

    // Dynamic bands of the current block in band order, and the sections of all its active bands;
    // the dynamic bands' sections lie within [dynamicFrom, dynamicTo) of the chain.
    int dynamicBands[numBands] {};
    int numDynamic = 0;
    SectionChain chain;
    int dynamicFrom = 0;
    int dynamicTo = 0;
    bool publishPending = false; // the block's first chunk publishes the dynamic bands' values

    Biquad auditionSections[2];
    bool auditionPrimed = false;
};
} // namespace qm
