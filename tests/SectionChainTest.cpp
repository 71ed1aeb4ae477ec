#include "dsp/FreeEq.h"
#include "dsp/SectionChain.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Sections and samples of a run, as a case name.
std::string nameOfRun (const testing::TestParamInfo<std::tuple<int, int>>& run)
{
    return std::to_string (std::get<0> (run.param)) + "Sections" + std::to_string (std::get<1> (run.param)) + "Samples";
}

// Bells of different frequencies and gains per section and channel, with states left by some
// earlier signal, so that every coefficient and state lane carries its own value.
std::vector<qm::Biquad> primedSections (int count, int channel)
{
    std::vector<qm::Biquad> sections ((size_t) count);
    const auto warm = test::noise (64, 0.5f, 100u + (unsigned) channel);
    for (int s = 0; s < count; ++s)
    {
        auto& section = sections[(size_t) s];
        qm::FreeEq::design (&section, qm::FreeEq::bell, test::rate, 60.0 * (s + 1) + 7.0 * channel, 0.7 + 0.1 * s,
                            (s % 2 == 0 ? 4.0 : -3.0) + channel);
        for (const float x : warm)
            section.process (x);
    }
    return sections;
}

// Every sample through each section in turn, one channel at a time.
void runPlainly (std::vector<qm::Biquad>& sections, std::vector<float>& samples)
{
    for (auto& x : samples)
        for (auto& section : sections)
            x = section.process (x);
}

void expectSameStates (const std::vector<qm::Biquad>& a, const std::vector<qm::Biquad>& b)
{
    for (size_t s = 0; s < a.size(); ++s)
    {
        EXPECT_EQ (a[s].s1, b[s].s1) << "section " << s;
        EXPECT_EQ (a[s].s2, b[s].s2) << "section " << s;
    }
}
} // namespace

// Sections, samples.
class SectionChainExactness : public testing::TestWithParam<std::tuple<int, int>> {};

// The chain runs its sections side by side, each a few samples behind the one before; whatever the
// number of sections and samples, the result must be bit for bit that of the plain sections.
TEST_P (SectionChainExactness, GivesWhatThePlainSectionsGive)
{
    const auto [count, length] = GetParam();
    std::vector<qm::Biquad> chained[2] { primedSections (count, 0), primedSections (count, 1) };
    std::vector<qm::Biquad> plain[2] { chained[0], chained[1] };

    qm::SectionChain chain;
    for (int s = 0; s < count; ++s)
        chain.add (chained[0][(size_t) s], chained[1][(size_t) s]);

    std::vector<float> samples[2] { test::noise (length, 0.8f, 1u), test::noise (length, 0.6f, 2u) };
    std::vector<float> expected[2] { samples[0], samples[1] };
    chain.run (samples[0].data(), samples[1].data(), length);

    runPlainly (plain[0], expected[0]);
    runPlainly (plain[1], expected[1]);

    EXPECT_EQ (samples[0], expected[0]);
    EXPECT_EQ (samples[1], expected[1]);
    expectSameStates (chained[0], plain[0]);
    expectSameStates (chained[1], plain[1]);
}

INSTANTIATE_TEST_SUITE_P (Cases, SectionChainExactness,
                          testing::Combine (testing::Values (1, 2, 4, 5, 8, 9, 13), testing::Values (0, 1, 2, 3, 7, 9, 200)),
                          nameOfRun);

// Sections, samples.
class SectionChainChunks : public testing::TestWithParam<std::tuple<int, int>> {};

