#pragma once

#include "stages/DynEq.h"
#include "dsp/FreeEq.h"
#include "dsp/Scope.h"
#include "params/ParamIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace bench
{
// Sets one equaliser band field in its own units (choices by index), the way a host would.
inline void setBand (juce::AudioProcessorValueTreeState& tree, int band, const char* name, float value)
{
    auto* param = tree.getParameter (qm::FreeEq::pid (band, name, ids::eqPrefix));
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// All eight bands active, two of them dynamic with some gain change under way, so that a graph
// draws every band's handle and the range curve.
inline void setBusyBands (juce::AudioProcessorValueTreeState& tree, qm::DynEqMeters& dyn)
{
    using qm::FreeEq::BandType;
    namespace field = ids::band;
    const struct { int type; float freq, gain, q; } bands[] = {
        { BandType::highPass, 35.0f, 0.0f, 2.0f }, { BandType::lowShelf, 90.0f, 3.0f, 1.0f },
        { BandType::bell, 180.0f, -4.0f, 2.0f },   { BandType::bell, 400.0f, 2.5f, 1.5f },
        { BandType::bell, 900.0f, -2.0f, 3.0f },   { BandType::highShelf, 4000.0f, 2.0f, 1.0f },
        { BandType::air, 10000.0f, 3.0f, 1.0f },   { BandType::lowPass, 16000.0f, 0.0f, 1.0f },
    };
    for (int b = 0; b < qm::DynEq::numBands; ++b)
    {
        setBand (tree, b, field::type, (float) bands[b].type);
        setBand (tree, b, field::frequency, bands[b].freq);
        setBand (tree, b, field::gain, bands[b].gain);
        setBand (tree, b, field::q, bands[b].q);
        setBand (tree, b, field::on, 1.0f);
    }
    for (const int b : { 2, 4 })
    {
        setBand (tree, b, field::dynamic, 1.0f);
        dyn.gainChangeDb[b] = -2.0f;
    }
}

// A bass line's fundamental and octave in every ring, with a little of the third harmonic as the
// harmonics' share.
inline void fillRingsWithBass (qm::Scope& scope, double rate)
{
    for (size_t i = 0; i < qm::Scope::size; ++i)
    {
        const double t = (double) i / rate;
        const auto tone = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t)
                                   + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t));
        scope.input[i] = tone;
        scope.output[i] = tone;
        scope.harmonics[i] = (float) (0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * 165.0 * t));
    }
}
} // namespace bench
