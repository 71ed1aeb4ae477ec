#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace qm
{
// Reports the compressor's held gain reduction to hosts that ask the edit controller for it.
class GainReductionInfo : public juce::VST3ClientExtensions
{
public:
    explicit GainReductionInfo (std::function<float()> value) : value (std::move (value)) {}

private:
    std::function<float()> value;
};

// JUCE 7 finds a processor's VST3 client extensions by casting the processor itself; this base
// lets the processor answer that cast by forwarding to the extensions object it owns.
class ForwardedVST3Extensions : public juce::VST3ClientExtensions
{
public:
    explicit ForwardedVST3Extensions (juce::VST3ClientExtensions& target) : target (target) {}

    int32_t queryIEditController (const Steinberg::TUID iid, void** obj) override
    {
        return target.queryIEditController (iid, obj);
    }

    int32_t queryIAudioProcessor (const Steinberg::TUID iid, void** obj) override
    {
        return target.queryIAudioProcessor (iid, obj);
    }

    void setIComponentHandler (Steinberg::FUnknown* handler) override { target.setIComponentHandler (handler); }
    void setIHostApplication (Steinberg::FUnknown* host) override { target.setIHostApplication (host); }

private:
    juce::VST3ClientExtensions& target;
};
} // namespace qm
