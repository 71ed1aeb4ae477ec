#include "BassLines.h"
#include "LineRender.h"
#include "Loudness.h"

#include "../CaseNames.h"
#include "../KickBursts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace
{
using lines::blockSize;
using lines::sampleRate;
using lines::second;

// Silence of `seconds`, then `rest`, appended to a line.
juce::AudioBuffer<float> then (const juce::AudioBuffer<float>& line, double seconds, const juce::AudioBuffer<float>& rest = {})
{
    const int gap = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> out (1, line.getNumSamples() + gap + rest.getNumSamples());
    out.clear();
    out.copyFrom (0, 0, line, 0, 0, line.getNumSamples());
    if (rest.getNumSamples() > 0)
        out.copyFrom (0, line.getNumSamples() + gap, rest, 0, 0, rest.getNumSamples());
    return out;
}

juce::AudioBuffer<float> scaled (juce::AudioBuffer<float> line, float rmsDb)
{
    line.applyGain (juce::Decibels::decibelsToGain (rmsDb - lines::rmsDb (line)));
    return line;
}

// The first note of the fingered line, and the start of the next.
juce::AudioBuffer<float> singleNote()
{
    return lines::opening (lines::fingered(), 0.6);
}

struct Edge
{
    std::string name;
    std::function<juce::AudioBuffer<float>()> line; // made by the case that plays it
    std::function<void (BassProcessor&)> setUp;
    std::function<float (int)> key; // on the sidechain, or none
    // Over the line's last `checkedSeconds`: where the trim may be, and how far it may move, dB.
    double checkedSeconds;
    float lowestDb, highestDb, spreadDb;
    bool matchesTheInput; // over the last 20 s, by the reference meter
};

const auto kicks = [] (int n) { return test::KickBursts { 0, 28800 }.at (n); };
const auto asItComes = [] (BassProcessor&) {};

const Edge edges[] = {
    // Nothing comes in: nothing is measured, the trim never leaves 0 dB.
    { "Silence", [] { return then ({}, 20.0); }, asItComes, {}, 20.0, 0.0f, 0.0f, 0.0f, false },
    // The trim settled on the line (the chain's make-up) holds through 19 s of silence, exactly.
    { "SilenceAfterTheLine", [] { return then (lines::opening (lines::fingered(), 10.0), 20.0); }, asItComes, {}, 19.0, -5.0f, -3.5f, 0.0f, false },
    // One note after the long rest moves the trim by a fraction of a dB, if at all.
    { "OneNoteAfterALongRest", [] { return then (lines::opening (lines::fingered(), 10.0), 20.0, singleNote()); }, asItComes, {}, 19.6, -5.0f, -3.5f, 0.3f, false },
    // At -60 dBFS the chain only adds its make-up: the trim takes it off, as loud as it came.
    { "VeryQuietLine", [] { return scaled (lines::fingered(), -60.0f); }, asItComes, {}, 20.0, -5.5f, -3.5f, 0.5f, true },
    // Under -70 LUFS nothing counts.
    { "BelowTheGate", [] { return scaled (lines::fingered(), -78.0f); }, asItComes, {}, 60.0, 0.0f, 0.0f, 0.0f, false },
    // Ducked under a kick every 0.6 s by a compressor whose make-up adds 12.6 dB: the trim takes
    // off what the ducking leaves of the make-up, slowly, and does not follow the kicks.
    { "KeyedByKicks", lines::fingered,
      [] (BassProcessor& p)
      {
          test::setParam (p, ids::sideChainKey, 1.0f);
          test::setParam (p, ids::threshold, -40.0f);
          test::setParam (p, ids::ratio, 10.0f);
      },
      kicks, 20.0, -13.0f, -9.0f, 1.0f, true },
    // A ceiling that takes up to 6 dB off the line's peaks: the trim makes up for what the limiter
    // takes off the loudness as well, riding with the material a little.
    { "CeilingTakesSeveralDb", lines::fingered, [] (BassProcessor& p) { test::setParam (p, ids::ceiling, -10.0f); }, {},
      20.0, -5.5f, -2.0f, 2.0f, true },
};

class LevelMatchAtTheEdges : public ::testing::TestWithParam<Edge>
{
};
} // namespace

