#include "dsp/Glide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<float> stepsOf (qm::Glide& glide, int n)
{
    std::vector<float> values ((size_t) n);
    glide.run (values.data(), n);
    return values;
}

// The largest change of speed from one step to the next, relative to the distance travelled per
// step on average: a corner shows as a change as large as the speed itself.
double largestBend (const std::vector<float>& v, double distance, int length)
{
    double bend = 0.0;
    for (size_t i = 2; i < v.size(); ++i)
        bend = std::max (bend, std::abs ((double) v[i] - 2.0 * v[i - 1] + v[i - 2]));
    return bend / (std::abs (distance) / length);
}
} // namespace

TEST (Glide, ArrivesOnItsTargetToTheBitAndStaysThere)
{
    struct Case { float from, to; int length; };
    const Case cases[] = { { 1.0f, 0.251189f, 960 }, { 0.0f, 1.0f, 1 }, { -3.0f, 7.1f, 37 }, { 0.1f, 0.1000001f, 500 } };
    for (const auto& c : cases)
    {
        qm::Glide glide;
        glide.setLength (c.length);
        glide.jumpTo (c.from);
        glide.glideTo (c.to);
        ASSERT_TRUE (glide.moving());
        const auto values = stepsOf (glide, c.length + 10);
        for (int i = 0; i < c.length - 1; ++i)
            EXPECT_LE (std::abs (values[(size_t) i] - c.from), std::abs (c.to - c.from)) << c.length << " step " << i;
        for (int i = c.length - 1; i < c.length + 10; ++i)
            EXPECT_EQ (values[(size_t) i], c.to) << c.length << " step " << i;
        EXPECT_FALSE (glide.moving());
        EXPECT_EQ (glide.remaining(), 0);
    }
}

TEST (Glide, AtRestTheValueIsTheTargetItself)
{
    qm::Glide glide;
    glide.setLength (100);
    glide.jumpTo (0.7f);
    glide.glideTo (0.7f);
    EXPECT_FALSE (glide.moving());
    for (const float v : stepsOf (glide, 50))
        EXPECT_EQ (v, 0.7f);
}

// Leaving and arriving at rest, never past the target: the first and last steps are the smallest.
TEST (Glide, LeavesAndArrivesWithoutACorner)
{
    constexpr int length = 1000;
    qm::Glide glide;
    glide.setLength (length);
    glide.jumpTo (1.0f);
    glide.glideTo (0.0f);
    const auto values = stepsOf (glide, length);
    EXPECT_LT (1.0f - values.front(), 1.0e-5f);
    EXPECT_LT (values[length - 2], 1.0e-5f);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LE (values[i], values[i - 1]) << i;
    EXPECT_NEAR (values[length / 2 - 1], 0.5f, 1.0e-6f);
    EXPECT_LT (largestBend (values, 1.0, length), 0.01);
}

// Automation that steps once per block: each new target bends the curve where it stands, at the
// speed it had, so the whole ramp is as smooth as one glide.
TEST (Glide, ATargetThatMovesOnTheWayBendsTheCurveWithoutACorner)
{
    for (const int stepsPerTarget : { 1, 32, 512, 4096 })
    {
        constexpr int length = 960;
        qm::Glide glide;
        glide.setLength (length);
        glide.jumpTo (0.0f);
        std::vector<float> values;
        constexpr int targets = 40;
        for (int t = 1; t <= targets; ++t)
        {
            glide.glideTo ((float) t / targets);
            for (const float v : stepsOf (glide, stepsPerTarget))
                values.push_back (v);
        }
        for (const float v : stepsOf (glide, length))
            values.push_back (v);
        EXPECT_EQ (values.back(), 1.0f) << stepsPerTarget;
        EXPECT_LT (largestBend (values, 1.0 / targets, std::min (length, stepsPerTarget)), 0.05) << stepsPerTarget;
    }
}