// Moving sections take a design of their own for every chunk of a stretch; running the stretch at
// once must give bit for bit what running chunk after chunk gives. The first and last sections, and
// every third one between, stay as they are, as static bands around and between dynamic ones do.
TEST_P (SectionChainChunks, GiveWhatChunkAfterChunkGives)
{
    constexpr int chunkLength = 16;
    const auto [count, length] = GetParam();
    const int from = count > 2 ? 1 : 0, to = count > 3 ? count - 1 : count;
    const auto moves = [&] (int s) { return s >= from && s < to && s % 3 != 2; };
    const int numChunks = (length + chunkLength - 1) / chunkLength;

    std::vector<qm::Biquad> chained[2] { primedSections (count, 0), primedSections (count, 1) };
    std::vector<qm::Biquad> plain[2] { chained[0], chained[1] };
    qm::SectionChain chain;
    for (int s = 0; s < count; ++s)
        chain.add (chained[0][(size_t) s], chained[1][(size_t) s]);

    // designs[section][chunk]: a gain of its own for every one of them.
    std::vector<std::vector<qm::Biquad>> designs ((size_t) count);
    for (int s = 0; s < count; ++s)
    {
        if (! moves (s))
            continue;
        auto& own = designs[(size_t) s];
        own.resize ((size_t) numChunks);
        for (int c = 0; c < numChunks; ++c)
            qm::FreeEq::design (&own[(size_t) c], qm::FreeEq::bell, test::rate, 70.0 * (s + 1), 0.8,
                                (double) (c % 7) - 3.0 + 0.5 * s);
        chain.moveByChunks (s, own.data());
    }

    std::vector<float> samples[2] { test::noise (length, 0.8f, 3u), test::noise (length, 0.6f, 4u) };
    std::vector<float> expected[2] { samples[0], samples[1] };
    chain.runChunked (samples[0].data(), samples[1].data(), length, chunkLength);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int c = 0; c < numChunks; ++c)
        {
            for (int s = 0; s < count; ++s)
                if (moves (s))
                    plain[ch][(size_t) s].copyCoefficients (designs[(size_t) s][(size_t) c]);
            const int start = c * chunkLength, end = std::min (length, start + chunkLength);
            std::vector<float> chunk (expected[ch].begin() + start, expected[ch].begin() + end);
            runPlainly (plain[ch], chunk);
            std::copy (chunk.begin(), chunk.end(), expected[ch].begin() + start);
        }
    }

    EXPECT_EQ (samples[0], expected[0]);
    EXPECT_EQ (samples[1], expected[1]);
    expectSameStates (chained[0], plain[0]);
    expectSameStates (chained[1], plain[1]);
}

INSTANTIATE_TEST_SUITE_P (Cases, SectionChainChunks,
                          testing::Combine (testing::Values (1, 4, 5, 8, 10, 13), testing::Values (0, 1, 15, 16, 17, 100, 512)),
                          nameOfRun);

// The chain run in parts (the caller's work between them left out) gives bit for bit what one run
// gives, whether a part splits a group of the cascade or the moving sections.
TEST (SectionChainParts, GiveWhatOneRunGives)
{
    constexpr int count = 13, length = 100, chunkLength = 16;
    constexpr int numChunks = (length + chunkLength - 1) / chunkLength;
    const int splits[][4] = { { 0, 1, 9, count }, { 0, 8, 8, count }, { 0, 5, 12, count } };

    for (const bool chunked : { false, true })
    {
        for (const auto& split : splits)
        {
            std::vector<qm::Biquad> whole[2] { primedSections (count, 0), primedSections (count, 1) };
            std::vector<qm::Biquad> parts[2] { whole[0], whole[1] };
            qm::SectionChain wholeChain, partChain;
            for (int s = 0; s < count; ++s)
            {
                wholeChain.add (whole[0][(size_t) s], whole[1][(size_t) s]);
                partChain.add (parts[0][(size_t) s], parts[1][(size_t) s]);
            }

            // Sections 2 to 10 move from chunk to chunk.
            qm::Biquad designs[count][numChunks];
            for (int s = 2; chunked && s < 11; ++s)
            {
                for (int c = 0; c < numChunks; ++c)
                    qm::FreeEq::design (&designs[s][c], qm::FreeEq::bell, test::rate, 50.0 * (s + 1), 1.2,
                                        (double) (c % 5) - 2.0 + 0.25 * s);
                wholeChain.moveByChunks (s, designs[s]);
                partChain.moveByChunks (s, designs[s]);
            }

            std::vector<float> once[2] { test::noise (length, 0.8f, 5u), test::noise (length, 0.6f, 6u) };
            std::vector<float> inParts[2] { once[0], once[1] };
            if (chunked)
                wholeChain.runChunked (once[0].data(), once[1].data(), length, chunkLength);
            else
                wholeChain.run (once[0].data(), once[1].data(), length);
            for (int p = 0; p < 3; ++p)
            {
                if (chunked)
                    partChain.runChunked (split[p], split[p + 1], inParts[0].data(), inParts[1].data(), length,
                                          chunkLength);
                else
                    partChain.run (split[p], split[p + 1], inParts[0].data(), inParts[1].data(), length);
            }

            EXPECT_EQ (inParts[0], once[0]) << split[1] << ", " << split[2] << (chunked ? " chunked" : "");
            EXPECT_EQ (inParts[1], once[1]) << split[1] << ", " << split[2] << (chunked ? " chunked" : "");
            expectSameStates (parts[0], whole[0]);
            expectSameStates (parts[1], whole[1]);
        }
    }
}
