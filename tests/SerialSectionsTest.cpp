#include "dsp/FreeEq.h"
#include "dsp/vector/Serial.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace serialSections
{
namespace
{
constexpr int maxLanes = 4;

// Lanes, sections and samples of a run, as a case name.
std::string nameOfRun (const testing::TestParamInfo<std::tuple<int, int, int>>& run)
{
    return std::to_string (std::get<0> (run.param)) + "Lanes" + std::to_string (std::get<1> (run.param)) + "Sections"
         + std::to_string (std::get<2> (run.param)) + "Samples";
}

// Bells of their own frequency and gain in every section and lane, with states left by some
// earlier signal, so that every coefficient and state lane carries its own value.
void prime (qm::Biquad (&sections)[maxLanes][maxLanes])
{
    const auto warm = test::noise (64, 0.5f, 7u);
    for (int k = 0; k < maxLanes; ++k)
        for (int l = 0; l < maxLanes; ++l)
        {
            auto& section = sections[k][l];
            qm::FreeEq::design (&section, qm::FreeEq::bell, test::rate, 60.0 * (k + 1) + 9.0 * l, 0.7 + 0.1 * k,
                                (k % 2 == 0 ? 4.0 : -3.0) + l);
            for (const float x : warm)
                section.process (x);
        }
}

// Each lane through its sections in turn, sample by sample.
template <int width>
void runPlainly (qm::Biquad (&sections)[maxLanes][maxLanes], int count, std::vector<float> (&lanes)[maxLanes])
{
    for (int l = 0; l < width; ++l)
        for (auto& x : lanes[l])
            for (int k = 0; k < count; ++k)
                x = sections[k][l].process (x);
}

template <int width>
void runBoth (int count, int length)
{
    qm::Biquad run[maxLanes][maxLanes], plain[maxLanes][maxLanes];
    prime (run);
    prime (plain);

    std::vector<float> lanes[maxLanes];
    for (int l = 0; l < maxLanes; ++l)
        lanes[l] = test::noise (length, 0.8f, 1u + (unsigned) l);
    std::vector<float> expected[maxLanes] { lanes[0], lanes[1], lanes[2], lanes[3] };
    std::vector<float> got[maxLanes] { lanes[0], lanes[1], lanes[2], lanes[3] };

    vec::runSections<width> (
        count, length, [&run] (int k, int l) -> qm::Biquad& { return run[k][l]; },
        [&lanes] (int t, float* frame)
        {
            for (int l = 0; l < width; ++l)
                frame[l] = lanes[l][(size_t) t];
        },
        [&got] (int t, const float* frame)
        {
            for (int l = 0; l < width; ++l)
                got[l][(size_t) t] = frame[l];
        });
    runPlainly<width> (plain, count, expected);

    for (int l = 0; l < width; ++l)
    {
        EXPECT_EQ (got[l], expected[l]) << "lane " << l;
        for (int k = 0; k < count; ++k)
        {
            EXPECT_EQ (run[k][l].s1, plain[k][l].s1) << "section " << k << ", lane " << l;
            EXPECT_EQ (run[k][l].s2, plain[k][l].s2) << "section " << k << ", lane " << l;
        }
    }
}
} // namespace

// Lanes, sections, samples.
class SerialSections : public testing::TestWithParam<std::tuple<int, int, int>> {};

// A few sections run one after the other at each sample, more of them skewed across the lanes of
// wider vectors; whichever way a count of them takes, the output and the states left behind are
// bit for bit those of the plain sections.
TEST_P (SerialSections, GiveWhatThePlainSectionsGive)
{
    const auto [width, count, length] = GetParam();
    width == 2 ? runBoth<2> (count, length) : runBoth<4> (count, length);
}

INSTANTIATE_TEST_SUITE_P (Cases, SerialSections,
                          testing::Combine (testing::Values (2, 4), testing::Values (1, 2, 3, 4), testing::Values (0, 1, 3, 200)),
                          nameOfRun);
} // namespace serialSections
