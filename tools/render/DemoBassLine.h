#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The built-in demo: a 20-second plucked bass line between 41 and 110 Hz with uneven note levels
// and a few loud accents, so that Low Lock and the compressor have something to even out.
namespace demo
{
constexpr double sampleRate = 48000.0;
constexpr double lengthSeconds = 20.0;
constexpr double lowestHz = 41.2;
constexpr double highestHz = 110.0;

struct Note
{
    double start = 0.0;     // seconds
    double length = 0.0;    // seconds
    double frequency = 0.0; // Hz
    float peakDb = 0.0f;    // the note's peak level, dBFS
};

std::vector<Note> bassLine();

// Mono audio of the notes; each note is scaled so that its own peak is exactly its peakDb.
juce::AudioBuffer<float> synthesise (const std::vector<Note>& notes, double sampleRate, double lengthSeconds);
} // namespace demo
