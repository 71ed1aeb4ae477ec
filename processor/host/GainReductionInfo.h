#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <juce_audio_processors/format_types/pslextensions/ipslcontextinfo.h>
#include <juce_audio_processors/format_types/pslextensions/ipslgainreduction.h>

#include <functional>

namespace qm
{
// Reports the compressor's held gain reduction to hosts that ask the edit controller for it, and
// follows the host's channel information when the host offers it. The object lives exactly as
// long as the processor, so reference counting is a no-op.
class GainReductionInfo : public juce::VST3ClientExtensions,
                          public Presonus::IGainReductionInfo,
                          public Presonus::IContextInfoHandler,
                          private juce::Timer
{
public:
    static constexpr Steinberg::tresult ok = Steinberg::kResultOk;
    static constexpr Steinberg::tresult noInterface = Steinberg::kNoInterface;

    explicit GainReductionInfo (std::function<float()> reduction) : value (std::move (reduction)) {}
    ~GainReductionInfo() override;

    int32_t queryIEditController (const Steinberg::TUID iid, void** obj) override;
    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

    double PLUGIN_API getGainReductionValueInDb() override;
    void PLUGIN_API notifyContextInfoChange() override { refreshChannel(); }

    // The host's channel as last read: its name, and a hash of its identity (0 while unknown).
    juce::String channelName() const;
    uint32_t channelHash() const;

private:
    void timerCallback() override { refreshChannel(); }
    void releaseProvider();
    void refreshChannel();
    juce::String readString (Steinberg::FIDString key) const;

    std::function<float()> value;
    Presonus::IContextInfoProvider* provider = nullptr;

    mutable juce::SpinLock channelLock;
    juce::String name;
    uint32_t hash = 0;
};

// JUCE 7 finds a processor's VST3 client extensions by casting the processor itself; this base
// lets the processor answer that cast by forwarding to the extensions object it owns.
class ForwardedVST3Extensions : public juce::VST3ClientExtensions
{
public:
    explicit ForwardedVST3Extensions (juce::VST3ClientExtensions& forwardTo) : target (forwardTo) {}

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
