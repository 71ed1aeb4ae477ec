#include "ClickMeasure.h"
#include "MoveTable.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

// Whether a change of setting clicks: each move of the table, made between blocks on a 41 Hz tone
// at three sample rates and three block sizes, must leave the output above 1 kHz around it at or
// under -80 dBFS, or within 3 dB of the steady output where the settings make harmonics. The
// output automated in a ramp of a step per block must stay under -90 dBFS there.
namespace
{
namespace c = test::clicks;

const double sampleRates[] = { 44100.0, 48000.0, 96000.0 };
const int blockSizes[] = { 32, 512, 4096 };

std::string figure (double db)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision (1) << db;
    return out.str();
}

std::string describe (const c::MoveReading& r, double limitDb)
{
    return "around " + figure (r.aroundDb) + " dBFS (steady " + figure (r.beforeDb) + " before, " + figure (r.afterDb)
         + " after; limit " + figure (limitDb) + ")";
}

// One line per move, whether it passes or not: the figures are what the table is for.
std::string report (const std::string& what, double sampleRate, int blockSize, const c::MoveReading& r, double limitDb)
{
    const auto line = what + " at " + std::to_string ((int) sampleRate) + " Hz / " + std::to_string (blockSize) + ": "
                    + describe (r, limitDb);
    std::cout << "[  click   ] " << line << std::endl;
    return line;
}

c::MoveReading worstReading (const c::Row& row, size_t move, double sampleRate, int blockSize)
{
    return c::worstOverPhases (row.tone == c::Tone::sine ? c::phasesPerMove : 1, [&] (int phase)
    {
        const auto recording = c::play (row, move, phase, sampleRate, blockSize);
        const int at = recording.moveStart;
        return c::readMove (c::aboveOneKilohertz (recording.left, sampleRate), at, at, sampleRate);
    });
}

class MoveClicks : public testing::TestWithParam<c::Row>
{
};

TEST_P (MoveClicks, AboveOneKilohertzStaysCleanAroundEachMove)
{
    const auto& row = GetParam();
    for (const double sampleRate : sampleRates)
        for (const int blockSize : blockSizes)
            for (size_t m = 0; m < row.moves.size(); ++m)
            {
                const auto reading = worstReading (row, m, sampleRate, blockSize);
                const auto what = row.name + " move " + std::to_string (m + 1) + " (" + row.moves[m].describe() + ")";
                const auto line = report (what, sampleRate, blockSize, reading, reading.limitDb());
                EXPECT_TRUE (reading.passes()) << line;
            }
}

INSTANTIATE_TEST_SUITE_P (Table, MoveClicks, testing::ValuesIn (c::moveTable()),
                          [] (const testing::TestParamInfo<c::Row>& row) { return row.param.name; });

class AutomatedOutput : public testing::TestWithParam<double>
{
};

TEST_P (AutomatedOutput, RampOfAStepPerBlockStaysUnderMinus90AboveOneKilohertz)
{
    constexpr int blockSize = 512;
    const double sampleRate = GetParam();
    const c::OutputRamp ramp (sampleRate, blockSize);
    const auto output = c::playSine (sampleRate, blockSize, c::recordingLength (ramp.lastStep(), sampleRate, blockSize),
                                     ramp.firstStep(), [&] (BassProcessor& p, int blockStart)
    {
        if (ramp.stepsAt (blockStart))
            test::setParam (p, ids::output, ramp.dbFrom (blockStart));
    });
    const auto reading = c::readMove (c::aboveOneKilohertz (output, sampleRate), ramp.firstStep(), ramp.lastStep(), sampleRate);
    const auto line = report ("Output ramp 0 -> -12 dB over 1 s", sampleRate, blockSize, reading, c::rampDb);
    EXPECT_LE (reading.aroundDb, c::rampDb) << line;
}

INSTANTIATE_TEST_SUITE_P (Rates, AutomatedOutput, testing::ValuesIn (sampleRates),
                          [] (const testing::TestParamInfo<double>& rate) { return std::to_string ((int) rate.param) + "Hz"; });
} // namespace