// A setting read once per chunk steps a chunk at a time, whatever the chunk's length; it passes
// through the values that single steps give, and a target set on the way bends the curve alike.
TEST (Glide, StepsOfSeveralLandWhereSingleStepsLand)
{
    constexpr int length = 100;
    qm::Glide single, chunked;
    qm::FrequencyGlide singleHz, chunkedHz;
    for (auto* g : { &single, &chunked })
        g->setLength (length), g->jumpTo (2.0f), g->glideTo (-1.0f);
    for (auto* g : { &singleHz, &chunkedHz })
        g->setLength (length), g->jumpTo (50.0f), g->glideTo (800.0f);

    int done = 0;
    for (const int steps : { 16, 16, 7, 1, 16, 16, 16, 16, 16, 16, 16 })
    {
        if (done == 39)
            single.glideTo (3.0f), chunked.glideTo (3.0f);
        float value = 0.0f, hz = 0.0f;
        for (int i = 0; i < steps; ++i)
            value = single.next(), hz = singleHz.next();
        done += steps;
        EXPECT_EQ (chunked.next (steps), value) << done;
        EXPECT_EQ (chunkedHz.next (steps), hz) << done;
    }
    EXPECT_GT (done, length);
    EXPECT_EQ (chunked.value(), 3.0f);
    EXPECT_FALSE (chunkedHz.moving());

    // At rest a step of several changes nothing.
    EXPECT_EQ (chunked.next (4096), 3.0f);
    EXPECT_EQ (chunkedHz.next (4096), 800.0f);
}

// A run of steps gives, to the bit, what as many single steps give: from the start of a glide, from
// the middle of one bent by a new target, across the arrival and at rest after it.
TEST (Glide, ARunOfStepsIsSingleStepsToTheBit)
{
    for (const int length : { 1, 2, 37, 960 })
        for (const int runLength : { 1, 3, 16, 256, 1000 })
        {
            qm::Glide run, single;
            for (auto* g : { &run, &single })
                g->setLength (length), g->jumpTo (0.3f), g->glideTo (-2.0f);
            for (int pass = 0; pass < 8; ++pass)
            {
                if (pass == 2)
                    for (auto* g : { &run, &single })
                        g->glideTo (5.0f);
                const auto values = stepsOf (run, runLength);
                for (int i = 0; i < runLength; ++i)
                    ASSERT_EQ (values[(size_t) i], single.next()) << length << ", runs of " << runLength << ", pass " << pass << ", step " << i;
                ASSERT_EQ (run.value(), single.value());
                ASSERT_EQ (run.remaining(), single.remaining());
            }
        }
}

TEST (FrequencyGlide, MovesOnALogScaleAndRestsOnTheFrequencyAsSet)
{
    qm::FrequencyGlide hz;
    hz.setLength (100);
    hz.jumpTo (40.0f);
    EXPECT_EQ (hz.next(), 40.0f);
    hz.glideTo (4000.0f);
    float halfWay = 0.0f;
    for (int i = 0; i < 50; ++i)
        halfWay = hz.next();
    EXPECT_NEAR (halfWay, 400.0f, 0.01f);
    float last = 0.0f;
    for (int i = 0; i < 50; ++i)
        last = hz.next();
    EXPECT_EQ (last, 4000.0f);
    EXPECT_FALSE (hz.moving());
}

