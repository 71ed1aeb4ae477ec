#include "CaseNames.h"
#include "TestHelpers.h"
#include "dsp/FreeEq.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Hosts set a project's values between preparing the plug-in and playing it, or restore its state
// before or after preparing. The first block starts every setting where it was set, bypass
// included: nothing glides there from the defaults or from what was playing before.
namespace
{
constexpr double playRate = 48000.0;
constexpr int playBlock = 256;

juce::MemoryBlock savedState (BassProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restoreState (BassProcessor& p, const juce::MemoryBlock& state) { p.setStateInformation (state.getData(), (int) state.getSize()); }

std::vector<juce::AudioBuffer<float>> quarterSecond() { return test::toneUnderNoise ((int) playRate / 4 / playBlock, playBlock, playRate); }

// The left output of the first quarter second; through the host's bypass if asked.
std::vector<float> firstOutput (BassProcessor& p, bool hostBypassed = false)
{
    std::vector<float> output;
    juce::MidiBuffer midi;
    for (auto buffer : quarterSecond())
    {
        if (hostBypassed)
            p.processBlockBypassed (buffer, midi);
        else
            p.processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + playBlock);
    }
    return output;
}

std::vector<float> dryInput()
{
    std::vector<float> input;
    for (const auto& buffer : quarterSecond())
        input.insert (input.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + playBlock);
    return input;
}

// Played at another playRate with what it had, and prepared again: what a host does when it opens a
// project at another playRate than the plug-in was opened at.
void playThenPrepareAgain (BassProcessor& p)
{
    p.prepareToPlay (44100.0, 512);
    firstOutput (p);
    p.prepareToPlay (playRate, playBlock);
}

using Setup = std::function<void (BassProcessor&)>;

// Every stage working, away from its defaults.
void setProject (BassProcessor& p)
{
    const std::pair<const char*, float> main[] = {
        { ids::subFilter, 45.0f }, { ids::lowLock, 80.0f }, { ids::lowGain, 3.0f }, { ids::lowAutoGain, 0.0f },
        { ids::style, 3.0f }, { ids::threshold, -30.0f }, { ids::ratio, 6.0f }, { ids::attack, 8.0f },
        { ids::release, 300.0f }, { ids::mix, 70.0f }, { ids::sideChainHpf, 150.0f }, { ids::harmonicsMix, 60.0f },
        { ids::drive, 40.0f }, { ids::harmonicSplit1, 200.0f }, { ids::harmonicSplit2, 900.0f }, { ids::harmonicSplit3, 3000.0f },
        { ids::harmonicZone1, 50.0f }, { ids::harmonicZone2, 70.0f }, { ids::harmonicZone3, 30.0f }, { ids::harmonicZone4, 20.0f },
        { ids::driveLowLimit, 60.0f }, { ids::driveHighLimit, 5000.0f }, { ids::ceiling, -6.0f }, { ids::output, 2.5f },
    };
    for (const auto& [id, value] : main)
        test::setParam (p, id, value);

    const auto band = [&p] (int b, const char* field, float value) { test::setParam (p, qm::FreeEq::pid (b, field, ids::eqPrefix), value); };
    const float types[] = { 3.0f, 1.0f, 0.0f, 2.0f }; // high pass, low shelf, bell, high shelf
    for (int b = 0; b < 4; ++b)
    {
        band (b, ids::band::on, 1.0f);
        band (b, ids::band::type, types[b]);
        band (b, ids::band::frequency, 40.0f * (float) (b + 1) * (float) (b + 1));
        band (b, ids::band::gain, b % 2 == 0 ? 4.0f : -3.0f);
        band (b, ids::band::q, 0.8f + 0.5f * (float) b);
        band (b, ids::band::dynamic, b >= 2 ? 1.0f : 0.0f);
    }
}

struct ProjectCase
{
    std::string name;
    Setup prepareAndSet;
    friend void PrintTo (const ProjectCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<ProjectCase> projectCases()
{
    juce::MemoryBlock state;
    {
        BassProcessor source;
        setProject (source);
        state = savedState (source);
    }
    const auto prepare = [] (BassProcessor& p) { p.prepareToPlay (playRate, playBlock); };
    return {
        { "set_after_prepare", [prepare] (BassProcessor& p) { prepare (p); setProject (p); } },
        { "restored_before_prepare", [prepare, state] (BassProcessor& p) { restoreState (p, state); prepare (p); } },
        { "restored_after_prepare", [prepare, state] (BassProcessor& p) { prepare (p); restoreState (p, state); } },
        { "set_after_playing_and_preparing_again", [] (BassProcessor& p) { playThenPrepareAgain (p); setProject (p); } },
    };
}

class FirstBlock : public testing::TestWithParam<ProjectCase> {};
} // namespace

// The same output, to the bit, as a processor that had the project's values from its construction.
TEST_P (FirstBlock, StartsAtTheProjectsSettings)
{
    BassProcessor fromTheStart;
    setProject (fromTheStart);
    fromTheStart.prepareToPlay (playRate, playBlock);

    BassProcessor processor;
    GetParam().prepareAndSet (processor);
    EXPECT_TRUE (firstOutput (processor) == firstOutput (fromTheStart));
}

INSTANTIATE_TEST_SUITE_P (Ways, FirstBlock, testing::ValuesIn (projectCases()), test::NameOfCase());

namespace
{
struct FirstBlockCase
{
    std::string name;
    bool bypassed;       // how it must start
    Setup prepareAndSet; // on a processor that had the opposite
    bool hostBypassed = false;
    friend void PrintTo (const FirstBlockCase& c, std::ostream* os) { *os << c.name; }
};

class BypassFirstBlock : public testing::TestWithParam<FirstBlockCase> {};

Setup setBypassTo (bool on)
{
    return [on] (BassProcessor& p) { test::setParam (p, ids::bypass, on ? 1.0f : 0.0f); };
}

std::vector<FirstBlockCase> firstBlockCases()
{
    std::vector<FirstBlockCase> cases;
    for (const bool on : { true, false })
    {
        const auto set = setBypassTo (on);
        const std::string to = on ? "on" : "off";
        juce::MemoryBlock state;
        {
            BassProcessor source;
            set (source);
            state = savedState (source);
        }
        cases.push_back ({ "set_" + to + "_after_prepare", on, [set] (BassProcessor& p) { p.prepareToPlay (playRate, playBlock); set (p); } });
        cases.push_back ({ "restored_" + to + "_before_prepare", on, [state] (BassProcessor& p) { restoreState (p, state); p.prepareToPlay (playRate, playBlock); } });
        cases.push_back ({ "restored_" + to + "_after_prepare", on, [state] (BassProcessor& p) { p.prepareToPlay (playRate, playBlock); restoreState (p, state); } });
        cases.push_back ({ "set_" + to + "_while_fading_then_prepared", on, [set] (BassProcessor& p)
        {
            p.prepareToPlay (playRate, playBlock);
            firstOutput (p);
            set (p);
            juce::AudioBuffer<float> halfAFade (2, 480);
            halfAFade.clear();
            test::process (p, halfAFade);
            p.prepareToPlay (playRate, playBlock);
        } });
        cases.push_back ({ "set_" + to + "_after_playing_and_preparing_again", on, [set] (BassProcessor& p) { playThenPrepareAgain (p); set (p); } });
    }
    cases.push_back ({ "host_bypass_from_the_first_block", true, [] (BassProcessor& p) { p.prepareToPlay (playRate, playBlock); }, true });
    return cases;
}
} // namespace

// Hosts set a project's values between preparing and playing: the first block starts bypassed or
// not as they say, with no fade from what was set before.
TEST_P (BypassFirstBlock, StartsAsTheSettingSays)
{
    const auto& c = GetParam();
    BassProcessor processor;
    setBypassTo (! c.bypassed) (processor);
    c.prepareAndSet (processor);
    const auto output = firstOutput (processor, c.hostBypassed);

    BassProcessor neverBypassed;
    neverBypassed.prepareToPlay (playRate, playBlock);
    const auto expected = c.bypassed ? dryInput() : firstOutput (neverBypassed);
    ASSERT_EQ (output.size(), expected.size());
    EXPECT_TRUE (output == expected);
}

INSTANTIATE_TEST_SUITE_P (Ways, BypassFirstBlock, testing::ValuesIn (firstBlockCases()), test::NameOfCase());