// The trim stays where it belongs and never jumps: it moves at most 10 dB per second, stays far
// from the 18 dB it may reach and close to where the chain needs it, holds through silence, and
// where the line plays on, the output is as loud as the input.
TEST_P (LevelMatchAtTheEdges, TheTrimNeitherJumpsNorRunsOff)
{
    const auto& e = GetParam();
    const auto line = e.line();
    BassProcessor processor;
    test::setParam (processor, ids::levelMatch, 1.0f);
    e.setUp (processor);
    const auto noChange = [] (int) {};
    const auto r = e.key ? lines::render (processor, line, sampleRate, blockSize, noChange, e.key)
                         : lines::render (processor, line, sampleRate, blockSize, noChange);

    const double blockSeconds = blockSize / sampleRate;
    float fastest = 0.0f, lowest = 100.0f, highest = -100.0f;
    const auto checkedFrom = r.trimDb.size() - (size_t) (e.checkedSeconds / blockSeconds);
    for (size_t b = 1; b < r.trimDb.size(); ++b)
    {
        fastest = std::max (fastest, std::abs (r.trimDb[b] - r.trimDb[b - 1]) / (float) blockSeconds);
        if (b >= checkedFrom)
            lowest = std::min (lowest, r.trimDb[b]), highest = std::max (highest, r.trimDb[b]);
    }
    EXPECT_LE (fastest, 10.0f) << e.name;
    EXPECT_GE (lowest, e.lowestDb) << e.name;
    EXPECT_LE (highest, e.highestDb) << e.name;
    EXPECT_LE (highest - lowest, e.spreadDb) << e.name;

    if (e.matchesTheInput)
    {
        const int from = line.getNumSamples() - 20 * second;
        const double in = loudness::integrated (line, from, line.getNumSamples());
        const double out = loudness::integrated (loudness::firstChannel (r.output), from, line.getNumSamples());
        EXPECT_NEAR (out, in, 0.5) << e.name;
        std::printf ("%-22s input %6.2f LUFS, output %6.2f, limiter up to %.1f dB\n", e.name.c_str(), in, out, r.limiterDb);
    }
    std::printf ("%-22s trim over the last %4.1f s from %+6.2f to %+6.2f dB, fastest %.2f dB/s\n", e.name.c_str(), e.checkedSeconds,
                 lowest, highest, fastest);
}

INSTANTIATE_TEST_SUITE_P (Edges, LevelMatchAtTheEdges, ::testing::ValuesIn (edges), test::NameOfCase {});

// Bypassed for 4 s, the dry signal is as loud as the matched one, the trim holds, and coming back
// the output is matched at once, with no new ride.
TEST (LevelMatchWhileBypassed, HoldsItsTrimAndComesBackMatched)
{
    const auto riff = lines::steadyRiff (20.0);
    const int bypassAt = 8 * second, backAt = 12 * second;
    BassProcessor processor;
    test::setParam (processor, ids::levelMatch, 1.0f);
    const auto r = lines::render (processor, riff, sampleRate, blockSize, [&] (int from)
    {
        if (from == bypassAt || from == backAt)
            test::setParam (processor, ids::bypass, from == bypassAt ? 1.0f : 0.0f);
    });

    const auto out = loudness::firstChannel (r.output);
    const double matched = loudness::shortTerm (out, bypassAt);
    EXPECT_NEAR (loudness::shortTerm (out, backAt), matched, 0.5) << "the dry signal";
    EXPECT_NEAR (loudness::shortTerm (out, backAt + 3 * second), matched, 0.5) << "the first 3 s back";
    const float held = r.trimAt (bypassAt - 1);
    for (int i = bypassAt; i < backAt + second / 2; i += blockSize)
        EXPECT_NEAR (r.trimAt (i), held, 0.1f) << i;
}
