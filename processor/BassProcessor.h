#pragma once

#include "dsp/Glide.h"
#include "processor/share/BassHeartbeat.h"
#include "processor/host/GainReductionInfo.h"
#include "params/ParamIds.h"
#include "processor/share/SpectrumShare.h"
#include "presets/AbSlots.h"
#include "stages/Compressor.h"
#include "stages/Drive.h"
#include "stages/HarmonicZones.h"
#include "stages/LearnCapture.h"
#include "stages/LevelMatch.h"
#include "stages/Limiter.h"
#include "stages/LowLock.h"
#include "processor/EqParameters.h"
#include "processor/MeterFeed.h"
#include "presets/Presets.h"
#include "stages/SideChainKey.h"
#include "presets/SoundSettings.h"
#include "stages/SubFilter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The plug-in's processor: owns the parameters and every stage, sequences the chain once per
// block and publishes meter values for the editor.
class BassProcessor : public juce::AudioProcessor,
#if JUCE_MAJOR_VERSION < 8
                      public qm::ForwardedVST3Extensions,
#endif
                      private juce::Timer,
                      private Recall::Listener
{
public:
    BassProcessor();
    ~BassProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout layout();

    const juce::String getName() const override { return "Deepline"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // The host's own bypass: the same crossfade to the dry signal as the bypass parameter's.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // The factory presets. A host may choose one from any thread but the audio thread.
    int getNumPrograms() override { return Presets::numFactory(); }
    int getCurrentProgram() override { return presetList.currentProgram(); }
    void setCurrentProgram (int index) override { presetList.chooseFactory (index); }
    const juce::String getProgramName (int index) override { return Presets::factoryName (index); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

#if JUCE_MAJOR_VERSION >= 8
    juce::VST3ClientExtensions* getVST3ClientExtensions() override { return &gainReductionInfo; }
#endif

    juce::AudioProcessorValueTreeState& parameters() noexcept { return tree; }
    Presets& presets() noexcept { return presetList; }
    AbSlots& abSlots() noexcept { return slots; }
    // Tells its listeners when a preset or a slot has replaced the settings.
    Recall& recall() noexcept { return settingsRecall; }

    // The timer's two jobs, callable directly by offline renders and tests that run no message loop.
    void applyModePreset();
    void finishLearn();

    // Ends a listening pass without analysing it, as an offline render does when its input runs out.
    void abandonLearn();

    // What the audio thread publishes, for the editor and the host report.
    const MeterFeed& meters() const noexcept { return feed; }

    // What the editor keeps here that is not a parameter: the band it auditions (-1 for none) and
    // whether its equaliser drawer is open, which the saved state keeps.
    std::atomic<int>& auditionedBand() noexcept { return feed.soloBand; }
    std::atomic<bool>& eqDrawerOpen() noexcept { return eqOpen; }

private:
    // The message-thread work: a mode's settings, the end of a learn, the LV2 host's first values.
    static constexpr int timerMs = 100;

    struct MainParams
    {
        explicit MainParams (juce::AudioProcessorValueTreeState& tree);
        std::atomic<float>* bypass;
        std::atomic<float>* subFilter;
        std::atomic<float>* lowLock;
        std::atomic<float>* lowGain;
        std::atomic<float>* lowAutoGain;
        std::atomic<float>* compressor;
        std::atomic<float>* mode;
        std::atomic<float>* style;
        std::atomic<float>* threshold;
        std::atomic<float>* ratio;
        std::atomic<float>* attack;
        std::atomic<float>* release;
        std::atomic<float>* mix;
        std::atomic<float>* sideChainHpf;
        std::atomic<float>* learn;
        std::atomic<float>* harmonicsMix;
        std::atomic<float>* drive;
        std::atomic<float>* harmonicSplit[3];
        std::atomic<float>* harmonicZone[4];
        std::atomic<float>* driveLowLimit;
        std::atomic<float>* driveHighLimit;
        std::atomic<float>* limiter;
        std::atomic<float>* ceiling;
        std::atomic<float>* output;
        std::atomic<float>* lowLockBypass;
        std::atomic<float>* harmonicsBypass;
        std::atomic<float>* driveBypass;
        std::atomic<float>* sideChainKey;
        std::atomic<float>* levelMatch;
    };

    juce::AudioProcessorValueTreeState tree;
    Recall settingsRecall { tree };
    Presets presetList { tree, settingsRecall };
    AbSlots slots { tree, settingsRecall };
    MeterFeed feed;
    std::atomic<bool> eqOpen { true };
    double sampleRate = 48000.0;
    int lastMode = -1;
    bool valuesAnnounced = false;
    float compGrHoldState = 0.0f;

    SubFilter subFilter;
    LowLock lowLock { feed.lockHistory };
    SideChainKey compressorKey;
    Compressor compressor;
    LearnCapture learnCapture { feed.learnState, feed.learnCount, feed.learnDb };
    HarmonicZones harmonicZones;
    Drive drive;
    qm::DynEq dynEq { feed.eq };
    LevelMatch levelMatch;
    Limiter limiter;

    qm::SpectrumShare spectrumShare { feed.capture, "Bass" };
    qm::BassHeartbeat bassHeartbeat;
    qm::GainReductionInfo gainReductionInfo;
    MainParams params { tree };
    EqParameters eqParams { tree };
    // Read at the start of every block, for the equaliser and, even while bypassed, the audition.
    qm::DynEq::Controls eqControls;
    // The dry input's share of the output: 1 while bypassed, by the parameter or by the host.
    qm::Crossfade bypassFade;
    // Samples the chain runs unheard, once switched back on, before it fades in; and how many of
    // them are still to come.
    int catchUpLength = 0;
    int catchingUp = 0;
    // Until the first block since construction or preparing, which starts bypassed or not as set,
    // without a fade.
    bool justPrepared = true;

    void announceValuesToLv2Host();
    int bassChannelsOf (const juce::AudioBuffer<float>& buffer) const noexcept;
    void readControls();
    void listenForKey (const juce::AudioBuffer<float>& buffer, int bassChannels) noexcept;
    void process (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept;
    void fadeBypass (bool bypassed) noexcept;
    bool whollyBypassed() const noexcept { return bypassFade.second() && ! bypassFade.active() && catchingUp == 0; }
    void runChain (float* left, float* right, int length, int from) noexcept;
    void runChainBesideDry (float* left, float* right, int length, int from) noexcept;
    void restartBrokenStages() noexcept;
    void publish (int numSamples) noexcept;
    void timerCallback() override;
    void settingsRecalled() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BassProcessor)
};
