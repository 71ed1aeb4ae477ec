#pragma once

#include "stages/DynEq.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The equaliser's parameters as the audio thread reads them: raw values found once, turned into the
// equaliser's controls once per block.
class EqParameters
{
public:
    explicit EqParameters (juce::AudioProcessorValueTreeState& tree);

    qm::DynEq::Controls read() const noexcept;
    // The same into controls kept by the caller, field by field: the audio thread's form, which
    // neither builds nor copies a whole set of controls per block.
    void read (qm::DynEq::Controls& controls) const noexcept;

private:
    struct Band
    {
        std::atomic<float>* on;
        std::atomic<float>* freq;
        std::atomic<float>* gain;
        std::atomic<float>* q;
        std::atomic<float>* bypass;
        std::atomic<float>* type;
        std::atomic<float>* dynamic;
        std::atomic<float>* range;
        std::atomic<float>* threshold;
        std::atomic<float>* autoThreshold;
        std::atomic<float>* attack;
        std::atomic<float>* release;
        std::atomic<float>* autoRelease;
        std::atomic<float>* autoAttack;
    };

    static void read (const Band& band, qm::DynEq::BandControls& controls) noexcept;

    std::atomic<float>* bypass;
    Band bands[qm::DynEq::numBands];
};
