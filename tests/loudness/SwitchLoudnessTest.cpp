#include "BassLines.h"
#include "LineRender.h"
#include "Loudness.h"

#include "../ClickMeasure.h"
#include "../CaseNames.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace
{
using lines::blockSize;
using lines::sampleRate;
using lines::second;

int presetNamed (const char* name)
{
    const auto& table = factoryPresets();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name)
            return (int) i;
    ADD_FAILURE() << "no preset " << name;
    return 0;
}

// Slot B: slot A with a lower threshold, a higher ratio and more output, about 5 dB louder.
void louderSlotB (BassProcessor& p)
{
    p.abSlots().swap();
    test::setParam (p, ids::threshold, -30.0f);
    test::setParam (p, ids::ratio, 6.0f);
    test::setParam (p, ids::output, 3.0f);
    p.abSlots().swap();
}

// A setting that changes the level, made between two blocks as the host's message thread makes it.
// The A/B switches change compressor settings and the output, a preset every setting at once, and
// the bypass crossfades to the input: each is heard as a move, without a click.
struct Switch
{
    std::string name;
    std::function<void (BassProcessor&)> before; // before playing
    std::function<void (BassProcessor&)> make;   // at the switch
};

const Switch switches[] = {
    { "AToALouderB", louderSlotB, [] (BassProcessor& p) { p.abSlots().swap(); } },
    { "LouderBToA", [] (BassProcessor& p) { louderSlotB (p); p.abSlots().swap(); }, [] (BassProcessor& p) { p.abSlots().swap(); } },
    { "DefaultToSlapControl", [] (BassProcessor&) {}, [] (BassProcessor& p) { p.setCurrentProgram (presetNamed ("Slap Control")); } },
    { "DubWeightToDefault", [] (BassProcessor& p) { p.setCurrentProgram (presetNamed ("Dub Weight")); },
      [] (BassProcessor& p) { p.setCurrentProgram (0); } },
    { "Bypass", [] (BassProcessor&) {}, [] (BassProcessor& p) { test::setParam (p, ids::bypass, 1.0f); } },
};

constexpr int at = 8 * second;

struct SwitchRender
{
    lines::Rendered r;
    int settledAt = at; // the last moment the trim stood more than 0.5 dB from where it ends
    double steadyHigh = 0.0, aroundHigh = 0.0; // peaks above 1 kHz, dBFS

    double clickDb() const { return aroundHigh - steadyHigh; }
};

// The steady riff for 20 s, the switch 8 s in, once the trim has settled.
SwitchRender renderAcross (const Switch& s, bool matched, const juce::AudioBuffer<float>& riff)
{
    BassProcessor processor;
    test::setParam (processor, ids::levelMatch, matched ? 1.0f : 0.0f);
    s.before (processor);
    SwitchRender out;
    out.r = lines::render (processor, riff, sampleRate, blockSize, [&] (int from) { if (from == at) s.make (processor); });

    for (int i = at; i < riff.getNumSamples(); i += blockSize)
        if (std::abs (out.r.trimAt (i) - out.r.trimDb.back()) > 0.5f)
            out.settledAt = i + blockSize;
    // Around: from 10 ms before the switch to 50 ms after it; steady: the second on either side.
    const auto high = test::clicks::aboveOneKilohertz (std::vector<float> (out.r.output.getReadPointer (0), out.r.output.getReadPointer (0) + out.r.output.getNumSamples()), sampleRate);
    const int before = at - second / 100, after = at + second / 20;
    out.steadyHigh = std::max (test::clicks::peakDb (high, at - second, before), test::clicks::peakDb (high, after, at + second));
    out.aroundHigh = test::clicks::peakDb (high, before, after);
    return out;
}

class LevelMatchAcrossASwitch : public ::testing::TestWithParam<Switch>
{
};
} // namespace

// With Level Match on, the short-term loudness (3 s) before the switch and once settled after it
// is the input's, so the switch compares the sound and not the level; the trim settles within
// 3 s. At the switch, the output above 1 kHz rises no more than 3 dB over the steady output's
// own content there (the riff's harmonics) either side of it, and no more than it does for the same
// switch without Level Match.
TEST_P (LevelMatchAcrossASwitch, ComparesAtTheInputsLoudnessWithoutAClick)
{
    const auto& s = GetParam();
    const auto riff = lines::steadyRiff (20.0);
    const auto on = renderAcross (s, true, riff);
    const auto off = renderAcross (s, false, riff);

    const auto in = loudness::shortTerm (riff, at);
    const auto out = loudness::firstChannel (on.r.output);
    const double before = loudness::shortTerm (out, at), after = loudness::shortTerm (out, riff.getNumSamples());
    EXPECT_NEAR (before, in, 0.5) << s.name;
    EXPECT_NEAR (after, before, 0.5) << s.name;

    EXPECT_LE (on.settledAt - at, 3 * second) << s.name;
    EXPECT_LE (on.clickDb(), off.clickDb() + 1.0) << s.name;
    EXPECT_LE (on.clickDb(), 3.0) << s.name;

    std::printf ("%-22s input %6.2f LUFS  before %6.2f  after %6.2f  trim %+5.2f -> %+5.2f dB, settled %.2f s after; "
                 "above 1 kHz around it %+.1f dB over steady (%+.1f without Level Match)\n",
                 s.name.c_str(), in, before, after, on.r.trimAt (at - 1), on.r.trimDb.back(), (on.settledAt - at) / sampleRate,
                 on.clickDb(), off.clickDb());
}

INSTANTIATE_TEST_SUITE_P (Switches, LevelMatchAcrossASwitch, ::testing::ValuesIn (switches), test::NameOfCase {});
