#include "CaseNames.h"
#include "ClickMeasure.h"
#include "TestHelpers.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

namespace outputAndLowMoves
{
// Moves of the sub filter, Low Lock and the limiter through the processor, made between blocks as
// a host makes them, on a 41 Hz tone at -12 dBFS with the compressor off: what each move leaves in
// the output above 1 kHz, at three sample rates and three block sizes.
namespace
{
using ParamValues = std::vector<std::pair<const char*, float>>;

constexpr double outputToneHz = 41.2;
constexpr double outputMoveSeconds = 0.75;
constexpr double rampSeconds = 1.0;

struct MoveCase
{
    const char* name;
    ParamValues from, to;
    // Automation: the settings step once per block over rampSeconds from `from` to `to`, which
    // then name the same parameters in the same order.
    bool ramp = false;
};

void PrintTo (const MoveCase& c, std::ostream* out) { *out << c.name; }

// The limiter's ceiling sits at -1 dB unless a move says otherwise, above the tone at any setting
// of the low gain here; -14 dB and lower are into it.
const MoveCase moves[] = {
    { "outputDown12", { { "out", 0.0f } }, { { "out", -12.0f } } },
    { "outputUp12IntoTheCeiling", { { "out", -12.0f } }, { { "out", 12.0f } } },
    { "outputUpWhileLimiting", { { "ceil", -14.0f } }, { { "out", 12.0f } } },
    { "outputDownWhileLimiting", { { "ceil", -14.0f }, { "out", 12.0f } }, { { "out", 0.0f } } },
    { "ceilingDownOntoTheTone", { { "ceil", -1.0f } }, { { "ceil", -18.0f } } },
    { "ceilingUpOffTheTone", { { "ceil", -18.0f } }, { { "ceil", -1.0f } } },
    { "ceilingDeeper", { { "ceil", -14.0f } }, { { "ceil", -18.0f } } },
    { "limiterOffWhileLimiting", { { "ceil", -18.0f } }, { { "lim", 0.0f } } },
    { "limiterOnWhileLimiting", { { "ceil", -18.0f }, { "lim", 0.0f } }, { { "lim", 1.0f } } },
    { "ceilingAndOutputAtOnce", {}, { { "ceil", -18.0f }, { "out", 6.0f } } },
    { "subUp", { { "sub", 20.0f } }, { { "sub", 80.0f } } },
    { "subDown", { { "sub", 80.0f } }, { { "sub", 20.0f } } },
    { "lowGainUp", { { "lowgain", 0.0f } }, { { "lowgain", 6.0f } } },
    { "lowGainDown", { { "lowgain", 6.0f } }, { { "lowgain", -6.0f } } },
    { "lockOffStopsSplitting", { { "lock", 40.0f } }, { { "lock", 0.0f } } },
    { "lockOnStartsSplitting", { { "lock", 0.0f } }, { { "lock", 100.0f } } },
    { "lowGainOnlyStartsSplitting", { { "lock", 0.0f } }, { { "lowgain", 3.0f } } },
    { "lockBypassed", { { "lock", 100.0f }, { "lowgain", 6.0f } }, { { "lockbyp", 1.0f } } },
    { "lockBackFromBypass", { { "lock", 100.0f }, { "lowgain", 6.0f }, { "lockbyp", 1.0f } }, { { "lockbyp", 0.0f } } },
    { "autoGainOff", { { "lock", 100.0f }, { "lowgain", 3.0f } }, { { "lowauto", 0.0f } } },
    { "autoGainOn", { { "lock", 100.0f }, { "lowgain", 3.0f }, { "lowauto", 0.0f } }, { { "lowauto", 1.0f } } },
    { "outputRamp", { { "out", 0.0f } }, { { "out", -12.0f } }, true },
    { "ceilingRampOntoTheTone", { { "ceil", -1.0f } }, { { "ceil", -18.0f } }, true },
    { "subRamp", { { "sub", 20.0f } }, { { "sub", 80.0f } }, true },
    { "lowGainRamp", { { "lowgain", 0.0f } }, { { "lowgain", 6.0f } }, true },
    { "lockRamp", { { "lock", 0.0f } }, { { "lock", 100.0f } }, true },
};

struct RateAndBlock
{
    double sampleRate;
    int blockSize;
};

const RateAndBlock ratesAndBlocks[] = { { 44100.0, 32 }, { 44100.0, 512 }, { 44100.0, 4096 },
                                        { 48000.0, 32 }, { 48000.0, 512 }, { 48000.0, 4096 },
                                        { 96000.0, 32 }, { 96000.0, 512 }, { 96000.0, 4096 } };

void setAll (BassProcessor& p, const ParamValues& settings)
{
    for (const auto& [id, value] : settings)
        test::setParam (p, id, value);
}

void setBetween (BassProcessor& p, const ParamValues& from, const ParamValues& to, double share)
{
    for (size_t i = 0; i < to.size(); ++i)
        test::setParam (p, to[i].first, from[i].second + (float) share * (to[i].second - from[i].second));
}

struct Recording
{
    std::vector<float> left;
    int moveStart = 0, moveEnd = 0; // the first and the last block where the move takes effect
};

// The tone rises from silence over its first 20 ms, so that its start leaves nothing behind, and
// reaches a peak `peakAfter` samples after the move.
float toneAt (int n, int peakAt, double sampleRate)
{
    const double rise = std::min (1.0, n / (0.02 * sampleRate));
    const double shape = 0.5 - 0.5 * std::cos (test::pi * rise);
    return (float) (shape * test::dbToAmplitude (-12.0) * std::cos (2.0 * test::pi * outputToneHz * (n - peakAt) / sampleRate));
}

Recording record (const MoveCase& move, RateAndBlock at, int peakAfter)
{
    BassProcessor processor;
    setAll (processor, { { "compon", 1.0f } });
    setAll (processor, move.from);
    processor.prepareToPlay (at.sampleRate, at.blockSize);

    Recording r;
    const int moveFrom = ((int) (outputMoveSeconds * at.sampleRate) + at.blockSize - 1) / at.blockSize * at.blockSize;
    const int rampLength = move.ramp ? (int) (rampSeconds * at.sampleRate) : 0;
    const int total = moveFrom + rampLength + (int) (0.7 * at.sampleRate);
    r.moveStart = r.moveEnd = moveFrom;
    juce::AudioBuffer<float> buffer (2, at.blockSize);
    for (int start = 0; start < total; start += at.blockSize)
    {
        if (move.ramp && start >= moveFrom && start <= moveFrom + rampLength)
        {
            setBetween (processor, move.from, move.to, (double) (start - moveFrom) / rampLength);
            r.moveEnd = start;
        }
        else if (start == moveFrom)
        {
            setAll (processor, move.to);
        }
        for (int i = 0; i < at.blockSize; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, toneAt (start + i, moveFrom + peakAfter, at.sampleRate));
        test::process (processor, buffer);
        r.left.insert (r.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + at.blockSize);
    }
    return r;
}

// Peaks above 1 kHz: from 10 ms before the move to 450 ms after it, and over steady stretches of
// 200 ms before and after that.
struct Reading
{
    double aroundDb, beforeDb, afterDb;
};

Reading readMove (const Recording& r, double sampleRate)
{
    using namespace test::clicks;
    const auto hf = aboveOneKilohertz (r.left, sampleRate);
    const auto at = [sampleRate] (int from, double seconds) { return from + (int) std::lround (seconds * sampleRate); };
    return { peakDb (hf, at (r.moveStart, -0.01), at (r.moveEnd, 0.45)),
             peakDb (hf, at (r.moveStart, -0.25), at (r.moveStart, -0.05)),
             peakDb (hf, at (r.moveEnd, 0.45), at (r.moveEnd, 0.65)) };
}

class OutputAndLowMoves : public testing::TestWithParam<MoveCase> {};
} // namespace

// At or under -80 dBFS (a ramp of automation, -90), or where the settings make harmonics of their
// own (the limiter at work), within 3 dB of the steady output before or after the move. The tone
// is at a peak or at a zero crossing where the move takes effect.
TEST_P (OutputAndLowMoves, LeaveNothingAboveOneKilohertz)
{
    const auto& move = GetParam();
    for (const auto at : ratesAndBlocks)
    {
        const int quarterPeriod = (int) std::lround (at.sampleRate / outputToneHz / 4.0);
        for (const int peakAfter : { 0, quarterPeriod })
        {
            const auto reading = readMove (record (move, at, peakAfter), at.sampleRate);
            const double cleanDb = move.ramp ? test::clicks::rampDb : test::clicks::cleanDb;
            const double limitDb = std::max (cleanDb, std::max (reading.beforeDb, reading.afterDb) + 3.0);
            EXPECT_LE (reading.aroundDb, limitDb) << at.sampleRate << " Hz, blocks of " << at.blockSize << ", peak "
                                                  << peakAfter << " samples after the move: steady "
                                                  << reading.beforeDb << " dB before, " << reading.afterDb << " dB after";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Moves, OutputAndLowMoves, testing::ValuesIn (moves), test::NameOfCase {});

namespace
{
constexpr double settingsRate = 48000.0;
constexpr int settingsBlock = 512;

// The tone through a processor prepared with `from`, which then changes to `to` after 0.3 s.
std::vector<float> played (const ParamValues& from, const ParamValues& to, int blocks)
{
    BassProcessor processor;
    setAll (processor, { { "compon", 1.0f } });
    setAll (processor, from);
    processor.prepareToPlay (settingsRate, settingsBlock);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, settingsBlock);
    for (int b = 0; b < blocks; ++b)
    {
        if (b * settingsBlock == (int) (0.3 * settingsRate) / settingsBlock * settingsBlock)
            setAll (processor, to);
        for (int i = 0; i < settingsBlock; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, toneAt (b * settingsBlock + i, 0, settingsRate));
        test::process (processor, buffer);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + settingsBlock);
    }
    return out;
}

struct SettingArrival
{
    const char* name;
    ParamValues from, to;
};
} // namespace

// Once a move is through, the output is that of a processor that had its settings from the start,
// to the bit: the moves here leave every state they pass through as the other processor has it.
TEST (OutputAndLowSettings, MovesEndOnTheOutputOfTheirTargets)
{
    const SettingArrival cases[] = {
        { "output", { { "out", 0.0f } }, { { "out", -12.0f } } },
        { "ceiling above the tone", { { "ceil", -1.0f } }, { { "ceil", -6.0f } } },
        { "limiter off below the ceiling", { { "lim", 1.0f } }, { { "lim", 0.0f } } },
        { "low gain", { { "lowgain", 0.0f } }, { { "lowgain", 6.0f } } },
        { "low gain alone starts splitting", { { "lock", 0.0f }, { "lowgain", 0.0f } }, { { "lowgain", 3.0f } } },
        { "low gain alone stops splitting", { { "lock", 0.0f }, { "lowgain", 3.0f } }, { { "lowgain", 0.0f } } },
        { "automatic gain off", { { "lowauto", 1.0f } }, { { "lowauto", 0.0f } } },
    };
    constexpr int blocks = 100; // a second; the last 0.2 s are compared
    const auto compared = (size_t) (0.2 * settingsRate);
    for (const auto& c : cases)
    {
        ParamValues target = c.from;
        target.insert (target.end(), c.to.begin(), c.to.end());
        const auto moved = played (c.from, c.to, blocks);
        const auto still = played (target, {}, blocks);
        EXPECT_TRUE (std::equal (moved.end() - (long) compared, moved.end(), still.end() - (long) compared)) << c.name;
    }
}

// Whatever was set and played before, the first block after prepareToPlay starts at the settings
// as they are then.
TEST (OutputAndLowSettings, FirstBlockAfterPrepareStartsAtTheSettings)
{
    const ParamValues before { { "out", 6.0f }, { "ceil", -1.0f }, { "lim", 1.0f }, { "sub", 20.0f },
                            { "lowgain", 0.0f }, { "lock", 0.0f }, { "lowauto", 1.0f }, { "lockbyp", 0.0f } };
    const ParamValues after { { "out", -6.0f }, { "ceil", -14.0f }, { "lim", 1.0f }, { "sub", 60.0f },
                           { "lowgain", 4.0f }, { "lock", 70.0f }, { "lowauto", 0.0f }, { "lockbyp", 0.0f } };
    BassProcessor replayed, fresh;
    for (auto* p : { &replayed, &fresh })
        setAll (*p, { { "compon", 1.0f } });
    setAll (replayed, before);
    replayed.prepareToPlay (settingsRate, settingsBlock);
    juce::AudioBuffer<float> buffer (2, settingsBlock);
    for (int b = 0; b < 20; ++b)
    {
        for (int i = 0; i < settingsBlock; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, toneAt (b * settingsBlock + i, 0, settingsRate));
        test::process (replayed, buffer);
    }

    setAll (replayed, after);
    setAll (fresh, after);
    for (auto* p : { &replayed, &fresh })
        p->prepareToPlay (settingsRate, settingsBlock);
    for (int b = 0; b < 4; ++b)
    {
        for (int i = 0; i < settingsBlock; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.25f * (float) std::sin (0.005 * (b * settingsBlock + i)));
        auto copy = buffer;
        test::process (replayed, buffer);
        test::process (fresh, copy);
        ASSERT_TRUE (test::sameSamples (buffer, copy)) << "block " << b;
    }
}
} // namespace outputAndLowMoves
