#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Bass lines that the factory presets were not tuned on, synthesised the same on every run: each
// a mono buffer at 48 kHz scaled to a given RMS level.
namespace lines
{
constexpr double sampleRate = 48000.0;

// Fingered: legato eighths and quarters walking over two octaves, warm plucks whose upper partials
// fade over a second or two, notes within a few dB of each other; 64 s at -17 dBFS RMS.
juce::AudioBuffer<float> fingered();

// Slap and pop: staccato sixteenths, thumbed low notes and popped octaves with bright attacks,
// ghost notes and rests; 32 s at -30 dBFS RMS, played softly or recorded low.
juce::AudioBuffer<float> slap();

// One bar of the fingered line's sound, 1.5 s long, played over and over for `seconds`: every
// 3 s window holds two whole bars, so its short-term loudness stands still.
juce::AudioBuffer<float> steadyRiff (double seconds);

// The level of a buffer's first channel, dBFS.
float rmsDb (const juce::AudioBuffer<float>& line);
} // namespace lines
