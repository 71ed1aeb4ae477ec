#include "SideChainCheck.h"
#include "ExpectedParameters.h"
#include "HostChecks.h"
#include "PluginLoader.h"
#include "Vst3Component.h"
#include "tests/KickBursts.h"

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// The bass: 100 Hz, so that a 10 ms window holds one whole period, at about -24 dBFS.
constexpr double bassHz = 100.0;
constexpr float bassAmplitude = 0.06f;
constexpr int window = 480;

// The kicks, every 0.6 s, the first once the compressor has settled on the bass: 150 ms bursts of a
// decaying 60 Hz sine, or a drum track's 80 ms kicks with silence between.
constexpr int kickPeriod = 28800;
constexpr int firstKick = 28800;
constexpr int numKicks = 4;
constexpr int totalSamples = firstKick + numKicks * kickPeriod;

constexpr float requiredDuckingDb = 6.0f;
constexpr float recoveryToleranceDb = 1.0f;
constexpr float internalToleranceDb = 0.5f;

bool setByName (juce::AudioPluginInstance& instance, const char* name, float normalised)
{
    auto* parameter = findParameter (instance, name);
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (normalised);
    return parameter != nullptr;
}

// What the VST3 component itself tells a host of its second input bus before any is enabled: an
// auxiliary stereo bus named "Sidechain", inactive until the host activates it.
bool checkAuxiliaryBus (juce::AudioPluginInstance& instance)
{
    namespace vst = Steinberg::Vst;
    auto* component = vst3Component (instance);
    vst::BusInfo info {};
    if (component == nullptr || component->getBusInfo (vst::kAudio, vst::kInput, 1, info) != Steinberg::kResultOk)
    {
        std::cout << "FAIL sidechain bus: the component has no second input bus" << std::endl;
        return false;
    }
    const juce::String name (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.name)));
    const bool auxiliary = info.busType == vst::kAux;
    const bool active = (info.flags & vst::BusInfo::kDefaultActive) != 0;
    const bool passed = auxiliary && ! active && name == "Sidechain" && info.channelCount == 2;
    std::cout << (passed ? "PASS " : "FAIL ") << "sidechain bus: \"" << name << "\", " << (auxiliary ? "auxiliary" : "main")
              << ", " << (int) info.channelCount << " channels, " << (active ? "active" : "inactive") << " by default" << std::endl;
    return passed;
}

// Main bus and sidechain in stereo, then prepared as a host prepares after a layout change.
bool enableStereoKey (juce::AudioPluginInstance& instance)
{
    auto layout = instance.getBusesLayout();
    if (layout.inputBuses.size() != 2 || layout.outputBuses.size() != 1)
        return false;
    for (auto* bus : { &layout.inputBuses.getReference (0), &layout.inputBuses.getReference (1), &layout.outputBuses.getReference (0) })
        *bus = juce::AudioChannelSet::stereo();
    if (! instance.setBusesLayout (layout))
        return false;
    instance.setRateAndBufferSizeDetails (hostSampleRate, hostBlockSize);
    instance.prepareToPlay (hostSampleRate, hostBlockSize);
    return instance.getTotalNumInputChannels() == 4;
}

// Bass on channels 0 and 1, kicks on the sidechain's 2 and 3; the left output, from the first sample.
std::vector<float> play (juce::AudioPluginInstance& instance, const test::KickBursts& kicks)
{
    juce::AudioBuffer<float> buffer (4, hostBlockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < settleBlocks; ++b)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
    }

    std::vector<float> output;
    for (int start = 0; start < totalSamples; start += hostBlockSize)
    {
        for (int i = 0; i < hostBlockSize; ++i)
        {
            const int n = start + i;
            const auto bass = bassAmplitude * (float) std::sin (twoPi * bassHz * n / hostSampleRate);
            for (int c = 0; c < 4; ++c)
                buffer.setSample (c, i, c < 2 ? bass : kicks.at (n));
        }
        instance.processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + hostBlockSize);
    }
    return output;
}

// RMS level in dB of the window that ends at sample `end`.
float levelBefore (const std::vector<float>& signal, int end)
{
    double sum = 0.0;
    for (int i = end - window; i < end; ++i)
        sum += (double) signal[(size_t) i] * signal[(size_t) i];
    return juce::Decibels::gainToDecibels ((float) std::sqrt (sum / window), -200.0f);
}

struct Kick
{
    float duckingDb;    // the level just before the kick less the level at its end
    float shortfallDb;  // how far below the level before the first kick the bass is before the next
};

std::vector<Kick> measure (const std::vector<float>& output, const test::KickBursts& played)
{
    const float unducked = levelBefore (output, firstKick);
    std::vector<Kick> kicks;
    for (int k = 0; k < numKicks; ++k)
    {
        const int start = played.start (k);
        kicks.push_back ({ levelBefore (output, start) - levelBefore (output, start + played.length),
                           unducked - levelBefore (output, start + kickPeriod) });
    }
    return kicks;
}

bool reportKicks (bool passed, const juce::String& check, const std::vector<Kick>& kicks)
{
    juce::String ducking, shortfall;
    for (const auto& kick : kicks)
    {
        ducking << " " << juce::String (kick.duckingDb, 1);
        shortfall << " " << juce::String (kick.shortfallDb, 2);
    }
    std::cout << (passed ? "PASS " : "FAIL ") << check << ": ducking per kick (dB)" << ducking
              << "; below the unducked bass before the next kick (dB)" << shortfall << std::endl;
    return passed;
}
} // namespace

bool checkSideChain (juce::AudioPluginInstance& instance, bool isVst3)
{
    if (isVst3 && ! checkAuxiliaryBus (instance))
        return false;
    if (! enableStereoKey (instance))
    {
        std::cout << "FAIL sidechain: the instance does not take a stereo sidechain beside its stereo main bus" << std::endl;
        return false;
    }
    if (! setByName (instance, "Threshold", hostNormalised (-40.0f, -60.0f, 0.0f, 1.0f, isVst3))
        || ! setByName (instance, "Ratio", hostNormalised (10.0f, 1.0f, 20.0f, 0.45f, isVst3)))
    {
        std::cout << "FAIL sidechain: no Threshold or Ratio parameter" << std::endl;
        return false;
    }

    const test::KickBursts longKicks { firstKick, kickPeriod };
    const auto shortKicks = test::shortKicks (firstKick, kickPeriod);
    bool ok = true;
    for (const bool external : { true, false })
    {
        if (! setByName (instance, "SC Key", external ? 1.0f : 0.0f))
        {
            std::cout << "FAIL sidechain: no parameter named SC Key" << std::endl;
            return false;
        }
        for (const auto* played : { &longKicks, &shortKicks })
        {
            const auto kicks = measure (play (instance, *played), *played);
            bool passed = true;
            for (const auto& kick : kicks)
                passed = passed && (external ? kick.duckingDb >= requiredDuckingDb && std::abs (kick.shortfallDb) <= recoveryToleranceDb
                                             : std::abs (kick.duckingDb) <= internalToleranceDb);
            const juce::String check = juce::String ("sidechain ") + (external ? "external" : "internal") + ", "
                                     + juce::String (juce::roundToInt (1000.0 * played->length / hostSampleRate)) + " ms kicks";
            ok = reportKicks (passed, check, kicks) && ok;
        }
    }
    instance.releaseResources();
    return ok;
}
