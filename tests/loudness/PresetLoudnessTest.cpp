#include "BassLines.h"
#include "LineRender.h"
#include "Loudness.h"

#include "DemoBassLine.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
enum class Line { demo, fingered, slap };
constexpr Line everyLine[] = { Line::demo, Line::fingered, Line::slap };
const char* nameOf (Line line) { return line == Line::demo ? "Demo" : (line == Line::fingered ? "Fingered" : "Slap"); }

// The demo (20 s) played twice, so that the last 20 s come after the trim has settled, and the
// two lines the presets were not tuned on.
const juce::AudioBuffer<float>& lineOf (Line line)
{
    if (line == Line::demo)
    {
        static const auto demoTwice = lines::looped (demo::synthesise (demo::bassLine(), demo::sampleRate, demo::lengthSeconds), 2);
        return demoTwice;
    }
    if (line == Line::fingered)
    {
        static const auto fingered = lines::fingered();
        return fingered;
    }
    static const auto slap = lines::slap();
    return slap;
}

struct PresetOnLine
{
    size_t preset;
    Line line;
};

std::vector<PresetOnLine> everyPresetOnEveryLine()
{
    std::vector<PresetOnLine> cases;
    for (size_t p = 0; p < factoryPresets().size(); ++p)
        for (const auto line : everyLine)
            cases.push_back ({ p, line });
    return cases;
}

std::string caseName (const testing::TestParamInfo<PresetOnLine>& info)
{
    const auto preset = juce::String (factoryPresets()[info.param.preset].name).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return preset.toStdString() + "On" + nameOf (info.param.line);
}

class LevelMatchOnEveryLine : public ::testing::TestWithParam<PresetOnLine>
{
protected:
    static constexpr double measuredSeconds = 20.0;

    const juce::AudioBuffer<float>& line = lineOf (GetParam().line);
    const int measuredFrom = line.getNumSamples() - (int) (measuredSeconds * lines::sampleRate);

    // The last 20 s, of the line's only channel or of an output's first.
    double lastSecondsOf (const juce::AudioBuffer<float>& audio) const
    {
        return loudness::integrated (loudness::firstChannel (audio), measuredFrom, audio.getNumSamples());
    }

    std::unique_ptr<BassProcessor> withPreset() const
    {
        auto processor = std::make_unique<BassProcessor>();
        processor->setCurrentProgram ((int) GetParam().preset);
        return processor;
    }
};
} // namespace

// On, the last 20 s come out as loud as they went in, by the reference meter, whatever the preset
// does to the level and whether it limits. Off, the output is that of a processor that never had
// it on: here one that had it on and then off before its host started playing again.
TEST_P (LevelMatchOnEveryLine, MatchesTheInputOnAndChangesNothingOff)
{
    auto matched = withPreset();
    test::setParam (*matched, ids::levelMatch, 1.0f);
    const auto on = lines::render (*matched, line);

    auto untouched = withPreset();
    const auto off = lines::render (*untouched, line);

    auto touched = withPreset();
    test::setParam (*touched, ids::levelMatch, 1.0f);
    lines::render (*touched, lines::opening (line, 5.0));
    test::setParam (*touched, ids::levelMatch, 0.0f);
    const auto offAgain = lines::render (*touched, line);

    const double in = lastSecondsOf (line), matchedOut = lastSecondsOf (on.output), plainOut = lastSecondsOf (off.output);
    std::printf ("%-18s %-9s input %6.2f LUFS   off %6.2f (%+5.2f)   on %6.2f (%+5.2f)   trim %+5.2f dB\n",
                 factoryPresets()[GetParam().preset].name.toRawUTF8(), nameOf (GetParam().line), in, plainOut, plainOut - in,
                 matchedOut, matchedOut - in, on.trimDb.back());
    EXPECT_NEAR (matchedOut, in, 0.5);
    EXPECT_TRUE (test::sameSamples (offAgain.output, off.output));
}

INSTANTIATE_TEST_SUITE_P (Table, LevelMatchOnEveryLine, ::testing::ValuesIn (everyPresetOnEveryLine()), caseName);
