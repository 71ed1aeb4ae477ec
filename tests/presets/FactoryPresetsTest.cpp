/*
 * Checks the factory preset table as data and then by sound. The plain tests look at names, values
 * and differences between entries; the EveryPreset cases run once for each table index, which also
 * serves as the program number. For the sound checks renderDemo sends one shared synthesised bass
 * line through a processor and returns levels, peak and gain reduction for the test to hold
 * against limits. Presets list only some settings, so expected values come from sound::completed,
 * which fills in the rest.
 */
#include "PresetFixtures.h"

#include "DemoBassLine.h"
#include "presets/FactoryPresets.h"
#include "presets/Presets.h"

#include <gtest/gtest.h>

namespace
{
const auto& table = factoryPresets();

// Every program after the first ("Default", the parameters' defaults) is tuned on the demo.
constexpr size_t firstTuned = 1;

struct DemoRender
{
    // The RMS levels are in decibels, but the peak is a linear gain, so the ceiling has to be
    // converted before the two are compared.
    float inputRmsDb = 0.0f, outputRmsDb = 0.0f, outputPeak = 0.0f;
    float compressorDb = 0.0f, lowLockDb = 0.0f, limiterDb = 0.0f; // largest per block
    bool finite = true;
};

const juce::AudioBuffer<float>& demoInput()
{
    // Synthesised on the first call and kept for the life of the process, so the cases that render
    // it share one buffer and the returned reference stays valid.
    static const auto input = demo::synthesise (demo::bassLine(), demo::sampleRate, demo::lengthSeconds);
    return input;
}

// The demo through the processor in blocks of 512, as the render tool runs it, the mono line on
// both channels.
DemoRender renderDemo (BassProcessor& processor)
{
    constexpr int blockSize = 512;
    const auto& input = demoInput();
    // Prepares the processor itself, so a caller chooses the program first and the whole run is
    // then made with it.
    processor.prepareToPlay (demo::sampleRate, blockSize);

    DemoRender r;
    double inputSquares = 0.0, outputSquares = 0.0;
    juce::AudioBuffer<float> block (2, blockSize);
    for (int from = 0; from < input.getNumSamples(); from += blockSize)
    {
        // The last block may be shorter: 1300 samples would go through as 512, 512 and 276.
        const int length = std::min (blockSize, input.getNumSamples() - from);
        // Old contents need not be kept, as both channels are overwritten next; the last argument
        // lets the buffer reuse its memory when it shrinks.
        block.setSize (2, length, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, 0, from, length);
        test::process (processor, block);

        for (int i = 0; i < length; ++i)
        {
            // Processing replaces the block's contents, so the input is read from the demo buffer.
            // Only the first output channel is measured.
            const float in = input.getSample (0, from + i), out = block.getSample (0, i);
            r.finite = r.finite && std::isfinite (out);
            // Summed in double, since a float total would lose small squares as it grows over a
            // long run.
            inputSquares += (double) in * in;
            outputSquares += (double) out * out;
            r.outputPeak = std::max (r.outputPeak, std::abs (out));
        }
        // Read after each block and kept as a running maximum, so a short burst of gain reduction
        // still counts when the demo ends quietly.
        const auto& feed = processor.meters();
        r.compressorDb = std::max (r.compressorDb, feed.compGrMax.load());
        r.lowLockDb = std::max (r.lowLockDb, feed.lockCutMax.load());
        r.limiterDb = std::max (r.limiterDb, feed.limGrMax.load());
    }
    // Takes the root of the mean square over the demo's whole length: a mean square of 0.01 gives
    // 0.1, which is -20 dB.
    const auto rmsDb = [&input] (double squares) { return juce::Decibels::gainToDecibels ((float) std::sqrt (squares / input.getNumSamples())); };
    r.inputRmsDb = rmsDb (inputSquares);
    r.outputRmsDb = rmsDb (outputSquares);
    return r;
}

// A missing id is reported as a failure and yields 0, but the calling test goes on, as a fatal
// assertion cannot be used in a function that returns a value.
float valueIn (const Settings& settings, const char* id)
{
    for (const auto& s : settings)
        if (s.id == id)
            return s.value;
    ADD_FAILURE() << "no setting " << id;
    return 0.0f;
}

// GoogleTest allows only ASCII letters, digits and underscores in a case name, and each name must
// be unique. Digits are dropped here too, so presets called "Growl 1" and "Growl 2" would both
// become "Growl" and clash.
std::string caseName (size_t index)
{
    return juce::String (table[index].name).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").toStdString();
}

class EveryPreset : public ::testing::TestWithParam<size_t>
{
};
} // namespace

TEST (FactoryPresets, TableNamesSoundParametersOnlyWithValuesTheyCanHold)
{
    BassProcessor processor;
    for (const auto& preset : table)
        for (const auto& s : preset.settings)
        {
            // Fatal, because the next line dereferences the parameter looked up by this id.
            ASSERT_TRUE (sound::ids().contains (s.id)) << preset.name << ": " << s.id;
            const auto& range = processor.parameters().getParameter (s.id)->getNormalisableRange();
            // A legal value comes back from snapping as it was, apart from rounding. The tolerance
            // grows with the value: 0.00001 up to a size of 1, and 0.002 at 200.
            EXPECT_NEAR (range.snapToLegalValue (s.value), s.value, 1.0e-5f * std::max (1.0f, std::abs (s.value)))
                << preset.name << ": " << s.id << " off its range or grid";
        }
}

