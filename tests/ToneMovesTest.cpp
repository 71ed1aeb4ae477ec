#include "CaseNames.h"
#include "ClickMeasure.h"
#include "DemoBassLine.h"
#include "TestHelpers.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The harmonic zones and the drive heard through the processor while their settings move, as a
// host moves them between blocks: above 1 kHz, where a bass has next to nothing of its own, the
// output around a move stays within 3 dB of what the settings before and after give standing still,
// and at or under -80 dBFS where those give nothing there.
namespace toneMoves
{
namespace
{
struct Setting
{
    const char* id;
    float value;
};
using Settings = std::vector<Setting>;

struct Move
{
    const char* name;
    Settings base; // for the whole run
    Settings from, to;
    double rampSeconds = 0.0; // 0: one step; else a step every block along a straight line
};

// The settings a share of the way from `from` to `to`, which name the same settings in the same order.
Settings between (const Settings& from, const Settings& to, double share)
{
    Settings out = to;
    for (size_t k = 0; k < out.size(); ++k)
        out[k].value = (float) (from[k].value + share * (to[k].value - from[k].value));
    return out;
}

void apply (BassProcessor& p, const Settings& settings)
{
    for (const auto& s : settings)
        test::setParam (p, s.id, s.value);
}

// A run through the processor: it starts at `start` (set before playing), and the settings of the
// last change at or before a block's first sample are in place for the block.
struct Run
{
    Settings base, start;
    std::vector<std::pair<size_t, Settings>> changes;
};

std::vector<float> render (const Run& run, const std::vector<float>& input, double rate, int blockSize)
{
    BassProcessor p;
    apply (p, run.base);
    apply (p, run.start);
    p.prepareToPlay (rate, blockSize);

    std::vector<float> out (input.size());
    juce::AudioBuffer<float> block (2, blockSize);
    size_t next = 0;
    for (size_t from = 0; from < input.size(); from += (size_t) blockSize)
    {
        while (next < run.changes.size() && run.changes[next].first <= from)
            apply (p, run.changes[next++].second);
        const int length = (int) std::min ((size_t) blockSize, input.size() - from);
        block.setSize (2, length, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input.data() + from, length);
        test::process (p, block);
        std::copy_n (block.getReadPointer (0), length, out.begin() + (long) from);
    }
    return out;
}

// The changes of a move made at sample `at`: one step, or a step every block of the ramp.
void addMove (Run& run, const Move& m, const Settings& from, const Settings& to, size_t at, double rate, int blockSize)
{
    const auto rampSamples = (size_t) (m.rampSeconds * rate);
    if (rampSamples == 0)
    {
        run.changes.push_back ({ at, to });
        return;
    }
    for (size_t done = 0; done < rampSamples; done += (size_t) blockSize)
    {
        const double share = std::min (1.0, (double) (done + (size_t) blockSize) / (double) rampSamples);
        run.changes.push_back ({ at + done, between (from, to, share) });
    }
}

size_t onBlock (double seconds, double rate, int blockSize)
{
    const auto sample = (size_t) (seconds * rate);
    return (sample + (size_t) blockSize - 1) / (size_t) blockSize * (size_t) blockSize;
}

// Runs the move there and back at moveSeconds[0] and [1], and the settings before and after standing
// still, and checks the output above 1 kHz around each move.
void expectCleanMoves (const Move& m, const std::vector<float>& input, const double (&moveSeconds)[2], double rate,
                       int blockSize)
{
    const size_t at[2] { onBlock (moveSeconds[0], rate, blockSize), onBlock (moveSeconds[1], rate, blockSize) };
    Run moving { m.base, m.from, {} };
    addMove (moving, m, m.from, m.to, at[0], rate, blockSize);
    addMove (moving, m, m.to, m.from, at[1], rate, blockSize);

    const auto moved = test::clicks::aboveOneKilohertz (render (moving, input, rate, blockSize), rate);
    const auto stillFrom = test::clicks::aboveOneKilohertz (render ({ m.base, m.from, {} }, input, rate, blockSize), rate);
    const auto stillTo = test::clicks::aboveOneKilohertz (render ({ m.base, m.to, {} }, input, rate, blockSize), rate);

    constexpr double before = 0.005, after = 0.1, allowedDb = 3.0;
    for (const size_t move : at)
    {
        const double span = m.rampSeconds + after;
        const double still = std::max (test::clicks::peakAroundDb (stillFrom, move, rate, before, span),
                                       test::clicks::peakAroundDb (stillTo, move, rate, before, span));
        EXPECT_LE (test::clicks::peakAroundDb (moved, move, rate, before, span), std::max (test::clicks::cleanDb, still + allowedDb))
            << m.name << " at " << rate << " Hz in blocks of " << blockSize << ", move at sample " << move
            << "; standing still " << still << " dBFS";
    }
}

const Settings noCompressor { { "compon", 1.0f } };
const Settings zonesOn { { "compon", 1.0f }, { "ha1", 100.0f }, { "ha2", 60.0f }, { "ha3", 40.0f }, { "ha4", 30.0f } };
const Settings drivenAt60 { { "compon", 1.0f }, { "drive", 60.0f } };
const Settings drivenGently { { "compon", 1.0f }, { "drive", 3.0f } };

const Move moves[] = {
    { "zoneComesIn", noCompressor, { { "ha2", 0.0f } }, { { "ha2", 100.0f } } },
    { "zoneBelow1kHzComesIn", noCompressor, { { "ha1", 0.0f } }, { { "ha1", 100.0f } } },
    { "zoneAmount", zonesOn, { { "ha2", 20.0f } }, { { "ha2", 100.0f } } },
    { "mixDown", zonesOn, { { "harm", 100.0f } }, { { "harm", 20.0f } } },
    { "mixFromNothing", zonesOn, { { "harm", 0.0f } }, { { "harm", 100.0f } } },
    { "harmonicsBypassed", zonesOn, { { "harmbyp", 0.0f } }, { { "harmbyp", 1.0f } } },
    { "splitAcrossTheOthers", zonesOn, { { "hz1", 250.0f } }, { { "hz1", 3000.0f } } },
    { "splitInPlace", zonesOn, { { "hz2", 700.0f } }, { { "hz2", 400.0f } } },
    { "splitOfALowZone", { { "compon", 1.0f }, { "ha1", 100.0f } }, { { "hz1", 250.0f } }, { { "hz1", 500.0f } } },
    { "splitAutomated", zonesOn, { { "hz1", 250.0f } }, { { "hz1", 3000.0f } }, 0.2 },
    { "driveComesIn", noCompressor, { { "drive", 0.0f } }, { { "drive", 60.0f } } },
    { "driveHarder", noCompressor, { { "drive", 20.0f } }, { { "drive", 90.0f } } },
    { "driveGently", noCompressor, { { "drive", 0.0f } }, { { "drive", 3.0f } } },
    { "driveAutomated", noCompressor, { { "drive", 0.0f } }, { { "drive", 60.0f } }, 0.2 },
    { "driveBypassed", drivenAt60, { { "drivebyp", 0.0f } }, { { "drivebyp", 1.0f } } },
    { "lowLimitTakesItsFilterIn", drivenAt60, { { "drvlo", 30.0f } }, { { "drvlo", 200.0f } } },
    { "lowLimitAcrossTheTone", drivenAt60, { { "drvlo", 60.0f } }, { { "drvlo", 400.0f } } },
    { "highLimitTakesItsFilterIn", drivenAt60, { { "drvhi", 20000.0f } }, { { "drvhi", 1000.0f } } },
    { "highLimitAtThreePercent", drivenGently, { { "drvhi", 2000.0f } }, { { "drvhi", 200.0f } } },
    { "lowLimitAtThreePercent", drivenGently, { { "drvlo", 40.0f } }, { { "drvlo", 300.0f } } },
    // A drive on its way out keeps its band: opening the band onto the tone on the way would drive it.
    { "driveOutAsItsBandOpensOntoTheTone", { { "compon", 1.0f }, { "drvhi", 5000.0f } },
      { { "drive", 100.0f }, { "drvlo", 300.0f } }, { { "drive", 0.0f }, { "drvlo", 30.0f } } },
    { "zonesAndDrivingTogether", zonesOn, { { "drive", 0.0f }, { "hz2", 700.0f } },
      { { "drive", 40.0f }, { "hz2", 1500.0f } } },
};

class ToneMoves : public testing::TestWithParam<Move> {};

// A 41 Hz sine at -12 dBFS.
TEST_P (ToneMoves, StayCleanAbove1kHzOnALowTone)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto tone = test::sine (41.0, rate, test::dbToAmplitude (-12.0), (int) (1.4 * rate));
        for (const int blockSize : { 32, 512, 4096 })
            expectCleanMoves (GetParam(), tone, { 0.4, 0.8 }, rate, blockSize);
    }
}

