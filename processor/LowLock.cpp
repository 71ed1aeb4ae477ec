#include "processor/LowLock.h"

#include "dsp/FreeEq.h"

namespace
{
constexpr double crossoverHz = 150.0;
constexpr double linkwitzRileyQ = 0.7071;

float coefficient (double seconds, double sampleRate)
{
    return (float) std::exp (-1.0 / (seconds * sampleRate));
}
} // namespace

void LowLock::Crossover::prepare (double sampleRate)
{
    qm::Biquad lowPass;
    qm::Biquad highPass;
    qm::FreeEq::lowPassSection (lowPass, sampleRate, crossoverHz, linkwitzRileyQ);
    qm::FreeEq::highPassSection (highPass, sampleRate, crossoverHz, linkwitzRileyQ);
    for (auto& s : sections)
    {
        for (int c = 0; c < 2; ++c)
        {
            s.setLane (lowLane + c, lowPass);
            s.setLane (highLane + c, highPass);
        }
    }
    reset();
}

void LowLock::Crossover::reset()
{
    for (auto& s : sections)
        s.clear();
}

void LowLock::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    crossover.prepare (sampleRate);

    detectorCoeff = coefficient (0.025, sampleRate);
    attackCoeff = coefficient (0.015, sampleRate);
    releaseCoeff = coefficient (0.1, sampleRate);
    autoCoeff = std::exp (-1.0 / (4.0 * sampleRate));
    secondsPerSample = 1.0 / sampleRate;
    shortReferenceWeight = -std::expm1 (-secondsPerSample / 0.3);
    longReferenceWeight = -std::expm1 (-secondsPerSample / 15.0);
    windowLength = std::max (1, (int) (0.02 * sampleRate));

    reset();
}

void LowLock::reset()
{
    crossover.reset();
    ms = 0.0f;
    ref = 0.0;
    noteTime = 0.0;
    gain = 0.0f;
    autoGainRatio = 1.0f;
    autoGainLinear = 1.0f;
    avgIn = avgOut = 0.0;
    cutMax = 0.0f;
    inPeak = -120.0f;
    outPeakPower = 0.0f;
    gainExt = 0.0f;
    counter = 0;
}

void LowLock::begin (const LowLockControls& controls, int channels)
{
    numChannels = std::clamp (channels, 0, 2);
    detectorWeight = (1.0f - detectorCoeff) / (float) std::max (numChannels, 1);

    amount = controls.bypassed ? 0.0f : 0.008f * controls.lockPercent;
    lockActive = amount > 0.0f;
    autoOn = lockActive && controls.autoGain;
    if (! autoOn)
    {
        autoGainRatio = 1.0f;
        autoGainLinear = 1.0f;
        avgIn = avgOut = 0.0;
    }

    const float lowGainDb = controls.bypassed ? 0.0f : controls.lowGainDb;
    lowGain = lowGainDb <= -100.0f ? 0.0f : std::pow (10.0f, lowGainDb / 20.0f);
    lowPower = lowGain * lowGain;
    split = lockActive || std::abs (lowGain - 1.0f) > 0.0001f;

    cutMax = 0.0f;
}

void LowLock::writeHistory() noexcept
{
    const int p = history.pos->load();
    history.in[p] = inPeak;
    history.out[p] = outPeakPower > 1.0e-12f ? levels::powerToDb (outPeakPower) : -120.0f;
    history.gain[p] = gainExt;
    history.ref[p] = noteTime > 0.3 ? (float) ref : -200.0f;
    history.pos->store ((p + 1) % LowLockHistory::size);

    inPeak = -120.0f;
    outPeakPower = 0.0f;
    gainExt = 0.0f;
    counter = 0;
}
