#include "dsp/Scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// The rings take each block in stretches and in the runs before and after their end: every sample
// lands where the position says, whatever the block's length and wherever it falls.
TEST (ScopeRing, BlocksAcrossTheEndLandWhereThePositionSays)
{
    const auto scope = std::make_unique<qm::Scope>();
    std::vector<float> left (5000), right (5000), sums (256);
    int start = 0;
    // Uneven lengths longer and shorter than a stretch; the third and fifth blocks cross the end.
    for (const int length : { 1000, 4000, 3500, 77, 5000 })
    {
        for (int i = 0; i < length; ++i)
        {
            left[(size_t) i] = std::sin (0.01f * (float) (start + i));
            right[(size_t) i] = std::cos (0.013f * (float) (start + i));
        }
        const float* channels[] = { left.data(), right.data() };
        scope->writeInput (channels, 2, length);
        const int from = length / 3, count = std::min (256, length - from);
        for (int i = 0; i < count; ++i)
            sums[(size_t) i] = (float) i;
        scope->writeHarmonics (sums.data(), from, count, 0.5f);
        scope->writeOutput (channels, 1, length);

        for (int i = 0; i < length; ++i)
        {
            const auto at = (size_t) ((start + i) & qm::Scope::mask);
            ASSERT_EQ (scope->input[at].load(), (left[(size_t) i] + right[(size_t) i]) * 0.5f) << length << ", " << i;
            ASSERT_EQ (scope->output[at].load(), left[(size_t) i]) << length << ", " << i;
            const bool summed = i >= from && i < from + count;
            ASSERT_EQ (scope->harmonics[at].load(), summed ? 0.5f * (float) (i - from) : 0.0f) << length << ", " << i;
        }
        start = (start + length) & qm::Scope::mask;
        ASSERT_EQ (scope->position.load(), start);
    }
}
