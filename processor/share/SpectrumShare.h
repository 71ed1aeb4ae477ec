#pragma once

#include "dsp/Scope.h"
#include "dsp/SpectrumAnalysis.h"
#include "params/ParamIds.h"
#include "processor/share/SharedTables.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace qm
{
// Keeps this instance's slot in the shared spectra table: heartbeat, name, input spectrum while a
// viewer watches, published equaliser settings and settings sent back through the inbox.
// Everything here runs on the message thread.
class SpectrumShare : private juce::Timer
{
public:
    static constexpr uint32_t staleMs = 5001;       // a slot not refreshed for this long is free
    static constexpr uint32_t viewerFreshMs = 2000; // spectra are computed while a viewer is this recent
    // Every band of the equaliser, each in a record of the shared layout.
    static constexpr int bandsPublished = ids::numBands;
    static_assert (bandsPublished <= SpectraSlot::numRecords);
    static constexpr int numFields = (int) (sizeof (BandRecord) / sizeof (float));
    static constexpr int fftOrder = 13;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int publishMs = 50; // the slot's heartbeat, spectra and settings, 20 times a second

    SpectrumShare (const Scope& scope, juce::String label, SpectraTable* table = spectraTable());
    ~SpectrumShare() override;

    // From prepareToPlay: the sample rate, and from then on every band is published.
    void prepare (double sampleRate, juce::AudioProcessorValueTreeState& tree);

    // Takes the first slot that is not live and numbers this instance among the live ones.
    void claim();

    // One timer period of work; the timer calls it every 50 ms.
    void tick();

    int slot() const noexcept { return slotIndex; }
    int32_t id() const noexcept { return identity; }

private:
    void timerCallback() override { tick(); }

    bool holdsSlot() const noexcept;
    void writeName (SpectraSlot& s) const;
    void applyInbox (SpectraSlot& s);
    void publishSettings (SpectraSlot& s);
    void writeSpectrum (SpectraSlot& s, uint32_t now);
    float bandLevel (int band, double binHz) const;

    const Scope& scope;
    juce::String label;
    SpectraTable* table;
    std::atomic<double> sampleRate { 48000.0 };
    int32_t identity;
    int32_t lastInbox = 0;
    int slotIndex = -1;
    int ordinal = 1;
    int bandCount = 0;
    // One field of a published band, found once in prepare: the parameter, which the inbox writes,
    // and its value in its own units, which is published as it is.
    struct Field
    {
        juce::RangedAudioParameter* parameter = nullptr;
        const std::atomic<float>* value = nullptr;
    };
    // Each published band's fields: on, f, g, q, byp, t.
    std::array<std::array<Field, numFields>, bandsPublished> fields {};
    SpectrumAnalysis analysis { fftOrder };
};
} // namespace qm
