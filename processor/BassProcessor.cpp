#include "processor/BassProcessor.h"

#include "dsp/vector/Chunks.h"
#include "dsp/vector/Lanes.h"
#include "params/RawValues.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int sideChainBus = 1; // the second input bus
// Long enough for the stages' filters and envelopes to forget where the bypass froze them.
constexpr double catchUpSeconds = 0.01;
} // namespace

using qm::params::isOn;
using qm::params::value;

BassProcessor::MainParams::MainParams (juce::AudioProcessorValueTreeState& t)
    : bypass (t.getRawParameterValue (ids::bypass)),
      subFilter (t.getRawParameterValue (ids::subFilter)),
      lowLock (t.getRawParameterValue (ids::lowLock)),
      lowGain (t.getRawParameterValue (ids::lowGain)),
      lowAutoGain (t.getRawParameterValue (ids::lowAutoGain)),
      compressor (t.getRawParameterValue (ids::compressor)),
      mode (t.getRawParameterValue (ids::mode)),
      style (t.getRawParameterValue (ids::style)),
      threshold (t.getRawParameterValue (ids::threshold)),
      ratio (t.getRawParameterValue (ids::ratio)),
      attack (t.getRawParameterValue (ids::attack)),
      release (t.getRawParameterValue (ids::release)),
      mix (t.getRawParameterValue (ids::mix)),
      sideChainHpf (t.getRawParameterValue (ids::sideChainHpf)),
      learn (t.getRawParameterValue (ids::learn)),
      harmonicsMix (t.getRawParameterValue (ids::harmonicsMix)),
      drive (t.getRawParameterValue (ids::drive)),
      harmonicSplit { t.getRawParameterValue (ids::harmonicSplit1), t.getRawParameterValue (ids::harmonicSplit2),
                      t.getRawParameterValue (ids::harmonicSplit3) },
      harmonicZone { t.getRawParameterValue (ids::harmonicZone1), t.getRawParameterValue (ids::harmonicZone2),
                     t.getRawParameterValue (ids::harmonicZone3), t.getRawParameterValue (ids::harmonicZone4) },
      driveLowLimit (t.getRawParameterValue (ids::driveLowLimit)),
      driveHighLimit (t.getRawParameterValue (ids::driveHighLimit)),
      limiter (t.getRawParameterValue (ids::limiter)),
      ceiling (t.getRawParameterValue (ids::ceiling)),
      output (t.getRawParameterValue (ids::output)),
      lowLockBypass (t.getRawParameterValue (ids::lowLockBypass)),
      harmonicsBypass (t.getRawParameterValue (ids::harmonicsBypass)),
      driveBypass (t.getRawParameterValue (ids::driveBypass)),
      sideChainKey (t.getRawParameterValue (ids::sideChainKey)),
      levelMatch (t.getRawParameterValue (ids::levelMatch))
{
}

BassProcessor::BassProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)),
#if JUCE_MAJOR_VERSION < 8
      qm::ForwardedVST3Extensions (gainReductionInfo),
#endif
      tree (*this, nullptr, "Deepline", layout()),
      bassHeartbeat (qm::bassTable(), qm::drawIdentity()),
      gainReductionInfo ([this] { return isOn (params.bypass) ? 0.0f : feed.compGrHold.load (std::memory_order_relaxed); })
{
    settingsRecall.addListener (this);
    startTimer (timerMs);
}

BassProcessor::~BassProcessor()
{
    stopTimer();
}

bool BassProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto key = layouts.getChannelSet (true, sideChainBus);
    return in == out && monoOrStereo (out) && (key.isDisabled() || monoOrStereo (key));
}

void BassProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    feed.capture.sampleRate.store (newSampleRate, std::memory_order_relaxed);
    dynEq.prepare (newSampleRate);
    spectrumShare.prepare (newSampleRate, tree);

    subFilter.prepare (newSampleRate);
    lowLock.prepare (newSampleRate);
    compressor.prepare (newSampleRate);
    learnCapture.prepare (newSampleRate);
    harmonicZones.prepare (newSampleRate, qm::glides::Moves::glide);
    drive.prepare (newSampleRate, qm::glides::Moves::glide);
    levelMatch.prepare (newSampleRate);
    limiter.prepare (newSampleRate);
    compGrHoldState = 0.0f;
    bypassFade.setLength (qm::glides::steps (qm::glides::switchSeconds, newSampleRate));
    catchUpLength = qm::glides::steps (catchUpSeconds, newSampleRate);
    justPrepared = true;
}

void BassProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void BassProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void BassProcessor::process (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    const int bassChannels = bassChannelsOf (buffer);
    const int numChannels = std::min (bassChannels, 2);
    float* const* channels = buffer.getArrayOfWritePointers();

    fadeBypass (hostBypassed || isOn (params.bypass));
    // The equaliser's settings, for a block that runs it or auditions one of its bands.
    const int soloBand = feed.soloBand.load (std::memory_order_relaxed);
    if (! whollyBypassed() || soloBand >= 0)
        eqParams.update (eqControls);

    bassHeartbeat.beat (channels, numChannels, numSamples, sampleRate);
    feed.capture.writeInput (channels, numChannels, numSamples);

    if (whollyBypassed())
    {
        compGrHoldState = 0.0f;
        for (auto* v : { &feed.compGrHold, &feed.compGrMax, &feed.lockCutMax, &feed.limGrMax, &feed.lockAutoGain })
            v->store (0.0f, std::memory_order_relaxed);
    }
    else
    {
        readControls();
        listenForKey (buffer, bassChannels);
        if (numChannels > 0)
        {
            chunks::forEach (numSamples, [&] (int from, int length)
            {
                float* const left = channels[0] + from;
                // A mono track runs through the stereo chain with its channel doubled; the copy is
                // dropped afterwards. No stage mixes the channels in a way that a copy would change
                // (levels and peaks of two equal channels are those of one), so channel 0 comes
                // out as it would alone.
                float copy[chunks::length];
                float* right = copy;
                if (numChannels > 1)
                    right = channels[1] + from;
                else
                    std::copy_n (left, length, copy);
                // Once a fade to the dry input has arrived, the rest of the block stays as it came.
                if (bypassFade.active() || catchingUp > 0)
                    runChainBesideDry (left, right, length, from);
                else if (! bypassFade.second())
                    runChain (left, right, length, from);
            });
            restartBrokenStages();
        }
        publish (numSamples);
    }

    feed.capture.writeOutput (channels, numChannels, numSamples);
    dynEq.audition (channels, numChannels, numSamples, soloBand, eqControls);
}

// While the sidechain bus is enabled, its channels follow the bass's in the block's buffer.
int BassProcessor::bassChannelsOf (const juce::AudioBuffer<float>& buffer) const noexcept
{
    const int all = buffer.getNumChannels();
    return getChannelCountOfBus (true, sideChainBus) > 0 ? std::min (all, getMainBusNumInputChannels()) : all;
}

void BassProcessor::listenForKey (const juce::AudioBuffer<float>& buffer, int bassChannels) noexcept
{
    const int keyChannels = std::min (buffer.getNumChannels() - bassChannels, getChannelCountOfBus (true, sideChainBus));
    compressorKey.begin (buffer.getArrayOfReadPointers() + bassChannels, keyChannels);
}

void BassProcessor::readControls()
{
    subFilter.setFrequency (value (params.subFilter));

    lowLock.begin ({ value (params.lowLock), value (params.lowGain), isOn (params.lowAutoGain), isOn (params.lowLockBypass) });

    learnCapture.begin (isOn (params.learn));

    compressor.begin ({ value (params.compressor) < 0.5f, Compressor::styleOf (value (params.style)), value (params.threshold),
                        value (params.ratio), value (params.attack), value (params.release), value (params.mix),
                        value (params.sideChainHpf), isOn (params.sideChainKey) });

    HarmonicZones::Controls harmonics;
    harmonics.bypassed = isOn (params.harmonicsBypass);
    harmonics.harmPercent = value (params.harmonicsMix);
    for (int z = 0; z < HarmonicZones::numZones; ++z)
        harmonics.zonePercent[z] = value (params.harmonicZone[z]);
    for (int s = 0; s < HarmonicZones::numSplits; ++s)
        harmonics.splitHz[s] = value (params.harmonicSplit[s]);
    harmonicZones.begin (harmonics);

    drive.begin ({ isOn (params.driveBypass), value (params.drive), value (params.driveLowLimit), value (params.driveHighLimit) });

    dynEq.begin (eqControls);

    levelMatch.begin ({ isOn (params.levelMatch) });
    limiter.begin ({ isOn (params.limiter), value (params.ceiling), value (params.output) });
}

// A switch of the bypass fades between the chain's output and the dry input. The chain has no
// latency, so the two are aligned. While wholly bypassed no stage runs and their states stay as
// they were. Switched back, the chain first runs unheard for a moment: the states it resumes from
// belong to the signal of long ago, and a stage that makes harmonics would sound the jump to the
// present even at the small share of the fade's first milliseconds.
void BassProcessor::fadeBypass (bool bypassed) noexcept
{
    if (justPrepared)
    {
        bypassFade.jumpTo (bypassed);
        catchingUp = 0;
    }
    else if (bypassed)
    {
        bypassFade.fadeTo (true);
        catchingUp = 0;
    }
    else if (whollyBypassed())
    {
        catchingUp = catchUpLength;
    }
    else if (catchingUp == 0)
    {
        bypassFade.fadeTo (false);
    }
    justPrepared = false;
}