TEST (Crossfade, MixesTheTwoWaysAndTurnsAroundWhereItStands)
{
    qm::Crossfade fade;
    fade.setLength (100);
    fade.jumpTo (false);
    EXPECT_FALSE (fade.active());
    fade.fadeTo (true);
    ASSERT_TRUE (fade.active());

    float shares[40];
    fade.shares (shares, 40);
    const float first[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    const float second[4] { 0.0f, 0.0f, 0.0f, 0.0f };
    float mixed[4];
    std::copy (std::begin (first), std::end (first), mixed);
    qm::Crossfade::mix (mixed, second, shares + 36, 4);
    EXPECT_FLOAT_EQ (mixed[3], 1.0f - shares[39]);

    // Back to the first way from 40 % of the way: it returns along a curve that starts where the
    // fade stood.
    fade.fadeTo (false);
    EXPECT_FALSE (fade.second());
    float back[100];
    fade.shares (back, 100);
    EXPECT_LT (std::abs (back[0] - shares[39]), 0.02f);
    EXPECT_EQ (back[99], 0.0f);
    EXPECT_FALSE (fade.active());
}

// Where a fade has arrived, the mix is one way or the other to the bit, whatever the two hold.
TEST (Crossfade, AShareOfZeroOrOneMixesInOneWayToTheBit)
{
    constexpr int n = 64;
    float first[n], second[n];
    for (int i = 0; i < n; ++i)
    {
        first[i] = 0.37f * std::sin (0.7f * (float) i) + 1.0e-3f * (float) i;
        second[i] = 0.91f * std::cos (1.3f * (float) i) - 0.2f;
    }
    for (const float share : { 0.0f, 1.0f })
    {
        const std::vector<float> shares (n, share);
        float mixed[n];
        std::copy (std::begin (first), std::end (first), mixed);
        qm::Crossfade::mix (mixed, second, shares.data(), n);
        const float* expected = share == 0.0f ? first : second;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (mixed[i], expected[i]) << "share " << share << ", sample " << i;
    }
}

// However the blocks cut the samples, a setting that moves per chunk steps once every chunk, at
// the same samples; once it stands still, the next move starts a chunk at once.
TEST (ChunkClock, StepsOnceEveryChunkWhateverTheBlocks)
{
    constexpr int chunk = 16, total = 200, stepsToTake = 7;
    const std::vector<int> blockCases[] = { { total }, { 1 }, { 5, 16, 33 }, { 15, 17 } };
    std::vector<int> wholeSteps;
    for (const auto& blocks : blockCases)
    {
        qm::ChunkClock clock (chunk);
        int stepsLeft = stepsToTake, done = 0, covered = 0;
        std::vector<int> stepsAt;
        for (size_t b = 0; done < total; ++b)
        {
            const int n = std::min (blocks[b % blocks.size()], total - done);
            clock.walk (n, [&] { return stepsLeft > 0; }, [&] { --stepsLeft, stepsAt.push_back (done + covered); },
                        [&] (int offset, int count)
                        {
                            EXPECT_EQ (offset, covered);
                            covered += count;
                        });
            EXPECT_EQ (covered, n);
            done += n;
            covered = 0;
        }
        if (wholeSteps.empty())
            wholeSteps = stepsAt;
        EXPECT_EQ (stepsAt, wholeSteps) << "blocks of " << blocks.front();
    }
    EXPECT_EQ (wholeSteps, (std::vector<int> { 0, 16, 32, 48, 64, 80, 96 }));
}

TEST (ChunkClock, RunsInPiecesThatEndOnTheChunksWhileMoving)
{
    qm::ChunkClock clock (16);
    bool moving = true;
    std::vector<int> pieces;
    clock.walk (40, [&] { return moving; }, [] {}, [&] (int, int count) { pieces.push_back (count); });
    EXPECT_EQ (pieces, (std::vector<int> { 16, 16, 8 }));

    // Still on the way: the chunk begun goes on where the last block stopped.
    pieces.clear();
    clock.walk (40, [&] { return moving; }, [] {}, [&] (int, int count) { pieces.push_back (count); });
    EXPECT_EQ (pieces, (std::vector<int> { 8, 16, 16 }));

    // At rest: one piece.
    moving = false;
    pieces.clear();
    clock.walk (40, [&] { return moving; }, [] {}, [&] (int, int count) { pieces.push_back (count); });
    EXPECT_EQ (pieces, (std::vector<int> { 40 }));
}

// A low-pass from 200 Hz to 2 kHz over one chunk: every step on the straight line between the two
// designs, the last one on the new design within rounding.
TEST (DesignSteps, MoveTheCoefficientsAlongAStraightLine)
{
    struct Coefficients { float b0, b1, b2, a1, a2; };
    const auto lowPass = [] (double hz)
    {
        const double w = 2.0 * 3.14159265358979 * hz / 48000.0, alpha = std::sin (w) / 1.4142, a0 = 1.0 + alpha;
        return Coefficients { (float) ((1.0 - std::cos (w)) / 2.0 / a0), (float) ((1.0 - std::cos (w)) / a0),
                              (float) ((1.0 - std::cos (w)) / 2.0 / a0), (float) (-2.0 * std::cos (w) / a0),
                              (float) ((1.0 - alpha) / a0) };
    };
    const auto from = lowPass (200.0), to = lowPass (2000.0);
    constexpr int steps = 16;
    const auto step = qm::designSteps (from, to, steps);
    auto k = from;
    for (int i = 1; i <= steps; ++i)
    {
        qm::stepDesign (k, step);
        const float share = (float) i / steps;
        EXPECT_NEAR (k.a1, from.a1 + share * (to.a1 - from.a1), 1.0e-6f) << i;
        EXPECT_NEAR (k.b0, from.b0 + share * (to.b0 - from.b0), 1.0e-6f) << i;
    }
    EXPECT_NEAR (k.a2, to.a2, 1.0e-6f);
    EXPECT_NEAR (k.b1, to.b1, 1.0e-6f);
}
