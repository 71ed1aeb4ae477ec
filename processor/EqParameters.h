#pragma once

#include "stages/DynEq.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The equaliser's parameters as the audio thread reads them: raw values found once, turned into the
// equaliser's controls once per block.
class EqParameters : private juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit EqParameters (juce::AudioProcessorValueTreeState& tree);
    ~EqParameters() override;

    qm::DynEq::Controls read() const noexcept;

    // The audio thread's form: brings controls that the caller keeps from block to block up to date,
    // field by field, and only after a parameter has changed since the last call. Over a hundred
    // values, each in a parameter object of its own, stay unread while nothing moves.
    void update (qm::DynEq::Controls& controls) noexcept;

private:
    // Called after the raw value has changed, on whichever thread changed it.
    void parameterChanged (const juce::String&, float) override { changed.store (true, std::memory_order_release); }

    void read (qm::DynEq::Controls& controls) const noexcept;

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

    juce::AudioProcessorValueTreeState& tree;
    juce::StringArray listenedTo; // the identifiers of every parameter read
    std::atomic<bool> changed { true };
    std::atomic<float>* bypass;
    Band bands[qm::DynEq::numBands];
};