// The chain over one stretch while the bypass fades or the chain catches up: the stretch's input,
// kept aside, is mixed back in at its share, which the fade takes from 1 once caught up.
void BassProcessor::runChainBesideDry (float* left, float* right, int length, int from) noexcept
{
    float dryLeft[chunks::length], dryRight[chunks::length];
    std::copy_n (left, length, dryLeft);
    std::copy_n (right, length, dryRight);
    runChain (left, right, length, from);

    const int unheard = std::min (length, catchingUp);
    if (catchingUp > 0 && (catchingUp -= unheard) == 0)
        bypassFade.fadeTo (false);
    // The fade's curve and the mix pay for 256-bit vectors.
    vec::wide ([&]
    {
        float dryShares[chunks::length];
        std::fill_n (dryShares, unheard, 1.0f);
        bypassFade.shares (dryShares + unheard, length - unheard);
        qm::Crossfade::mix (left, dryLeft, dryShares, length);
        qm::Crossfade::mix (right, dryRight, dryShares, length);
    });
}

// The chain over one stretch of the block (samples [from, from + length)), stage after stage, so
// that the stretch stays in cache while every stage passes over it.
void BassProcessor::runChain (float* left, float* right, int length, int from) noexcept
{
    levelMatch.listenToInput (left, right, length);
    // While Low Lock's bands replace the signal and the sub filter's frequency stands still, the
    // sub filter's sections run in Low Lock's crossover pass (the same bits, in two thirds of the
    // time at default settings).
    if (lowLock.replacesSignal() && ! subFilter.moving())
    {
        lowLock.process (left, right, length, subFilter.asChannelSections());
    }
    else
    {
        subFilter.process (left, right, length);
        lowLock.process (left, right, length);
    }
    learnCapture.listen (left, right, length);
    compressor.process (left, right, { left, right }, compressorKey.over (from), length);
    if (harmonicZones.active())
    {
        float harmonics[chunks::length];
        harmonicZones.process (left, right, length, harmonics);
        // The sum over both channels, at the output's level. Harmonics that fade out once the zones
        // are switched off are not shown: the display goes silent with the switch.
        if (harmonicZones.adding())
            feed.capture.writeHarmonics (harmonics, from, length, 0.5f * limiter.outputGain() * levelMatch.gain());
    }
    drive.process (left, right, length);
    dynEq.process (left, right, length);
    // Level Match's trim comes before the limiter, so that the ceiling holds whatever it adds, and
    // the output gain acts on top of it. It is measured on what leaves the limiter, not on what
    // enters the trim: a preset that limits loses loudness in the limiter, which a trim following
    // the limiter's input would never make up. That output is measured as if untrimmed (see
    // LevelMatch), so the trim follows it without a loop: where a higher trim makes the limiter
    // take more, the next blocks show it, and the trim follows up from below without overshooting.
    levelMatch.process (left, right, length);
    limiter.process (left, right, length);
    levelMatch.listenToOutput (left, right, length);
}

// One non-finite sample from upstream would otherwise stay in a stage's recursion for good and
// silence the track until the plug-in is reloaded. A stage whose state is no longer finite at the
// end of a block starts again from rest, as after prepareToPlay, so the next block that comes in
// finite goes out finite.
void BassProcessor::restartBrokenStages() noexcept
{
    const auto restartIfBroken = [] (auto& stage)
    {
        if (! stage.finite())
            stage.reset();
    };
    restartIfBroken (subFilter);
    restartIfBroken (lowLock);
    restartIfBroken (compressor);
    restartIfBroken (harmonicZones);
    restartIfBroken (drive);
    restartIfBroken (dynEq);
    restartIfBroken (levelMatch);
    restartIfBroken (limiter);
}

void BassProcessor::publish (int numSamples) noexcept
{
    const float grMax = compressor.grMaxDb();
    compGrHoldState = std::max (grMax, compGrHoldState - 60.0f * (float) numSamples / (float) sampleRate);

    constexpr auto relaxed = std::memory_order_relaxed;
    feed.compGrHold.store (compGrHoldState, relaxed);
    feed.compGrMax.store (grMax, relaxed);
    feed.lockCutMax.store (lowLock.cutMaxDb(), relaxed);
    feed.limGrMax.store (limiter.grMaxDb(), relaxed);
    feed.lockAutoGain.store (lowLock.autoGainDb(), relaxed);
    feed.levelMatchDb.store (levelMatch.trimDb(), relaxed);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BassProcessor();
}