// The plucked notes of the demo, moved in the middle of two long notes.
TEST_P (ToneMoves, StayCleanAbove1kHzOnABassLine)
{
    const auto notes = demo::bassLine();
    std::vector<double> moveTimes;
    for (const auto& note : notes)
        if (note.length > 0.4 && moveTimes.size() < 2)
            moveTimes.push_back (note.start + 0.12);
    ASSERT_EQ (moveTimes.size(), 2u);

    const auto line = demo::synthesise (notes, demo::sampleRate, moveTimes[1] + 0.6);
    const std::vector<float> input (line.getReadPointer (0), line.getReadPointer (0) + line.getNumSamples());
    for (const int blockSize : { 32, 512, 4096 })
        expectCleanMoves (GetParam(), input, { moveTimes[0], moveTimes[1] }, demo::sampleRate, blockSize);
}

INSTANTIATE_TEST_SUITE_P (Moves, ToneMoves, testing::ValuesIn (moves), test::NameOfCase {});

// Hosts set a project's values between preparing and playing, or prepare again after a block at
// other values: either way the first block plays the settings, with nothing gliding from before.
TEST (ToneMovesOnStart, TheFirstBlockAfterPreparingPlaysTheSettings)
{
    const Settings project { { "harm", 70.0f }, { "ha1", 80.0f }, { "ha3", 100.0f }, { "hz1", 1200.0f },
                             { "drive", 45.0f }, { "drvlo", 90.0f }, { "drvhi", 4000.0f } };
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    const auto tone = test::sine (55.0, rate, 0.3f, 4 * blockSize);

    const auto playFrom = [&] (BassProcessor& p)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> block (2, blockSize);
        for (int from = 0; from < (int) tone.size(); from += blockSize)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, tone.data() + from, blockSize);
            test::process (p, block);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        }
        return out;
    };

    BassProcessor setFirst;
    apply (setFirst, project);
    setFirst.prepareToPlay (rate, blockSize);
    const auto expected = playFrom (setFirst);

    BassProcessor setAfterPreparing;
    setAfterPreparing.prepareToPlay (rate, blockSize);
    apply (setAfterPreparing, project);
    EXPECT_EQ (playFrom (setAfterPreparing), expected);

    BassProcessor preparedAgain;
    preparedAgain.prepareToPlay (rate, blockSize);
    playFrom (preparedAgain);
    apply (preparedAgain, project);
    preparedAgain.prepareToPlay (rate, blockSize);
    EXPECT_EQ (playFrom (preparedAgain), expected);
}
} // namespace
} // namespace toneMoves
