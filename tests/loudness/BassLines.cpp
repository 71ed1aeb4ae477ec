#include "BassLines.h"

#include <cmath>
#include <complex>
#include <vector>

namespace lines
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// G major over E1 to B2.
constexpr double pitches[] = { 41.20, 49.00, 55.00, 61.74, 73.42, 82.41, 98.00, 110.00, 123.47 };
constexpr int numPitches = (int) (sizeof (pitches) / sizeof (pitches[0]));

struct Pluck
{
    double start = 0.0, length = 0.0, frequency = 0.0;
    float peakDb = 0.0f;
};

// How a kind of playing sounds: the partials, how fast they fade, the edges of a note, and an
// optional burst of noise at the attack (the thumb on the string, the snap of a pop).
struct Tone
{
    double topHz;            // no partial above this
    double tilt;             // partial k at 1 / k^tilt
    double decaySeconds;     // of the fundamental; higher partials fade faster
    double attackSeconds, releaseSeconds;
    double clickSeconds = 0.0;
    float clickShare = 0.0f; // of the note's peak
};

void addPluck (juce::AudioBuffer<float>& out, const Pluck& note, const Tone& tone, juce::Random& random)
{
    const auto first = (int) std::lround (note.start * sampleRate);
    const int count = std::min ((int) std::lround (note.length * sampleRate), out.getNumSamples() - first);
    if (count <= 0)
        return;

    std::vector<float> v ((size_t) count, 0.0f);
    const int partials = std::max (1, (int) (tone.topHz / note.frequency));
    for (int k = 1; k <= partials; ++k)
    {
        // Each partial a decaying phasor, turned and shrunk by one step per sample.
        const double fade = std::exp (-1.0 / (tone.decaySeconds / (1.0 + 0.5 * (k - 1)) * sampleRate));
        const auto step = std::polar (fade, twoPi * note.frequency * k / sampleRate);
        auto phasor = std::polar (1.0 / std::pow (k, tone.tilt), twoPi * random.nextDouble());
        for (int i = 0; i < count; ++i, phasor *= step)
            v[(size_t) i] += (float) phasor.imag();
    }

    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const double edge = std::min ({ 1.0, i / (tone.attackSeconds * sampleRate), (count - i) / (tone.releaseSeconds * sampleRate) });
        v[(size_t) i] *= (float) edge;
        peak = std::max (peak, std::abs (v[(size_t) i]));
    }
    const int clickLength = std::min (count, (int) (tone.clickSeconds * sampleRate));
    for (int i = 0; i < clickLength; ++i)
        v[(size_t) i] += peak * tone.clickShare * (float) (1.0 - (double) i / clickLength) * (2.0f * random.nextFloat() - 1.0f);

    peak = 0.0f;
    for (float x : v)
        peak = std::max (peak, std::abs (x));
    out.addFrom (0, first, v.data(), count, juce::Decibels::decibelsToGain (note.peakDb) / peak);
}

juce::AudioBuffer<float> render (const std::vector<Pluck>& notes, const Tone& tone, double seconds, float targetRmsDb, juce::int64 seed)
{
    juce::AudioBuffer<float> out (1, (int) std::lround (seconds * sampleRate));
    out.clear();
    juce::Random random (seed);
    for (const auto& note : notes)
        addPluck (out, note, tone, random);
    out.applyGain (juce::Decibels::decibelsToGain (targetRmsDb - rmsDb (out)));
    return out;
}

const Tone fingers { 2500.0, 1.3, 2.5, 0.006, 0.03 };
const Tone thumbAndPop { 6000.0, 0.8, 0.6, 0.0005, 0.012, 0.004, 0.35f };

// Eighths at 96 bpm: a walk of small steps, each note held for one or two eighths, legato.
std::vector<Pluck> walk (double seconds, juce::Random& random)
{
    constexpr double eighth = 60.0 / 96.0 / 2.0;
    std::vector<Pluck> notes;
    int degree = 2;
    for (double t = 0.0; t < seconds;)
    {
        const int slots = random.nextInt (3) == 0 ? 2 : 1;
        degree = juce::jlimit (0, numPitches - 1, degree + random.nextInt (5) - 2);
        notes.push_back ({ t, slots * eighth * 0.95, pitches[degree], -9.0f + 5.0f * random.nextFloat() });
        t += slots * eighth;
    }
    return notes;
}

// Sixteenths at 100 bpm: thumbed roots, popped octaves, ghost notes and rests, all short.
std::vector<Pluck> slapPattern (double seconds, juce::Random& random)
{
    constexpr double sixteenth = 60.0 / 100.0 / 4.0;
    enum { rest, thumb, pop, ghost };
    constexpr int bar[16] = { thumb, rest, ghost, thumb, pop, rest, thumb, ghost, thumb, ghost, rest, pop, thumb, rest, pop, ghost };
    std::vector<Pluck> notes;
    int root = 0;
    for (int slot = 0; slot * sixteenth < seconds; ++slot)
    {
        if (slot % 16 == 0)
            root = random.nextInt (4);
        const double t = slot * sixteenth;
        switch (bar[slot % 16])
        {
            case thumb: notes.push_back ({ t, 0.12, pitches[root], -4.0f + 3.0f * random.nextFloat() }); break;
            case pop: notes.push_back ({ t, 0.09, 2.0 * pitches[root + 2], -2.0f + 2.0f * random.nextFloat() }); break;
            case ghost: notes.push_back ({ t, 0.03, pitches[root], -20.0f + 4.0f * random.nextFloat() }); break;
            default: break;
        }
    }
    return notes;
}
} // namespace

juce::AudioBuffer<float> fingered()
{
    constexpr double seconds = 64.0;
    juce::Random random (1701);
    return render (walk (seconds, random), fingers, seconds, -17.0f, 1702);
}

juce::AudioBuffer<float> slap()
{
    constexpr double seconds = 32.0;
    juce::Random random (2203);
    return render (slapPattern (seconds, random), thumbAndPop, seconds, -30.0f, 2204);
}

juce::AudioBuffer<float> steadyRiff (double seconds)
{
    constexpr double barSeconds = 1.5, quarter = barSeconds / 4.0;
    const std::vector<Pluck> notes { { 0.0, quarter * 0.9, pitches[0], -8.0f },
                                     { quarter, quarter * 0.9, pitches[4], -12.0f },
                                     { 2.0 * quarter, quarter * 0.9, pitches[5], -10.0f },
                                     { 3.0 * quarter, quarter * 0.9, pitches[2], -14.0f } };
    // Every bar the same to the sample, phases included.
    const auto bar = render (notes, fingers, barSeconds, -17.0f, 3301);
    juce::AudioBuffer<float> out (1, (int) std::lround (seconds * sampleRate));
    for (int from = 0; from < out.getNumSamples(); from += bar.getNumSamples())
        out.copyFrom (0, from, bar, 0, 0, std::min (bar.getNumSamples(), out.getNumSamples() - from));
    return out;
}

float rmsDb (const juce::AudioBuffer<float>& line)
{
    return juce::Decibels::gainToDecibels (line.getRMSLevel (0, 0, line.getNumSamples()), -200.0f);
}
} // namespace lines
