#pragma once

#include "dsp/FreeEq.h"
#include "processor/ParamIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace bench
{
// Sets one equaliser band field in its own units (choices by index), the way a host would.
inline void setBand (juce::AudioProcessorValueTreeState& tree, int band, const char* name, float value)
{
    auto* param = tree.getParameter (qm::FreeEq::pid (band, name, ids::eqPrefix));
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}
} // namespace bench
