/*
 * Defines a beat that ignores its arguments and a destructor with no work of its own.
 */
#include "dsp/BassHeartbeat.h"

namespace qm
{
BassHeartbeat::~BassHeartbeat() = default;

void BassHeartbeat::beat (const float* const* channels, int numChannels, int numSamples, double sampleRate) noexcept
{
    (void) channels; (void) numChannels; (void) numSamples; (void) sampleRate;
}
} // namespace qm
