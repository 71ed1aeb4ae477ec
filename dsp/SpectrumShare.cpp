/*
 * Keeps a reference to the scope, which must therefore outlive this object, and moves the label
 * in; prepare ignores its arguments.
 */
#include "dsp/SpectrumShare.h"

namespace qm
{
SpectrumShare::SpectrumShare (Scope& s, juce::String l) : scope (s), label (std::move (l)) {}

SpectrumShare::~SpectrumShare() = default;

void SpectrumShare::prepare (double sampleRate, juce::AudioProcessorValueTreeState& tree)
{
    (void) sampleRate; (void) tree;
}

void SpectrumShare::timerCallback() {}
} // namespace qm
