/*
 * Builds the demo bass line in two stages: bassLine() turns riff tables into timed notes with
 * levels, and synthesise() mixes each note into a mono buffer as a sum of decaying sine partials.
 * The random levels come from a fixed seed, so every run gives the same notes.
 */
#include "DemoBassLine.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace demo
{
namespace
{
// E minor pentatonic from E1 to A2.
constexpr double scale[] = { 41.20, 49.00, 55.00, 61.74, 73.42, 82.41, 98.00, 110.00 };
constexpr int rest = -1;

// Two-bar riffs in eighth notes: scale degrees, or a rest.
constexpr int riffA[16] = { 0, 0, rest, 5, 4, rest, 3, 2, 1, 1, rest, 2, 3, 4, 5, 7 };
constexpr int riffB[16] = { 0, rest, 0, 4, rest, 4, 3, rest, 2, 2, 3, rest, 6, 5, 4, 3 };

// At 112 beats a minute a beat lasts 0.536 s, so an eighth note is about 0.268 s.
constexpr double eighthSeconds = 60.0 / 112.0 / 2.0;
constexpr double articulation = 0.85; // part of the slot that the note sounds

// Accents fall on notes 4, 13, 22 and so on, counted from 0. An accent draws no random number.
float noteLevel (int index, juce::Random& random)
{
    // Every ninth note is an accent close to full scale; the rest wander over 14 dB.
    if (index % 9 == 4)
        return -1.5f;
    return -22.0f + 14.0f * random.nextFloat();
}

void addPluck (juce::AudioBuffer<float>& out, const Note& note, double sampleRate, std::vector<float>& scratch)
{
    const auto first = (int) std::lround (note.start * sampleRate);
    // A note that runs past the end of the buffer is cut there, and one that starts beyond it is
    // skipped.
    const auto count = std::min ((int) std::lround (note.length * sampleRate), out.getNumSamples() - first);
    if (count <= 0)
        return;

    scratch.assign ((size_t) count, 0.0f);
    // Notes up to about 208 Hz get all 24 partials, which covers the whole scale. Higher notes get
    // fewer, to keep partials below 5 kHz, but at least one.
    const auto harmonics = std::max (1, std::min (24, (int) (5000.0 / note.frequency)));
    const auto attack = 0.002 * sampleRate;
    const auto release = 0.015 * sampleRate;

    for (int k = 1; k <= harmonics; ++k)
    {
        // Upper partials fade faster, as on a plucked string.
        const auto amplitude = 1.0 / k;
        // The decay time falls from 1.2 s for the fundamental to about 0.13 s for partial 24.
        const auto decaySeconds = 1.2 / (1.0 + 0.35 * (k - 1));
        const auto phaseStep = juce::MathConstants<double>::twoPi * note.frequency * k / sampleRate;
        for (int i = 0; i < count; ++i)
            scratch[(size_t) i] += (float) (amplitude * std::exp (-i / (decaySeconds * sampleRate)) * std::sin (phaseStep * i));
    }

    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        // Ramps up over 2 ms and down over 15 ms, which is 96 and 720 samples at 48 kHz, so that
        // notes start and end without a click.
        const auto edge = std::min ({ 1.0, i / attack, (count - i) / release });
        scratch[(size_t) i] *= (float) edge;
        peak = std::max (peak, std::abs (scratch[(size_t) i]));
    }

    // The peak is measured after the ramps, so the scaled note reaches peakDb exactly. A silent
    // note gets zero gain instead of a division by zero.
    const auto gain = peak > 0.0f ? juce::Decibels::decibelsToGain (note.peakDb) / peak : 0.0f;
    out.addFrom (0, first, scratch.data(), count, gain);
}
} // namespace

std::vector<Note> bassLine()
{
    juce::Random random (20240611);
    std::vector<Note> notes;
    // 20 s holds 74 whole slots; the remaining fraction of a slot stays silent.
    const auto slots = (int) (lengthSeconds / eighthSeconds);

    for (int slot = 0; slot < slots; ++slot)
    {
        // Each riff fills 16 slots, and the third of every four passes is riffB: A, A, B, A, then
        // the start of A again.
        const auto& riff = (slot / 16) % 4 == 2 ? riffB : riffA;
        const auto degree = riff[slot % 16];
        if (degree == rest)
            continue;

        auto slotsHeld = 1;
        // A note followed by a rest is held through it, for 0.455 s instead of 0.228 s. The
        // lookahead wraps within the same riff, which holds across a riff change because both
        // riffs begin with a note.
        while (slot + slotsHeld < slots && riff[(slot + slotsHeld) % 16] == rest && slotsHeld < 2)
            ++slotsHeld;

        Note note;
        note.start = slot * eighthSeconds;
        note.length = std::min (slotsHeld * eighthSeconds * articulation, lengthSeconds - note.start);
        note.frequency = scale[degree];
        // The level depends on the count of notes so far, not on the slot, so adding or removing a
        // note shifts the accents and levels after it.
        note.peakDb = noteLevel ((int) notes.size(), random);
        notes.push_back (note);
    }
    return notes;
}

juce::AudioBuffer<float> synthesise (const std::vector<Note>& notes, double rate, double seconds)
{
    juce::AudioBuffer<float> out (1, (int) std::lround (seconds * rate));
    out.clear();
    std::vector<float> scratch;
    for (const auto& note : notes)
        addPluck (out, note, rate, scratch);
    return out;
}
} // namespace demo
