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

// A fade that ends within a stretch gives the second way itself from its last step on, and one that
// has not begun, the first.
TEST (Crossfade, MixesEachWayToTheBitAtItsEnds)
{
    const float first[3] { 0.3f, -0.7f, 0.123456f };
    const float second[3] { 0.1f, 0.45f, -0.98765f };
    for (const float share : { 0.0f, 1.0f })
    {
        const float shares[3] { share, share, share };
        float mixed[3] { first[0], first[1], first[2] };
        qm::Crossfade::mix (mixed, second, shares, 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (mixed[i], share == 0.0f ? first[i] : second[i]) << "share " << share << ", sample " << i;
    }
}
