#pragma once

#include "dsp/Biquad.h"
#include "processor/EqParameters.h"
#include "stages/DynEq.h"
#include "dsp/FreeEq.h"
#include "processor/BassProcessor.h"
#include "params/ParamIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace eqtest
{
inline constexpr double pi = 3.14159265358979323846;
inline constexpr double fs = 48000.0;

// Magnitude in dB of a cascade of sections at one frequency, from the transfer function.
inline double responseDb (const qm::Biquad* sections, int count, double sampleRate, double freq)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * freq / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    std::complex<double> h = 1.0;
    for (int s = 0; s < count; ++s)
    {
        const auto& q = sections[s];
        h *= ((double) q.b0 + (double) q.b1 * z1 + (double) q.b2 * z2) / (1.0 + (double) q.a1 * z1 + (double) q.a2 * z2);
    }
    return 20.0 * std::log10 (std::abs (h));
}

// A band designed into four fresh sections.
struct Design
{
    qm::Biquad sections[qm::FreeEq::maxSections];
    int count = 0;

    Design (int type, double sampleRate, double freq, double q, double gainDb)
        : count (qm::FreeEq::design (sections, type, sampleRate, freq, q, gainDb)) {}

    double responseDb (double sampleRate, double freq) const { return eqtest::responseDb (sections, count, sampleRate, freq); }
};

inline double rmsDb (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (sum / (double) (x.size() - from));
}

// Gain in dB that a block processor applies to a steady sine, measured on the second half of a
// one-second run so that the filters have settled. The processor gets stereo blocks of 512.
using StereoBlock = std::function<void (float* const* channels, int numChannels, int numSamples)>;

inline double sineGainDb (const StereoBlock& process, double sampleRate, double freq, int numChannels = 2)
{
    const int total = (int) sampleRate;
    std::vector<float> in ((size_t) total), out[2];
    for (int i = 0; i < total; ++i)
        in[(size_t) i] = (float) (0.25 * std::sin (2.0 * pi * freq * i / sampleRate));
    for (int c = 0; c < numChannels; ++c)
        out[c] = in;

    for (int start = 0; start < total; start += 512)
    {
        float* channels[2] = { out[0].data() + start, numChannels > 1 ? out[1].data() + start : nullptr };
        process (channels, numChannels, std::min (512, total - start));
    }
    return rmsDb (out[0], (size_t) total / 2) - rmsDb (in, (size_t) total / 2);
}
// Sets a parameter in its own units (choices by index), the way a host would.
inline void setParam (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plainValue)
{
    auto* param = tree.getParameter (id);
    jassert (param != nullptr);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

inline void setBand (juce::AudioProcessorValueTreeState& tree, int band, const char* field, float plainValue)
{
    setParam (tree, qm::FreeEq::pid (band, field, ids::eqPrefix), plainValue);
}

inline std::vector<float> sine (double freq, double sampleRate, float amplitude, int length)
{
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = (float) (amplitude * std::cos (2.0 * pi * freq * i / sampleRate));
    return x;
}

inline std::vector<float> noise (int length, int seed, float amplitude)
{
    juce::Random random (seed);
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return x;
}

// Runs one or two channels in place through a block processor, in blocks of blockSize.
template <typename Process>
void runBlocks (Process&& process, std::vector<float>* channels, int numChannels, int blockSize = 512)
{
    const int total = (int) channels[0].size();
    for (int start = 0; start < total; start += blockSize)
    {
        float* block[2] = { channels[0].data() + start, numChannels > 1 ? channels[1].data() + start : nullptr };
        process (block, numChannels, std::min (blockSize, total - start));
    }
}

inline double peakOf (const std::vector<float>& x)
{
    double peak = 0.0;
    for (const float v : x)
        peak = std::max (peak, (double) std::abs (v));
    return peak;
}

// One block of both channels through an equaliser, with the settings the parameters hold, as the
// processor runs it.
inline void processBlock (qm::DynEq& eq, const EqParameters& params, float* const* channels, int numSamples)
{
    eq.begin (params.read());
    eq.process (channels[0], channels[1], numSamples);
}

// An equaliser on the parameters of a processor's tree; the processor itself never runs.
class EqFixture : public ::testing::Test
{
protected:
    BassProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.parameters();
    EqParameters params { tree };
    qm::DynEqMeters published;
    qm::DynEq eq { published };

    void SetUp() override { eq.prepare (fs); }
};
} // namespace eqtest
