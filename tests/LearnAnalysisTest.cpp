#include "stages/LearnAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int size = LearnCapture::capacity;
constexpr auto clean = Compressor::clean;
constexpr auto vox = Compressor::vox;
constexpr auto opto = Compressor::opto;
constexpr auto fet = Compressor::fet;

// One listening pass, one level in dB per millisecond.
struct Pass
{
    float db[size];

    explicit Pass (float fillDb = -120.0f) { std::fill (db, db + size, fillDb); }

    Pass& set (int from, int count, float value)
    {
        std::fill (db + from, db + from + count, value);
        return *this;
    }

    LearnOutcome analyse (Compressor::Style style = vox) const { return analyseLearn (db, style); }
};

constexpr float noteBaseDb = -40.0f;
constexpr int noteGapMs = 50;

// Notes over a -40 dB floor: a rise that is linear in amplitude over rampMs up to 0 dB at the
// onset, then a fall that is linear in dB (10 dB per decayMs), until 50 ms before the next note.
Pass notes (const std::vector<int>& onsets, int rampMs, float decayMs, int lastNoteMs = 3000)
{
    Pass pass (noteBaseDb);
    const float base = std::pow (10.0f, noteBaseDb / 20.0f);
    for (size_t n = 0; n < onsets.size(); ++n)
    {
        const int onset = onsets[n];
        for (int t = 0; t < rampMs; ++t)
            pass.db[onset - rampMs + t] = 20.0f * std::log10 (base + (1.0f - base) * (float) t / (float) rampMs);
        pass.db[onset] = 0.0f;

        const int end = n + 1 < onsets.size() ? onsets[n + 1] - noteGapMs : std::min (size, onset + lastNoteMs);
        for (int m = 1; onset + m < end; ++m)
            pass.db[onset + m] = -10.0f * (float) m / decayMs;
    }
    return pass;
}

std::vector<int> evenlySpaced (int first, int spacing)
{
    std::vector<int> onsets;
    for (int i = first; i < size - 200; i += spacing)
        onsets.push_back (i);
    return onsets;
}
} // namespace

TEST (LearnAnalysis, WritesNothingWhenTooQuietOrTooShort)
{
    struct Case
    {
        const char* name;
        Pass pass;
        bool writes;
    };
    const Case cases[] = {
        { "silence", Pass(), false },
        { "loudest millisecond just below -60 dB", Pass().set (1000, 1000, -60.05f), false },
        { "loudest millisecond at -60 dB", Pass().set (1000, 1000, -60.0f), true },
        { "299 values within 45 dB of the peak", Pass().set (0, 299, -10.0f), false },
        { "300 values within 45 dB of the peak", Pass().set (0, 300, -10.0f), true },
        { "values exactly 45 dB down are not counted", Pass().set (0, 299, -10.0f).set (299, 2000, -55.0f), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.pass.analyse().write, c.writes) << c.name;
}

TEST (LearnAnalysis, SteadyToneGivesLongestAttackAndDefaultRelease)
{
    const auto outcome = Pass (-12.0f).analyse();
    ASSERT_TRUE (outcome.write);
    EXPECT_FLOAT_EQ (outcome.result.attackMs, 25.0f);
    EXPECT_FLOAT_EQ (outcome.result.releaseMs, 300.0f);
    EXPECT_FLOAT_EQ (outcome.result.thresholdDb, -20.0f);
    EXPECT_FLOAT_EQ (outcome.result.ratio, 2.0f);
}

TEST (LearnAnalysis, ThresholdAndRatioFollowTheActiveLevelDistribution)
{
    struct Case
    {
        float p95, p50, thresholdDb, ratio;
    };
    const Case cases[] = {
        { -10.0f, -25.0f, -18.0f, 5.0f },
        { 0.0f, -40.0f, -8.0f, 6.0f },     // ratio capped
        { 12.0f, 12.0f, 0.0f, 2.0f },      // threshold capped
        { -55.0f, -58.0f, -60.0f, 2.6f },  // threshold at its floor
    };
    for (const auto& c : cases)
    {
        // 1000 quiet values outside the active range, then 2000 at p50, 1800 at p95 and 200 above:
        // among the 4000 active values index 1999 is p50 and index 3799 is p95.
        Pass pass;
        pass.set (1000, 2000, c.p50).set (3000, 1800, c.p95).set (4800, 200, c.p95 + 1.0f);

        const auto outcome = pass.analyse();
        ASSERT_TRUE (outcome.write) << c.p95;
        EXPECT_NEAR (outcome.result.thresholdDb, c.thresholdDb, 1.0e-4f) << c.p95;
        EXPECT_NEAR (outcome.result.ratio, c.ratio, 1.0e-4f) << c.p95;
    }
}

TEST (LearnAnalysis, AttackIsOneAndAHalfTimesTheRampAndRespectsTheStyleMinimum)
{
    // A rise linear in amplitude takes half its length from 25 % to 75 %; the learned attack is
    // three times that span, so 1.5 times the ramp. A jump counts as a 1 ms span.
    struct Case
    {
        Compressor::Style style;
        int rampMs;
        float attackMs;
    };
    const Case cases[] = {
        { vox, 0, 3.0f },  { clean, 0, 3.0f }, { fet, 0, 3.0f },   { opto, 0, 10.0f },
        { vox, 6, 9.0f },  { opto, 6, 10.0f }, { vox, 10, 15.0f }, { opto, 10, 15.0f },
        { fet, 14, 21.0f }, { vox, 18, 25.0f },
    };
    for (const auto& c : cases)
    {
        const auto outcome = notes (evenlySpaced (100, 300), c.rampMs, 100.0f).analyse (c.style);
        ASSERT_TRUE (outcome.write);
        EXPECT_FLOAT_EQ (outcome.result.attackMs, c.attackMs) << "style " << c.style << ", ramp " << c.rampMs;
    }
}

TEST (LearnAnalysis, ReleaseIsTheShorterOfNoteSpacingAndDecay)
{
    struct Case
    {
        const char* name;
        std::vector<int> onsets;
        float decayMs;
        float releaseMs;
    };
    const Case cases[] = {
        { "decay shorter than 0.6 x spacing", evenlySpaced (100, 250), 100.0f, 100.0f },
        { "notes cut before they decay", evenlySpaced (100, 250), 1000.0f, 150.0f },
        { "wider spacing", evenlySpaced (100, 500), 2000.0f, 300.0f },
        { "lower median of alternating spacings", { 100, 300, 600, 800, 1100 }, 5000.0f, 120.0f },
        { "single note: no interval", { 100 }, 500.0f, 360.0f },
        { "short release is raised to 40 ms", evenlySpaced (100, 100), 30.0f, 40.0f },
        { "long release is capped at 1200 ms", { 200, 3000 }, 100000.0f, 1200.0f },
    };
    for (const auto& c : cases)
    {
        const auto outcome = notes (c.onsets, 10, c.decayMs).analyse();
        ASSERT_TRUE (outcome.write) << c.name;
        EXPECT_FLOAT_EQ (outcome.result.releaseMs, c.releaseMs) << c.name;
    }
}
