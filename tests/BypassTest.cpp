#include "CaseNames.h"
#include "ClickMeasure.h"
#include "TestHelpers.h"
#include "dsp/Glide.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The plug-in's bypass, by its own parameter or by the host's bypass (processBlockBypassed), is a
// crossfade between the chain's output and the dry input: nothing is heard above 1 kHz on a bass
// tone around a switch, either way and after any time bypassed. At rest either way is exact.
namespace
{
enum class Way { parameter, host };

// A processor playing a 41 Hz sine at -12 dBFS in stereo, block after block, as a host does, with
// its bypass switched between blocks the one way or the other.
class Player
{
public:
    Player (double sampleRate, int blockLength, std::vector<std::pair<const char*, float>> settings = {})
        : rate (sampleRate), block (blockLength), buffer (2, blockLength)
    {
        test::setParam (processor, ids::compressor, 1.0f); // Off: the tone is steady through the chain
        for (const auto& [id, value] : settings)
            test::setParam (processor, id, value);
        processor.prepareToPlay (rate, block);
    }

    void bypass (Way way, bool on)
    {
        if (way == Way::parameter)
            test::setParam (processor, ids::bypass, on ? 1.0f : 0.0f);
        else
            hostBypassed = on;
    }

    // Whole blocks, until at least `seconds` more have been played.
    void play (double seconds)
    {
        juce::MidiBuffer midi;
        for (const int end = played() + (int) (seconds * rate); played() < end;)
        {
            test::fillSine (buffer, 41.0, rate, test::dbToAmplitude (-12.0), phase);
            input.insert (input.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
            if (hostBypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }
    }

    int played() const { return (int) output.size(); }

    const double rate;
    const int block;
    BassProcessor processor;
    std::vector<float> input, output;

private:
    juce::AudioBuffer<float> buffer;
    long long phase = 0;
    bool hostBypassed = false;
};

const char* nameOf (Way way) { return way == Way::parameter ? "parameter" : "host"; }

struct SwitchCase
{
    Way way;
    double rate;
    int block;
    std::string name;
    friend void PrintTo (const SwitchCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<SwitchCase> switchCases()
{
    std::vector<SwitchCase> cases;
    for (const Way way : { Way::parameter, Way::host })
        for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
            for (const int block : { 32, 512, 4096 })
                cases.push_back ({ way, sampleRate, block, std::string (nameOf (way)) + "_" + std::to_string ((int) sampleRate) + "Hz_" + std::to_string (block) });
    return cases;
}

class BypassSwitch : public testing::TestWithParam<SwitchCase> {};
} // namespace

// On, and off again after long enough for the tone to be far from where the chain's states froze.
TEST_P (BypassSwitch, IsHeardWithNothingAboveOneKilohertz)
{
    const auto& c = GetParam();
    Player player (c.rate, c.block);
    player.play (0.3);
    const int on = player.played();
    player.bypass (c.way, true);
    player.play (0.6);
    const int off = player.played();
    player.bypass (c.way, false);
    player.play (0.3);

    EXPECT_LE (test::clicks::peakAboveOneKilohertzDb (player.output, c.rate, on), -80.0) << "bypass on";
    EXPECT_LE (test::clicks::peakAboveOneKilohertzDb (player.output, c.rate, off), -80.0) << "bypass off";
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, BypassSwitch, testing::ValuesIn (switchCases()), test::NameOfCase());

// The harmonic zones, resumed from states frozen on the tone of long ago, would burst at the small
// share of the fade's first milliseconds: the chain catches up unheard before it fades in.
TEST (BypassSwitch, ResumedHarmonicsAreNotHeard)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (int wait = 0; wait < 8; ++wait)
        {
            Player player (sampleRate, 512, { { ids::harmonicZone1, 100.0f }, { ids::harmonicZone2, 100.0f } });
            player.play (0.3);
            player.bypass (Way::parameter, true);
            player.play (0.3 + wait * 512 / sampleRate); // a block more each time: the tone resumes at another phase
            const int off = player.played();
            player.bypass (Way::parameter, false);
            player.play (0.3);
            EXPECT_LE (test::clicks::peakAboveOneKilohertzDb (player.output, sampleRate, off), -80.0) << sampleRate << " Hz, " << wait;
        }
}

namespace
{
struct ExactCase
{
    Way way;
    int block;
    std::string name;
    friend void PrintTo (const ExactCase& c, std::ostream* os) { *os << c.name; }
};

class BypassAtRest : public testing::TestWithParam<ExactCase> {};
} // namespace

// Switched on, the output ends on the input to the bit and stays there; switched off again, it
// ends on the chain's output to the bit, the chain resuming from the states it froze in: the same
// output as that of a processor that never heard the blocks the bypass took out whole.
TEST_P (BypassAtRest, EndsOnTheDryInputAndBackOnTheChainToTheBit)
{
    const auto& c = GetParam();
    constexpr double sampleRate = 48000.0;
    const int fadeLength = qm::glides::steps (qm::glides::switchSeconds, sampleRate);
    const int blocks = (int) sampleRate / c.block, on = blocks / 4 * c.block, off = blocks / 2 * c.block;
    const auto music = test::toneUnderNoise (blocks, c.block, sampleRate);

    BassProcessor bypassed, neverBypassed;
    for (auto* p : { &bypassed, &neverBypassed })
        p->prepareToPlay (sampleRate, c.block);
    juce::MidiBuffer midi;
    std::vector<float> input, output, reference;
    for (int b = 0; b < blocks; ++b)
    {
        const int start = b * c.block;
        const bool bypassing = start >= on && start < off;
        if (c.way == Way::parameter)
            test::setParam (bypassed, ids::bypass, bypassing ? 1.0f : 0.0f);
        auto buffer = music[(size_t) b];
        if (c.way == Way::host && bypassing)
            bypassed.processBlockBypassed (buffer, midi);
        else
            bypassed.processBlock (buffer, midi);
        input.insert (input.end(), music[(size_t) b].getReadPointer (0), music[(size_t) b].getReadPointer (0) + c.block);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + c.block);

        // The blocks that began once the fade to the dry input had ended pass through the bypassed
        // processor whole, with no stage running: the reference does not hear them at all.
        auto same = music[(size_t) b];
        if (! (start >= on + fadeLength && start < off))
            neverBypassed.processBlock (same, midi);
        reference.insert (reference.end(), same.getReadPointer (0), same.getReadPointer (0) + c.block);
    }

    const auto firstDifference = [] (const std::vector<float>& a, const std::vector<float>& b, int from, int to)
    {
        for (int i = from; i < to; ++i)
            if (a[(size_t) i] != b[(size_t) i])
                return i;
        return -1;
    };
    ASSERT_NE (firstDifference (output, input, on, on + fadeLength / 2), -1) << "the fade must be under way";
    EXPECT_EQ (firstDifference (output, reference, 0, on), -1) << "before the switch";
    EXPECT_EQ (firstDifference (output, input, on + fadeLength - 1, off), -1) << "from the fade's last sample to the switch back";
    ASSERT_NE (firstDifference (output, input, off + fadeLength, off + 2 * fadeLength), -1) << "the chain must be heard again";
    const int wellAfter = off + (int) (0.1 * sampleRate);
    EXPECT_EQ (firstDifference (output, reference, wellAfter, (int) output.size()), -1) << "after the fade back";
}

INSTANTIATE_TEST_SUITE_P (Ways, BypassAtRest,
                          testing::Values (ExactCase { Way::parameter, 32, "parameter_32" }, ExactCase { Way::parameter, 512, "parameter_512" },
                                           ExactCase { Way::host, 32, "host_32" }, ExactCase { Way::host, 512, "host_512" }));