TEST (FactoryPresets, NamesAreDistinctAndFitForEveryHostsList)
{
    ASSERT_GE (table.size() - firstTuned, 12u);
    EXPECT_EQ (table.front().name, "Default");
    EXPECT_TRUE (table.front().settings.empty());

    juce::StringArray names;
    for (const auto& preset : table)
    {
        // LV2 hosts read the names from a Turtle string that the framework writes unescaped.
        EXPECT_TRUE (preset.name.isNotEmpty() && preset.name.length() <= 24) << preset.name;
        EXPECT_FALSE (preset.name.containsAnyOf ("\"\\\n")) << preset.name;
        // The comparison ignores case, so "Warm" and "warm" count as the same name.
        EXPECT_FALSE (names.contains (preset.name, true)) << preset.name;
        names.add (preset.name);
    }
}

TEST (FactoryPresets, EachSetsTheChainDifferently)
{
    BassProcessor processor;
    // Compared as completed settings, so a preset that only spells out a default does not pass as
    // different from one that leaves it out. Starting j after i takes each pair once.
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j)
            EXPECT_FALSE (sound::completed (processor.parameters(), table[i].settings)
                          == sound::completed (processor.parameters(), table[j].settings))
                << table[i].name << " and " << table[j].name;
}

TEST_P (EveryPreset, RendersTheDemoFiniteUnderItsCeilingAtTheInputsLevel)
{
    const auto index = GetParam();
    BassProcessor processor;
    processor.setCurrentProgram ((int) index);
    const auto r = renderDemo (processor);
    const auto ceiling = juce::Decibels::decibelsToGain (valueIn (sound::completed (processor.parameters(), table[index].settings), ids::ceiling));

    EXPECT_TRUE (r.finite);
    // The small factor leaves room for float rounding when the ceiling is converted from decibels.
    EXPECT_LE (r.outputPeak, ceiling * 1.000001f);
    // "Default" is not tuned on the demo, so it has to be finite and under its ceiling but is
    // spared the level and gain-reduction limits.
    if (index < firstTuned)
        return;
    EXPECT_NEAR (r.outputRmsDb, r.inputRmsDb, 1.0f);
    EXPECT_LE (r.limiterDb, 3.0f);
    // The compressor and Low Lock even out the demo's accents without crushing the line.
    EXPECT_GE (r.compressorDb, 2.0f);
    EXPECT_LE (r.compressorDb, 16.0f);
    EXPECT_GE (r.lowLockDb, 1.0f);
    EXPECT_LE (r.lowLockDb, 9.0f);
}

// A preset's compressor values are its own, not those of its mode's preset, which the timer
// writes when it sees a new mode.
TEST_P (EveryPreset, KeepsItsCompressorAfterTheModeTimer)
{
    const auto index = GetParam();
    BassProcessor processor;
    const auto expected = sound::completed (processor.parameters(), table[index].settings);
    const float presetMode = valueIn (expected, ids::mode);
    test::setParam (processor, ids::mode, std::fmod (presetMode + 1.0f, 4.0f));
    processor.applyModePreset(); // the timer has seen the other mode

    processor.setCurrentProgram ((int) index);
    // Stands for the timer's next run. If choosing the program did not count its mode as seen, the
    // mode's own compressor values would replace the preset's here.
    processor.applyModePreset();

    for (const char* id : { ids::mode, ids::style, ids::ratio, ids::attack, ids::release, ids::mix, ids::sideChainHpf })
        EXPECT_NEAR (test::getParam (processor, id), valueIn (expected, id), 1.0e-3f) << table[index].name << ": " << id;
}

// Loading sets every sound parameter, named or at its default, and leaves the rest alone: the
// master bypass, the learn trigger, and the sidechain key's routing and Level Match, added after
// the table.
TEST_P (EveryPreset, SetsTheSoundAndLeavesEveryOtherParameterAlone)
{
    const auto index = GetParam();
    BassProcessor processor;
    auto& tree = processor.parameters();
    // The seed is fixed for each index, so a failing case repeats with the same start values while
    // different presets start from different ones.
    std::mt19937 random (7 + (unsigned) index);
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
    // Has to follow the random loop, which writes these four as well; the last check expects
    // exactly 1.
    for (const char* id : { ids::sideChainKey, ids::levelMatch, ids::bypass, ids::learn })
        tree.getParameter (id)->setValueNotifyingHost (1.0f);

    processor.presets().chooseFactory ((int) index);

    EXPECT_TRUE (sound::matches (tree, sound::completed (tree, table[index].settings))) << table[index].name;
    for (const char* id : { ids::sideChainKey, ids::levelMatch, ids::bypass, ids::learn })
        EXPECT_EQ (tree.getParameter (id)->getValue(), 1.0f) << table[index].name << ": " << id;
}

// The range excludes its end and is taken from the table's size, so a new entry gets its cases
// without a change here.
INSTANTIATE_TEST_SUITE_P (Table, EveryPreset, ::testing::Range<size_t> (0, factoryPresets().size()),
                          [] (const auto& testCase) { return caseName (testCase.param); });
