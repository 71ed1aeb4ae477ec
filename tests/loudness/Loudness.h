#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The reference meter: libebur128, which measures as ITU-R BS.1770 and EBU R 128 define, over
// the channels of a buffer (one channel: a mono track).
namespace loudness
{
// Integrated (gated) loudness of the samples [from, to), LUFS.
double integrated (const juce::AudioBuffer<float>& audio, int from, int to, double sampleRate = 48000.0);

// Short-term loudness, over the 3 s that end at sample `end`, LUFS.
double shortTerm (const juce::AudioBuffer<float>& audio, int end, double sampleRate = 48000.0);

// The first channel alone, as a buffer that refers to it.
juce::AudioBuffer<float> firstChannel (const juce::AudioBuffer<float>& audio);
} // namespace loudness
